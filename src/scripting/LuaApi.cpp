/*
 * Fills a Lua state with the engine's script types by running the area registration functions one
 * after another. The caller's StateView goes to each call, so the areas build on one shared state
 * and a later one can use what an earlier one put there. A long sequence covers the general API,
 * and a short one adds three more areas on top. Nothing is returned, so the caller gets no report
 * of what an area added.
 */
#include "scripting/LuaApi.h"

namespace torvo {

// The order is fixed: later areas find usertypes made by earlier ones (LdtkSchema extends the
// LDtk types and TileVector).
void lua_expose_usertypes_All(binding::StateView state) {
  // A new area goes after the areas whose usertypes it looks up and before those that look up its
  // own. Moving a line can break such a lookup although the file still compiles.
  lua_expose_usertypes_Core(state);
  lua_expose_usertypes_HashedString(state);
  lua_expose_usertypes_File(state);
  lua_expose_usertypes_Var(state);
  lua_expose_usertypes_Log(state);
  lua_expose_usertypes_RenderState(state);
  lua_expose_usertypes_Settings(state);
  lua_expose_usertypes_Animator(state);
  lua_expose_usertypes_Atlas(state);
  lua_expose_usertypes_Audio(state);
  lua_expose_usertypes_Collision(state);
  lua_expose_usertypes_Resource(state);
  lua_expose_usertypes_Terraform(state);
  // Has to stay ahead of LdtkSchema: this is the 14th of the 82 calls and LdtkSchema is the 82nd.
  lua_expose_usertypes_Ldtk(state);
  lua_expose_usertypes_Locale(state);
  lua_expose_usertypes_Utils(state);
  lua_expose_usertypes_Element(state);
  lua_expose_usertypes_Range(state);
  lua_expose_usertypes_Rectangle(state);
  lua_expose_usertypes_Vector(state);
  lua_expose_usertypes_Schema(state);
  lua_expose_usertypes_Color(state);
  lua_expose_usertypes_Event(state);
  lua_expose_usertypes_Timer(state);
  lua_expose_usertypes_Animation(state);
  lua_expose_usertypes_BehaviorTree(state);
  lua_expose_usertypes_Entity(state);
  lua_expose_usertypes_Component(state);
  lua_expose_usertypes_PhysicsCollision(state);
  lua_expose_usertypes_Inventory(state);
  lua_expose_usertypes_PlantStage(state);
  lua_expose_usertypes_Placement(state);
  lua_expose_usertypes_Random(state);
  lua_expose_usertypes_Renderer(state);
  lua_expose_usertypes_WorldTime(state);
  lua_expose_usertypes_Backdrop(state);
  lua_expose_usertypes_Shapes(state);
  lua_expose_usertypes_BehaviorNodes(state);
  lua_expose_usertypes_EntityManager(state);
  lua_expose_usertypes_TileMap(state);
  lua_expose_usertypes_Foliage(state);
  lua_expose_usertypes_Input(state);
  lua_expose_usertypes_WorldGenerator(state);
  lua_expose_usertypes_Particles(state);
  lua_expose_usertypes_SpatialHash(state);
  lua_expose_usertypes_PhysicsWorld(state);
  lua_expose_usertypes_Prefab(state);
  lua_expose_usertypes_SceneManager(state);
  lua_expose_usertypes_Skybox(state);
  lua_expose_usertypes_SystemManager(state);
  lua_expose_usertypes_DebugRenderer(state);
  lua_expose_usertypes_EntityFinder(state);
  lua_expose_usertypes_EntityLayer(state);
  lua_expose_usertypes_LightingLayer(state);
  lua_expose_usertypes_OverlaySystem(state);
  lua_expose_usertypes_PlantSystem(state);
  lua_expose_usertypes_Transport(state);
  lua_expose_usertypes_RealmMap(state);
  lua_expose_usertypes_SpawnerSystem(state);
  lua_expose_usertypes_Section(state);
  lua_expose_usertypes_View(state);
  lua_expose_usertypes_ElementGroup(state);
  // Bar and Button have empty bodies for now, as does SpawnerSystem above. Their calls already
  // hold a place in the order, so filling a body needs no change here.
  lua_expose_usertypes_Bar(state);
  lua_expose_usertypes_Button(state);
  lua_expose_usertypes_Label(state);
  lua_expose_usertypes_Image(state);
  lua_expose_usertypes_Panel(state);
  lua_expose_usertypes_Dialog(state);
  lua_expose_usertypes_Dialogue(state);
  lua_expose_usertypes_EditLabel(state);
  lua_expose_usertypes_Hud(state);
  lua_expose_usertypes_Paragraph(state);
  lua_expose_usertypes_Primitives(state);
  lua_expose_usertypes_ScrollArea(state);
  lua_expose_usertypes_ScrollList(state);
  lua_expose_usertypes_UIManager(state);
  lua_expose_usertypes_UIVertices(state);
  lua_expose_usertypes_TileEnums(state);
  lua_expose_usertypes_Keyboard(state);
  lua_expose_usertypes_LootType(state);
  lua_expose_usertypes_UIEnums(state);
  lua_expose_usertypes_LdtkSchema(state);
}

// Does not run the long sequence itself: a state that needs both goes through
// lua_expose_usertypes_All first.
void lua_expose_usertypes_Extra(binding::StateView state) {
  lua_expose_usertypes_DataStream(state);
  lua_expose_usertypes_FMOD(state);
  lua_expose_usertypes_Item(state);
}

}  // namespace torvo
