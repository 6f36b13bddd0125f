/*
 * Declares the registration functions of the Lua API and the two entry points that run them in
 * sequence. Code that prepares a state needs just the entry points: All, then Extra where the
 * game's additions are wanted. The per-area declarations let LuaApi.cpp call functions whose
 * bodies sit in other source files, so a function called there must be defined exactly once in the
 * program or linking fails. The functions return nothing; their result is what they leave in the
 * Lua state.
 */
#pragma once

// The whole Lua API, one registration function per area, in the fixed order in which a state
// receives them. Each function lives beside the code it binds.

#include "binding/Binding.h"

namespace torvo {

// Registers every area below in order (the settings loader also runs it on a state of its own).
void lua_expose_usertypes_All(binding::StateView state);
// What only the game's own states get, after All.
void lua_expose_usertypes_Extra(binding::StateView state);

// From here to LdtkSchema the declarations stand in the order in which LuaApi.cpp calls them, 82
// in each list. The compiler does not compare the lists: a declaration without a call compiles,
// and its area is then absent from the state. A new area needs a declaration here, a call at the
// same place there and one definition.
void lua_expose_usertypes_Core(binding::StateView state);
void lua_expose_usertypes_HashedString(binding::StateView state);
void lua_expose_usertypes_File(binding::StateView state);
void lua_expose_usertypes_Var(binding::StateView state);
void lua_expose_usertypes_Log(binding::StateView state);
void lua_expose_usertypes_RenderState(binding::StateView state);
void lua_expose_usertypes_Settings(binding::StateView state);
void lua_expose_usertypes_Animator(binding::StateView state);
void lua_expose_usertypes_Atlas(binding::StateView state);
void lua_expose_usertypes_Audio(binding::StateView state);
void lua_expose_usertypes_Collision(binding::StateView state);
void lua_expose_usertypes_Resource(binding::StateView state);
void lua_expose_usertypes_Terraform(binding::StateView state);
void lua_expose_usertypes_Ldtk(binding::StateView state);
void lua_expose_usertypes_Locale(binding::StateView state);
void lua_expose_usertypes_Utils(binding::StateView state);
void lua_expose_usertypes_Element(binding::StateView state);
void lua_expose_usertypes_Range(binding::StateView state);
void lua_expose_usertypes_Rectangle(binding::StateView state);
void lua_expose_usertypes_Vector(binding::StateView state);
void lua_expose_usertypes_Schema(binding::StateView state);
void lua_expose_usertypes_Color(binding::StateView state);
void lua_expose_usertypes_Event(binding::StateView state);
void lua_expose_usertypes_Timer(binding::StateView state);
void lua_expose_usertypes_Animation(binding::StateView state);
void lua_expose_usertypes_BehaviorTree(binding::StateView state);
void lua_expose_usertypes_Entity(binding::StateView state);
void lua_expose_usertypes_Component(binding::StateView state);
void lua_expose_usertypes_PhysicsCollision(binding::StateView state);
void lua_expose_usertypes_Inventory(binding::StateView state);
void lua_expose_usertypes_PlantStage(binding::StateView state);
void lua_expose_usertypes_Placement(binding::StateView state);
void lua_expose_usertypes_Random(binding::StateView state);
void lua_expose_usertypes_Renderer(binding::StateView state);
void lua_expose_usertypes_WorldTime(binding::StateView state);
void lua_expose_usertypes_Backdrop(binding::StateView state);
void lua_expose_usertypes_Shapes(binding::StateView state);
void lua_expose_usertypes_BehaviorNodes(binding::StateView state);
void lua_expose_usertypes_EntityManager(binding::StateView state);
void lua_expose_usertypes_TileMap(binding::StateView state);
void lua_expose_usertypes_Foliage(binding::StateView state);
void lua_expose_usertypes_Input(binding::StateView state);
void lua_expose_usertypes_WorldGenerator(binding::StateView state);
void lua_expose_usertypes_Particles(binding::StateView state);
void lua_expose_usertypes_SpatialHash(binding::StateView state);
void lua_expose_usertypes_PhysicsWorld(binding::StateView state);
void lua_expose_usertypes_Prefab(binding::StateView state);
void lua_expose_usertypes_SceneManager(binding::StateView state);
void lua_expose_usertypes_Skybox(binding::StateView state);
void lua_expose_usertypes_SystemManager(binding::StateView state);
void lua_expose_usertypes_DebugRenderer(binding::StateView state);
void lua_expose_usertypes_EntityFinder(binding::StateView state);
void lua_expose_usertypes_EntityLayer(binding::StateView state);
void lua_expose_usertypes_LightingLayer(binding::StateView state);
void lua_expose_usertypes_OverlaySystem(binding::StateView state);
void lua_expose_usertypes_PlantSystem(binding::StateView state);
void lua_expose_usertypes_Transport(binding::StateView state);
void lua_expose_usertypes_RealmMap(binding::StateView state);
// Defined with an empty body in LuaApiPending.cpp, so the call leaves the state as it was. When
// the area gets its real definition the empty one has to go, since two definitions of one function
// do not link.
void lua_expose_usertypes_SpawnerSystem(binding::StateView state);
void lua_expose_usertypes_Section(binding::StateView state);
void lua_expose_usertypes_View(binding::StateView state);
void lua_expose_usertypes_ElementGroup(binding::StateView state);
// Bar and Button are empty in LuaApiPending.cpp too, while their neighbours ElementGroup and Label
// are not defined there.
void lua_expose_usertypes_Bar(binding::StateView state);
void lua_expose_usertypes_Button(binding::StateView state);
void lua_expose_usertypes_Label(binding::StateView state);
void lua_expose_usertypes_Image(binding::StateView state);
void lua_expose_usertypes_Panel(binding::StateView state);
// Dialog, Dialogue and EditLabel are empty as well. Dialog and Dialogue are two separate
// functions, so mind the spelling when one of them is filled.
void lua_expose_usertypes_Dialog(binding::StateView state);
void lua_expose_usertypes_Dialogue(binding::StateView state);
void lua_expose_usertypes_EditLabel(binding::StateView state);
void lua_expose_usertypes_Hud(binding::StateView state);
void lua_expose_usertypes_Paragraph(binding::StateView state);
// The run from Primitives to UIVertices is empty too; scripts get no usertypes from these five
// calls.
void lua_expose_usertypes_Primitives(binding::StateView state);
void lua_expose_usertypes_ScrollArea(binding::StateView state);
void lua_expose_usertypes_ScrollList(binding::StateView state);
void lua_expose_usertypes_UIManager(binding::StateView state);
void lua_expose_usertypes_UIVertices(binding::StateView state);
void lua_expose_usertypes_TileEnums(binding::StateView state);
void lua_expose_usertypes_Keyboard(binding::StateView state);
void lua_expose_usertypes_LootType(binding::StateView state);
void lua_expose_usertypes_UIEnums(binding::StateView state);
void lua_expose_usertypes_LdtkSchema(binding::StateView state);

// These three are called by Extra and not by All. A state that received only All, such as the
// settings loader's own, lacks what they register, so scripts run there cannot count on it.
void lua_expose_usertypes_DataStream(binding::StateView state);
void lua_expose_usertypes_FMOD(binding::StateView state);
void lua_expose_usertypes_Item(binding::StateView state);

}  // namespace torvo
