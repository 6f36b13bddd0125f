// The Lua face of OverlaySystem.

#include "scripting/LuaApi.h"
#include "system/overlay/OverlaySystem.h"

namespace torvo {

// get hands scripts the registered system, or null, while the factory builds a separate instance.
// Scripts must call loaded before the overlay can appear, since that call adds its render layer.
void lua_expose_usertypes_OverlaySystem(binding::StateView state) {
  state.usertype<OverlaySystem>("OverlaySystem")
      .bases<System>()
      .factory([] { return std::make_unique<OverlaySystem>(); })
      .fn("get", [] { return OverlaySystem::get(); })
      .fn("loaded", &OverlaySystem::loaded)
      .property("displayRecipe", [](const OverlaySystem& system) { return system.displayRecipe; },
                [](OverlaySystem& system, bool on) { system.displayRecipe = on; });
}

}  // namespace torvo
