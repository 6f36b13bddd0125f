// The Lua face of PlantSystem.

#include "core/Entity.h"
#include "core/plant/PlantComponent.h"
#include "scripting/LuaApi.h"
#include "system/plant/PlantSystem.h"

namespace torvo {

// PlantSystem.new reads its globals when called, so GameEvents must be filled in before a script
// makes a system. forget is left out, being meant for a plant component under deletion.
void lua_expose_usertypes_PlantSystem(binding::StateView state) {
  state.usertype<PlantSystem>("PlantSystem")
      .factory([](lua_State* L) { return PlantSystem::fromGlobals(L); })
      .fn("add", &PlantSystem::add)
      .fn("remove", &PlantSystem::remove)
      .fn("update", &PlantSystem::update)
      .fn("harvest", [](PlantSystem& system, Entity* entity, PlantComponent& plant, PlantHarvestTypes type,
                        FluidType fluid) { return system.harvest(entity, plant, type, fluid); });
}

}  // namespace torvo
