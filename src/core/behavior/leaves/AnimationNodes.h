#pragma once

// A creature's looks and sounds from within its tree: playing or queueing one of its animations,
// and starting a sound at its position. None of them fails; the owner must have the components the
// animator and the sound need (the lookup error otherwise).

#include "core/behavior/BehaviorNode.h"

#include <string>

namespace torvo {

class LeafSettings;

// Plays the animation `animation` at the start of each run; with `blocking` the node stays Running
// while it plays.
class PlayAnimationNode : public BehaviorNode {
public:
  PlayAnimationNode(HashedString name, const LeafSettings& settings);
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString animation;
  bool loop;
  bool blocking;
  bool restart;
};

// Queues the animation behind the one playing (plays it at once when nothing plays).
class QueueAnimationNode : public BehaviorNode {
public:
  QueueAnimationNode(HashedString name, const LeafSettings& settings);
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString animation;
  bool loop;
};

// Starts the audio event `sound` at the creature's position on every tick.
class PlaySoundNode : public BehaviorNode {
public:
  PlaySoundNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  std::string sound;
};

}  // namespace torvo
