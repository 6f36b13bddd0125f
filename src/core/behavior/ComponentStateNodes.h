#pragma once

// Leaves that read or change the state of the creature's own components.

#include "core/behavior/BehaviorNode.h"

namespace torvo {

class LeafSettings;

// Success while the creature's consumer component has power, else Failure. The creature must have
// a consumer component (the lookup error otherwise).
class IsPoweredNode : public BehaviorNode {
public:
  explicit IsPoweredNode(HashedString name) : BehaviorNode(name) {}
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// Sets the combat component's attacking flag: Success, or Failure without a combat component.
class SetAttackingNode : public BehaviorNode {
public:
  SetAttackingNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  bool attacking;
};

// Adds `amount` to the current value of the stat `statName`: Success when its whole part changed.
// The creature must have a stats component (the lookup error otherwise).
class StatChangeStateNode : public BehaviorNode {
public:
  StatChangeStateNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString statName;
  int32_t amount;
};

}  // namespace torvo
