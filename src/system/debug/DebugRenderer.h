#pragma once

// Outlines shown for a while without a render layer of one's own: engine and script code queue a
// rectangle, circle or line with a lifetime on the game clock (and an optional fade), and the
// debug layer draws every live one each frame. One process-wide object (module "DebugRenderer").

#include "base/time/Timer.h"
#include "system/render/Shapes.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace torvo {

class Renderer;

class DebugRenderer {
public:
  using Shape = std::variant<std::monostate, RectangleShape, CircleShape, LineShape>;

  // Null outside the module's life.
  static DebugRenderer* instance();
  static void create();
  static void destroy();

  // Queues a copy while enabled; does nothing while disabled.
  void add(const Shape& shape, uint32_t milliseconds, bool fade);
  void addRectangle(const RectangleShape& shape, uint32_t milliseconds, bool fade) { add(shape, milliseconds, fade); }
  void addCircle(const CircleShape& shape, uint32_t milliseconds, bool fade) { add(shape, milliseconds, fade); }
  void addLine(const LineShape& shape, uint32_t milliseconds, bool fade) { add(shape, milliseconds, fade); }

  // Disabling keeps what is queued.
  void setEnable(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  // Removes expired shapes and queues the rest on the renderer (at depth 0, fading ones with
  // their alpha following the time left). Shapes added meanwhile are drawn too.
  void draw(Renderer& renderer);

  size_t size() const { return shapes_.size(); }

private:
  struct DebugShape {
    Shape shape;
    GameTimer lifetime;
    bool fade = false;
  };

  std::vector<DebugShape> shapes_;
  bool enabled_ = false;
};

}  // namespace torvo
