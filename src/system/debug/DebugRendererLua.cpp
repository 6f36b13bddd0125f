/*
 * Lets scripts queue debug shapes and switch the drawing on or off. Each function looks the
 * instance up anew, so no script holds a pointer past the module's end.
 */
#include "scripting/LuaApi.h"
#include "system/debug/DebugRenderer.h"

#include <stdexcept>

namespace torvo {
namespace {

// Throws where instance() would return null, so the bound functions can use the reference without
// a check of their own.
DebugRenderer& debugRenderer() {
  DebugRenderer* instance = DebugRenderer::instance();
  if (instance == nullptr) throw std::runtime_error("the debug renderer is not running");
  return *instance;
}

}  // namespace

// No constructor: the functions act on the process-wide instance (DebugRenderer.addLine(...)).
void lua_expose_usertypes_DebugRenderer(binding::StateView state) {
  state.usertype<DebugRenderer>("DebugRenderer")
      .fn("setEnable", [](bool enabled) { debugRenderer().setEnable(enabled); })
      .fn("isEnabled", [] { return debugRenderer().isEnabled(); })
      .fn("addRectangle", [](const RectangleShape& shape, uint32_t ms, bool fade) { debugRenderer().addRectangle(shape, ms, fade); })
      .fn("addCircle", [](const CircleShape& shape, uint32_t ms, bool fade) { debugRenderer().addCircle(shape, ms, fade); })
      .fn("addLine", [](const LineShape& shape, uint32_t ms, bool fade) { debugRenderer().addLine(shape, ms, fade); });
}

}  // namespace torvo
