/*
 * Holds the process-wide debug renderer, which the module entry creates and destroys, and its list
 * of timed shapes. add appends to the list, and draw both draws it and prunes it, so expired
 * shapes stay in memory until the next enabled draw.
 */
#include "system/debug/DebugRenderer.h"

#include "base/Module.h"
#include "system/render/Renderer.h"

#include <memory>

namespace torvo {
namespace {

// A function-local static is built on first use, so it does not depend on the order of static
// initialisation.
std::unique_ptr<DebugRenderer>& slot() {
  static std::unique_ptr<DebugRenderer> instance;
  return instance;
}

}  // namespace

namespace modules {
Module DebugRenderer("DebugRenderer", {}, [] { torvo::DebugRenderer::create(); }, [] { torvo::DebugRenderer::destroy(); });
}  // namespace modules

DebugRenderer* DebugRenderer::instance() { return slot().get(); }
void DebugRenderer::create() { slot() = std::make_unique<DebugRenderer>(); }
void DebugRenderer::destroy() { slot().reset(); }

void DebugRenderer::add(const Shape& shape, uint32_t milliseconds, bool fade) {
  if (!enabled_ || std::holds_alternative<std::monostate>(shape)) return;
  shapes_.push_back({shape, GameTimer(milliseconds), fade});
}

void DebugRenderer::draw(Renderer& renderer) {
  if (!enabled_) return;
  // By index and by copy: drawing may add shapes (and grow the list) under our feet.
  for (size_t i = 0; i < shapes_.size();) {
    if (shapes_[i].lifetime.expired()) {
      shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;  // the next shape now stands at i
    }
    DebugShape shape = shapes_[i++];
    // After 250 of 1000 ms the alpha is 191.
    const uint8_t alpha = static_cast<uint8_t>((1.0f - shape.lifetime.percentage()) * 255.0f);
    std::visit(
        [&](auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (!std::is_same_v<S, std::monostate>) {
            // s belongs to the local copy, so the queued shape keeps its own colour.
            if (shape.fade) s.color.a = alpha;
            renderer.draw(s);
          }
        },
        shape.shape);
  }
}

}  // namespace torvo
