#include "scripting/LuaApi.h"

// Registration functions of areas the engine does not have yet, empty until then. The change that
// builds an area moves its function next to the area's code and fills it there.
namespace torvo {

void lua_expose_usertypes_SpawnerSystem(binding::StateView) {}
void lua_expose_usertypes_Bar(binding::StateView) {}
void lua_expose_usertypes_Button(binding::StateView) {}
void lua_expose_usertypes_Dialog(binding::StateView) {}
void lua_expose_usertypes_Dialogue(binding::StateView) {}
void lua_expose_usertypes_EditLabel(binding::StateView) {}
void lua_expose_usertypes_Primitives(binding::StateView) {}
void lua_expose_usertypes_ScrollArea(binding::StateView) {}
void lua_expose_usertypes_ScrollList(binding::StateView) {}
void lua_expose_usertypes_UIManager(binding::StateView) {}
void lua_expose_usertypes_UIVertices(binding::StateView) {}

}  // namespace torvo
