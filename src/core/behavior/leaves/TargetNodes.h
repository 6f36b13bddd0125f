#pragma once

// Choosing what a creature attacks and turning it that way.

#include "core/behavior/BehaviorNode.h"

#include <cstdint>
#include <vector>

namespace torvo {

class LeafSettings;

// Scores the targetable entities within `distance` on the realm's layers that `team` names, adds
// the creature's grudges and a bonus for the current target, and stores the best under "target".
class FindTargetNode : public BehaviorNode {
public:
  struct Candidate {
    uint32_t id = 0;
    float score = 0;
  };

  FindTargetNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;

  // Highest score first; equal scores keep their order of discovery. A NaN score counts as the
  // lowest, so the order stays a strict weak one whatever the weights.
  static void rank(std::vector<Candidate>& candidates);

  uint8_t team;
  uint8_t health;
  float healthWeight;
  float distance;
  float playerWeight;
  float distanceWeight;
  float enmityWeight;
  float stickyWeight;
};

// Stores under `entry` the structure of highest priority (then the nearest) in the nearest
// occupied cell of the realm's "factoryFinder"; entity 0 when none there qualifies.
class FindStructureNode : public BehaviorNode {
public:
  FindStructureNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
};

// Turns the creature to face the entity under `entry` (right when it is level with it).
class FaceEntityNode : public BehaviorNode {
public:
  FaceEntityNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
};

}  // namespace torvo
