#include "base/math/Vector.h"
#include "scripting/LuaApi.h"

// Registration functions of areas the engine does not have yet, empty until then. The change that
// builds an area moves its function next to the area's code and fills it there.
namespace torvo {

void lua_expose_usertypes_Terraform(binding::StateView) {}
void lua_expose_usertypes_Ldtk(binding::StateView) {}
void lua_expose_usertypes_Element(binding::StateView) {}
void lua_expose_usertypes_PlantStage(binding::StateView) {}
void lua_expose_usertypes_WorldTime(binding::StateView) {}
void lua_expose_usertypes_Foliage(binding::StateView) {}
void lua_expose_usertypes_WorldGenerator(binding::StateView) {}
void lua_expose_usertypes_PhysicsWorld(binding::StateView) {}
void lua_expose_usertypes_EntityFinder(binding::StateView) {}
void lua_expose_usertypes_OverlaySystem(binding::StateView) {}
void lua_expose_usertypes_PlantSystem(binding::StateView) {}
void lua_expose_usertypes_Transport(binding::StateView) {}
void lua_expose_usertypes_SpawnerSystem(binding::StateView) {}
void lua_expose_usertypes_Section(binding::StateView) {}
void lua_expose_usertypes_View(binding::StateView) {}
void lua_expose_usertypes_ElementGroup(binding::StateView) {}
void lua_expose_usertypes_Bar(binding::StateView) {}
void lua_expose_usertypes_Button(binding::StateView) {}
void lua_expose_usertypes_Label(binding::StateView) {}
void lua_expose_usertypes_Image(binding::StateView) {}
void lua_expose_usertypes_Panel(binding::StateView) {}
void lua_expose_usertypes_Dialog(binding::StateView) {}
void lua_expose_usertypes_Dialogue(binding::StateView) {}
void lua_expose_usertypes_EditLabel(binding::StateView) {}
void lua_expose_usertypes_Hud(binding::StateView) {}
void lua_expose_usertypes_Paragraph(binding::StateView) {}
void lua_expose_usertypes_Primitives(binding::StateView) {}
void lua_expose_usertypes_ScrollArea(binding::StateView) {}
void lua_expose_usertypes_ScrollList(binding::StateView) {}
void lua_expose_usertypes_UIManager(binding::StateView) {}
void lua_expose_usertypes_UIVertices(binding::StateView) {}
void lua_expose_usertypes_UIEnums(binding::StateView) {}
// The SCHEMA fields of the LDtk usertypes come with the LDtk area; TileVector's hash is here already.
void lua_expose_usertypes_LdtkSchema(binding::StateView state) {
  state.usertype<TileVector>().fn("hash", &TileVector::hash);  // the key that < compares
}

}  // namespace torvo
