// The Lua face of the leaf nodes: one usertype per kind with its constructor `new`, and the enums
// the leaves use.

#include "core/behavior/BlackboardNodes.h"
#include "core/behavior/ComponentStateNodes.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/LeafTypes.h"
#include "core/behavior/NodeNursery.h"
#include "core/behavior/leaves/ActionNodes.h"
#include "core/behavior/leaves/AnimationNodes.h"
#include "core/behavior/leaves/MovementNodes.h"
#include "core/behavior/leaves/SensingNodes.h"
#include "core/behavior/leaves/TargetNodes.h"
#include "core/behavior/ScriptTaskNode.h"
#include "scripting/LuaApi.h"

namespace torvo {

namespace {

// `new(name, settings)`: the node reads the table once, now.
template <class Node>
void withSettings(binding::StateView state, const char* name) {
  // Registering BehaviorNode as a base lets Lua pass the node wherever a plain node is accepted.
  // The `template` keyword is required because the usertype depends on Node.
  state.usertype<Node>(name).template bases<BehaviorNode>().factory(
      [](lua_State* L, HashedString nodeName, binding::Table settings) -> Node* {
        // The new node is owned by a unique_ptr until keepNode takes it over, and Lua receives
        // only a raw pointer. The static cast checks nothing at run time, so it relies on keepNode
        // returning the node it was given. The LeafSettings is a temporary that ends with this
        // statement, so a node's constructor must copy what it needs and not hold a reference to
        // it.
        return static_cast<Node*>(keepNode(L, std::make_unique<Node>(nodeName, LeafSettings(settings))));
      });
}

// `new(name)`.
template <class Node>
void nameOnly(binding::StateView state, const char* name) {
  // For leaves without settings; the template arguments after Node are the constructor's parameter
  // types and must match a constructor of that node.
  state.usertype<Node>(name).template bases<BehaviorNode>().factory(nodeConstructor<Node, HashedString>());
}

}  // namespace

// Each kind needs its own line here before a script can create it. The Lua name is a separate
// string that the compiler does not compare with the class, so a copied line must be changed in
// both places. The helper has to fit the node's constructor: a name alone, or a name with a
// LeafSettings.
void lua_expose_usertypes_BehaviorNodes(binding::StateView state) {
  // Written out because its second argument is a plain unsigned number, which neither helper
  // covers; scripts call it as `new(name, number)`, without a table.
  state.usertype<WaitNode>("WaitNode").bases<BehaviorNode>().factory(nodeConstructor<WaitNode, HashedString, uint32_t>());
  nameOnly<IsDaytimeNode>(state, "IsDaytimeNode");
  withSettings<PlayAnimationNode>(state, "PlayAnimationNode");
  withSettings<QueueAnimationNode>(state, "QueueAnimationNode");
  withSettings<PlaySoundNode>(state, "PlaySoundNode");
  // Has the same effect as nameOnly.
  state.usertype<IsPoweredNode>("IsPoweredNode").bases<BehaviorNode>().factory(nodeConstructor<IsPoweredNode, HashedString>());
  withSettings<HasExpiredNode>(state, "HasExpiredNode");
  withSettings<WaitUntilNode>(state, "WaitUntilNode");
  withSettings<SetEntryNode>(state, "SetEntryNode");
  withSettings<HasEntryNode>(state, "HasEntryNode");
  withSettings<CopyEntryNode>(state, "CopyEntryNode");
  withSettings<RemoveEntryNode>(state, "RemoveEntryNode");
  withSettings<HealthStateNode>(state, "HealthStateNode");
  withSettings<StatChangeStateNode>(state, "StatChangeStateNode");
  withSettings<ScriptTaskNode>(state, "ScriptTaskNode");
  withSettings<IsPlayerWithinRangeNode>(state, "IsPlayerWithinRangeNode");
  withSettings<IsEntityWithinRangeNode>(state, "IsEntityWithinRangeNode");
  withSettings<IsEntityWithinAreaNode>(state, "IsEntityWithinAreaNode");
  withSettings<FaceEntityNode>(state, "FaceEntityNode");
  withSettings<ValidateTargetNode>(state, "ValidateTargetNode");
  withSettings<PathRoamNode>(state, "PathRoamNode");
  withSettings<PathToNode>(state, "PathToNode");
  withSettings<PathAwayNode>(state, "PathAwayNode");
  withSettings<MoveToNode>(state, "MoveToNode");
  withSettings<CreateBlockNode>(state, "CreateBlockNode");
  withSettings<DestroyBlockNode>(state, "DestroyBlockNode");
  withSettings<FindTargetNode>(state, "FindTargetNode");
  withSettings<FindStructureNode>(state, "FindStructureNode");
  withSettings<SetAttackingNode>(state, "SetAttackingNode");
  withSettings<FireProjectileNode>(state, "FireProjectileNode");
  nameOnly<CanIdleNode>(state, "CanIdleNode");

  // The values come from the C++ enum, so renumbering it needs no change here, but a new
  // enumerator stays unknown to scripts until it is listed. The names combine a level with an
  // optional direction; which health counts as which level is not decided here.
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
  // Scripts should use these names and not raw numbers, since the numbers follow the C++ enum and
  // may move with it.
  state.enumeration("MovementType", {{"None", MovementType::None},
                                     {"Walk", MovementType::Walk},
                                     {"WalkJump", MovementType::WalkJump},
                                     {"Fly", MovementType::Fly}});
  // The choices are not all teams: Friendly and Enemy express a relation, while Player and
  // Structure name a sort of target.
  state.enumeration("CombatTeamTarget", {{"Any", CombatTeamTarget::Any},
                                         {"Friendly", CombatTeamTarget::Friendly},
                                         {"Enemy", CombatTeamTarget::Enemy},
                                         {"Player", CombatTeamTarget::Player},
                                         {"Structure", CombatTeamTarget::Structure}});
}

}  // namespace torvo
