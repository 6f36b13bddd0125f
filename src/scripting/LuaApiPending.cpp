#include "scripting/LuaApi.h"

// Registration functions of areas the engine does not have yet, empty until then. The change that
// builds an area moves its function next to the area's code and fills it there.
namespace torvo {

void lua_expose_usertypes_PlantStage(binding::StateView) {}
void lua_expose_usertypes_OverlaySystem(binding::StateView) {}
void lua_expose_usertypes_PlantSystem(binding::StateView) {}

}  // namespace torvo
