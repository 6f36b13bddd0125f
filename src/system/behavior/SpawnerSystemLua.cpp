// The Lua face of the spawner system.

#include "core/Entity.h"
#include "scripting/LuaApi.h"
#include "system/behavior/SpawnerSystem.h"

#include <memory>

namespace torvo {

// get takes no self, so a script calls it on the type to reach the registered system, then calls
// loaded and callToArms on the result.
void lua_expose_usertypes_SpawnerSystem(binding::StateView state) {
  state.usertype<SpawnerSystem>("SpawnerSystem")
      .factory([] { return std::make_unique<SpawnerSystem>(); })
      .fn("get", [] { return SpawnerSystem::get(); })
      .fn("loaded", &SpawnerSystem::loaded)
      .fn("callToArms", &SpawnerSystem::callToArms);
}

}  // namespace torvo
