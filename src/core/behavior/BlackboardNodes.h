#pragma once

// Leaves that work on the blackboard and on time: copying, testing, setting and removing entries,
// checking a kept target, and waiting for a game-clock timer or a fixed time.

#include "base/time/Timer.h"
#include "core/behavior/BehaviorData.h"
#include "core/behavior/BehaviorNode.h"

namespace torvo {

class LeafSettings;

// Copies the value under `fromEntry` (type none when missing) to `toEntry`; always succeeds.
class CopyEntryNode : public BehaviorNode {
public:
  CopyEntryNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString fromEntry;
  HashedString toEntry;
};

// Success when the blackboard holds `entry` (of any type).
class HasEntryNode : public BehaviorNode {
public:
  HasEntryNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
};

// Whether the timer under `entry` has run out; `defaultResult` when the entry holds no timer.
class HasExpiredNode : public BehaviorNode {
public:
  HasExpiredNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
  BehaviorStatus defaultResult;
};

// Stores a value fixed in its settings under `entry`; a timer value restarts on every store.
class SetEntryNode : public BehaviorNode {
public:
  SetEntryNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
  BehaviorValue value;
};

// Erases `entry`: Success when it was there.
class RemoveEntryNode : public BehaviorNode {
public:
  RemoveEntryNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
};

// Whether the entity under `entry` is still a living target within `maxRange` (0: any range).
class ValidateTargetNode : public BehaviorNode {
public:
  ValidateTargetNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
  float maxRange;
};

// Running until the timer under `entry` has run out; `defaultResult` when the entry holds no timer.
class WaitUntilNode : public BehaviorNode {
public:
  WaitUntilNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
  BehaviorStatus defaultResult;
};

// Running until `duration` milliseconds of fixed-step time have passed in the run. State block:
// status, 3 bytes reserved, the Timer {total, remaining} at byte 4.
class WaitNode : public BehaviorNode {
public:
  WaitNode(HashedString name, uint32_t duration) : BehaviorNode(name), duration(duration) {}
  uint32_t dataSize() const override { return 12; }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  uint32_t duration;
};

}  // namespace torvo
