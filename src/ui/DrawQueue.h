#pragma once

// What a view draws in a frame: elements with their absolute positions and layers, emptied breadth
// first so that containers come before their children.

#include "base/math/Vector.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace torvo {

class Element;
class Renderer;

struct DrawItem {
  std::shared_ptr<Element> element;
  PixelVector position;  // the absolute position of the parent (the origin the element draws from)
  uint8_t layer = 0;
};

using DrawQueue = std::deque<DrawItem>;

namespace ui {
// Empties the queue front to back: each element draws its first pass (`overlay` false) or its
// overlay one layer up, and containers append their children as they are reached.
void drawQueued(Renderer& renderer, DrawQueue& queue, bool overlay);
}  // namespace ui

}  // namespace torvo
