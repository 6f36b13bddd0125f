// The Lua face of the leaf nodes: one usertype per kind with its constructor `new`, and the enums
// the leaves use.

#include "core/behavior/BlackboardNodes.h"
#include "core/behavior/ComponentStateNodes.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/LeafTypes.h"
#include "core/behavior/NodeNursery.h"
#include "core/behavior/ScriptTaskNode.h"
#include "scripting/LuaApi.h"

namespace torvo {

namespace {

// `new(name, settings)`: the node reads the table once, now.
template <class Node>
void withSettings(binding::StateView state, const char* name) {
  state.usertype<Node>(name).template bases<BehaviorNode>().factory(
      [](lua_State* L, HashedString nodeName, binding::Table settings) -> Node* {
        return static_cast<Node*>(keepNode(L, std::make_unique<Node>(nodeName, LeafSettings(settings))));
      });
}

}  // namespace

void lua_expose_usertypes_BehaviorNodes(binding::StateView state) {
  state.usertype<WaitNode>("WaitNode").bases<BehaviorNode>().factory(nodeConstructor<WaitNode, HashedString, uint32_t>());
  state.usertype<IsPoweredNode>("IsPoweredNode").bases<BehaviorNode>().factory(nodeConstructor<IsPoweredNode, HashedString>());
  withSettings<HasExpiredNode>(state, "HasExpiredNode");
  withSettings<WaitUntilNode>(state, "WaitUntilNode");
  withSettings<SetEntryNode>(state, "SetEntryNode");
  withSettings<HasEntryNode>(state, "HasEntryNode");
  withSettings<CopyEntryNode>(state, "CopyEntryNode");
  withSettings<RemoveEntryNode>(state, "RemoveEntryNode");
  withSettings<StatChangeStateNode>(state, "StatChangeStateNode");
  withSettings<ScriptTaskNode>(state, "ScriptTaskNode");
  withSettings<ValidateTargetNode>(state, "ValidateTargetNode");
  withSettings<SetAttackingNode>(state, "SetAttackingNode");

  state.enumeration("HealthStateType", {{"Alive", HealthStateType::Alive},
                                        {"Full", HealthStateType::Full},
                                        {"HighOrAbove", HealthStateType::HighOrAbove},
                                        {"High", HealthStateType::High},
                                        {"HighOrBelow", HealthStateType::HighOrBelow},
                                        {"MediumOrAbove", HealthStateType::MediumOrAbove},
                                        {"Medium", HealthStateType::Medium},
                                        {"MediumOrBelow", HealthStateType::MediumOrBelow},
                                        {"LowOrAbove", HealthStateType::LowOrAbove},
                                        {"Low", HealthStateType::Low},
                                        {"LowOrBelow", HealthStateType::LowOrBelow},
                                        {"CriticalOrAbove", HealthStateType::CriticalOrAbove},
                                        {"Critical", HealthStateType::Critical},
                                        {"CriticalOrBelow", HealthStateType::CriticalOrBelow},
                                        {"Dead", HealthStateType::Dead}});
  state.enumeration("MovementType", {{"None", MovementType::None},
                                     {"Walk", MovementType::Walk},
                                     {"WalkJump", MovementType::WalkJump},
                                     {"Fly", MovementType::Fly}});
  state.enumeration("CombatTeamTarget", {{"Any", CombatTeamTarget::Any},
                                         {"Friendly", CombatTeamTarget::Friendly},
                                         {"Enemy", CombatTeamTarget::Enemy},
                                         {"Player", CombatTeamTarget::Player},
                                         {"Structure", CombatTeamTarget::Structure}});
}

}  // namespace torvo
