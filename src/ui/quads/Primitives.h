#pragma once

// Line segments a script gives, in element-local pixels, drawn every frame relative to the element
// ten layers above it. The lines are neither clipped to the element nor scaled with the UI.

#include "system/render/Shapes.h"
#include "ui/Element.h"

#include <string>
#include <vector>

namespace torvo {

class Primitives : public Element {
public:
  explicit Primitives(const std::string& name) : Element(name) {}

  static HashedString typeName();
  HashedString getTypeName() const override { return typeName(); }

  void addLine(const LineShape& line) { lines_.push_back(line); }
  // Recolours the lines there are; lines added later keep their own colour.
  void setColor(const Color& color);

  void draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) override;
  void onScaleChanged(float) override {}

  const std::vector<LineShape>& getLines() const { return lines_; }

private:
  std::vector<LineShape> lines_;
};

}  // namespace torvo
