#pragma once

// One styled image ("image", "material") drawn whole into any number of rectangles that scripts
// add, as one batch of quads relative to the element. The rectangles are element-local screen
// pixels: the UI scale does not touch them.

#include "system/render/Shapes.h"
#include "ui/Element.h"

#include <string>

namespace torvo {

class UIVertices : public Element {
public:
  explicit UIVertices(const std::string& name) : UIVertices(name, PixelVector()) {}
  UIVertices(const std::string& name, PixelVector size);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  void add(const PixelRect& destination);
  // Empties the batch; image, material and source stay.
  void clear() { quads_.quads.clear(); }

  // A new image re-targets every quad already added.
  void refreshAttributes() override;
  void applyStyles() override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;

  const QuadList& getQuads() const { return quads_; }
  const PixelRect& getSource() const { return source_; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;

private:
  PixelRect source_;
  QuadList quads_;
};

}  // namespace torvo
