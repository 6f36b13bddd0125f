#pragma once

// A horizontal gauge: a nine-slice frame ("frame") under a three-slice fill ("fill") whose width is
// the percentage of the room inside the frame. The width follows the constructed width and the UI
// scale, the height the frame's slices. Both quad lists are rebuilt when what they show changes
// and reused by every draw; a new percentage rebuilds only the fill.

#include "system/render/Shapes.h"
#include "ui/Element.h"

#include <cstdint>
#include <string>

namespace torvo {

class Bar : public Element {
public:
  Bar(const std::string& name, uint32_t width, float percentage = 0.0f);

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  // At most 1 (a negative fraction is kept, its fill is empty). A new value rebuilds the fill and,
  // while the bar is highlighted, fires onShowTooltip again so the tooltip can follow.
  void set(float fraction);
  float getPercentage() const { return percentage_; }

  // Unscaled pixels, as scripts give them.
  void resize(int32_t width, int32_t height) override;
  using Element::resize;
  void refreshAttributes() override;
  void applyStyles() override;
  void saveToModel(const binding::Object& model) override;
  void loadFromModel(const binding::Object& model) override;
  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void drawOverlay(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onScaleChanged(float scale) override;

  const QuadList& getFrameQuads() const { return frameQuads_; }
  const QuadList& getFillQuads() const { return fillQuads_; }

  AtlasElementAttribute image;
  ElementAttribute<std::string> material;
  ElementAttribute<ExpandData> frame;
  ElementAttribute<SpanData> fill;

private:
  int32_t frameHeight() const;
  void rebuildFrame();
  void rebuildFill();

  QuadList frameQuads_;
  QuadList fillQuads_;
  float percentage_;
};

}  // namespace torvo
