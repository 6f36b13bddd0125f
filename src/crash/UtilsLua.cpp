#include "crash/Crash.h"
#include "scripting/LuaApi.h"

#include <string>

namespace torvo {

// The table utils. `getTargeted` (the interactable entity under a point) joins it with the world
// map.
void lua_expose_usertypes_Utils(binding::StateView state) {
  state.table("utils")
      .fn("crashGame", [] { crash::crashGame(); })
      .fn("setCrashData", [](const std::string& name, const std::string& folder) { crash::setCrashData(name, folder); });
}

}  // namespace torvo
