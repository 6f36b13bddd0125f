/*
 * Draws a list of line segments that are stored relative to the element and shifted to its place
 * at draw time.
 */
#include "ui/quads/Primitives.h"

#include "system/render/Renderer.h"

namespace torvo {

HashedString Primitives::typeName() {
  static const HashedString name = HashString("primitives");
  return name;
}

void Primitives::setColor(const Color& color) {
  for (LineShape& line : lines_) line.color = color;
}

void Primitives::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  const Vector at(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y));
  const auto depth = static_cast<uint8_t>(layer + 10);
  // Works on a copy: shifting the stored line would move it further with each frame.
  for (LineShape line : lines_) {
    line.start = line.start + at;
    line.end = line.end + at;
    renderer.draw(line, depth);
  }
}

}  // namespace torvo
