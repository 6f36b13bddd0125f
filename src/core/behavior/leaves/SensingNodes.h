#pragma once

// Conditions a creature tests about its situation: idling unobserved, its own health, daytime in
// its realm, and whether another entity or a player is near. Each finishes in the tick it runs.

#include "base/math/Rect.h"
#include "core/behavior/BehaviorNode.h"
#include "core/behavior/LeafTypes.h"

namespace torvo {

class LeafSettings;

// Success when nothing holds the creature's attention ("target" holds no entity), it is outside the
// Main camera and no player is within IdleRange of it.
class CanIdleNode : public BehaviorNode {
public:
  static constexpr int32_t IdleRange = 1536;
  using BehaviorNode::BehaviorNode;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// Success when the creature's "HP" lies in the band `state`.
class HealthStateNode : public BehaviorNode {
public:
  HealthStateNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  uint8_t state;
};

// Success while the realm's clock says day (07:00 to 17:59).
class IsDaytimeNode : public BehaviorNode {
public:
  using BehaviorNode::BehaviorNode;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// Success when the entity under `entry` has its centre in `area`, placed relative to the creature's
// centre and mirrored to the left while the creature faces left.
class IsEntityWithinAreaNode : public BehaviorNode {
public:
  IsEntityWithinAreaNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
  Rect area;
};

// Success when the entity under `entry` is at most `range` pixels from the creature (centres).
class IsEntityWithinRangeNode : public BehaviorNode {
public:
  IsEntityWithinRangeNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
  float range;
};

// Success when one of the realm's "players" is at most `range` pixels from the creature.
class IsPlayerWithinRangeNode : public BehaviorNode {
public:
  IsPlayerWithinRangeNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  float range;
};

}  // namespace torvo
