/*
 * Leaves that read or change components of the entity running the tree, reached through the owner
 * id in BehaviorData. Each finishes within its tick and never returns Running. A stale owner
 * raises the lookup error through requireOwner, except in SetAttackingNode, which returns Failure.
 */
#include "core/behavior/ComponentStateNodes.h"

#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/StatComponent.h"
#include "core/machine/MachineComponents.h"

#include <cmath>

namespace torvo {

BehaviorStatus IsPoweredNode::update(FrameTime, BehaviorData& data) {
  return requireOwner(data).get<ConsumerComponent>().isPowered() ? BehaviorStatus::Success : BehaviorStatus::Failure;
}

// Lua truth applies: 0 counts as true, and a missing value as false.
SetAttackingNode::SetAttackingNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), attacking(settings.truth("value")) {}

BehaviorStatus SetAttackingNode::update(FrameTime, BehaviorData& data) {
  Entity* owner = ownerOf(data);
  CombatComponent* combat = owner != nullptr ? owner->find<CombatComponent>() : nullptr;
  if (combat == nullptr) return BehaviorStatus::Failure;
  combat->isAttacking = attacking;
  return BehaviorStatus::Success;
}

StatChangeStateNode::StatChangeStateNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), statName(settings.key("name")), amount(settings.whole("amount")) {}

BehaviorStatus StatChangeStateNode::update(FrameTime, BehaviorData& data) {
  Stat* stat = requireOwner(data).get<StatComponent>().get(statName);
  if (stat == nullptr) return BehaviorStatus::Failure;
  // Whole parts compared as floats: a stat loaded as infinity has no integer to convert to.
  const float before = std::trunc(stat->getCurrent());
  // The stat is changed before the outcome is known, so a Failure here does not undo the
  // adjustment.
  stat->adjustCurrent(static_cast<float>(amount));
  // Read back from the stat, so the result reflects what adjustCurrent left there: 9.5 raised to
  // 10.5 compares 9 with 10 and succeeds.
  const float after = std::trunc(stat->getCurrent());
  return before != after ? BehaviorStatus::Success : BehaviorStatus::Failure;
}

}  // namespace torvo
