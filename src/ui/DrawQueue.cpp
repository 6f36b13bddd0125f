/*
 * Draws queued elements first in, first out until none is left.
 */
#include "ui/DrawQueue.h"

#include "ui/Element.h"

namespace torvo::ui {

void drawQueued(Renderer& renderer, DrawQueue& queue, bool overlay) {
  while (!queue.empty()) {
    // Taken out before drawing, because the element may append to this same queue.
    const DrawItem item = std::move(queue.front());
    queue.pop_front();
    if (overlay) item.element->drawOverlay(renderer, queue, item.position, static_cast<uint8_t>(item.layer + 1));
    else item.element->draw(renderer, queue, item.position, item.layer);
  }
}

}  // namespace torvo::ui
