/*
 * Leaves that copy, test, store, remove and time blackboard entries. The constructors turn the
 * settings into fields, and update then works from those fields and the BehaviorData of the
 * instance being ticked. HasExpiredNode and WaitUntilNode read a GameTimer that something else
 * stored, for example SetEntryNode. WaitNode needs no entry: it keeps its own Timer in the
 * instance's state block, which initialize fills and update counts down.
 */
#include "core/behavior/BlackboardNodes.h"

#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/creature/StatComponent.h"
#include "core/behavior/BlackboardKeys.h"

#include <cmath>
#include <cstring>

namespace torvo {

namespace {
using blackboard::TargetKey;
const HashedString HpStat = HashString("HP");

BehaviorStatus toStatus(uint8_t value) { return static_cast<BehaviorStatus>(value); }
}  // namespace

CopyEntryNode::CopyEntryNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), fromEntry(settings.key("fromEntry")), toEntry(settings.key("toEntry")) {}

BehaviorStatus CopyEntryNode::update(FrameTime, BehaviorData& data) {
  data.set(toEntry, data.get(fromEntry));
  return BehaviorStatus::Success;
}

HasEntryNode::HasEntryNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")) {}

BehaviorStatus HasEntryNode::update(FrameTime, BehaviorData& data) {
  return data.contains(entry) ? BehaviorStatus::Success : BehaviorStatus::Failure;
}

// Success is the default only when the setting is not a number. A number with a fraction, such as
// 1.5, is read as 0 instead.
HasExpiredNode::HasExpiredNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      entry(settings.key("entry")),
      defaultResult(toStatus(settings.smallOr("defaultResult", static_cast<uint8_t>(BehaviorStatus::Success)))) {}

BehaviorStatus HasExpiredNode::update(FrameTime, BehaviorData& data) {
  const GameTimer* timer = data.tryGet<GameTimer>(entry);
  if (timer == nullptr) return defaultResult;
  return timer->expired() ? BehaviorStatus::Success : BehaviorStatus::Failure;
}

// The first setting present decides the type, so boolValue wins over intValue when both are given.
// Presence means not nil: boolValue = false is stored as false, and intValue = "5" still takes the
// integer branch, where whole reads a string as 0.
SetEntryNode::SetEntryNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")) {
  if (settings.has("boolValue")) {
    value = settings.truth("boolValue");
  } else if (settings.has("intValue")) {
    value = settings.whole("intValue");
  } else if (settings.has("floatValue")) {
    value = settings.numberOr("floatValue", 0);
  } else if (settings.has("vectorValue")) {
    value = settings.object<Vector>("vectorValue");
  } else if (settings.has("tileVectorValue")) {
    value = settings.object<TileVector>("tileVectorValue");
  } else if (settings.has("stringValue")) {
    value = settings.name("stringValue");
  } else if (settings.has("entityValue")) {
    value = BehaviorEntity{settings.entity("entityValue")};
  } else if (settings.has("timerValue")) {
    value = settings.object<GameTimer>("timerValue");
  } else {
    // Without a value the node is blank: it stores nothing under no key.
    this->name = {};
    entry = {};
  }
}

BehaviorStatus SetEntryNode::update(FrameTime, BehaviorData& data) {
  // Restarted before the store, so that the entry's timer begins now and not at an earlier store.
  if (auto* timer = std::get_if<GameTimer>(&value)) timer->restart();
  data.set(entry, value);
  return BehaviorStatus::Success;
}

RemoveEntryNode::RemoveEntryNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), entry(settings.key("entry")) {}

BehaviorStatus RemoveEntryNode::update(FrameTime, BehaviorData& data) {
  // Tested before the erase, because afterwards nothing would show whether the entry had been
  // there.
  if (!data.contains(entry)) return BehaviorStatus::Failure;
  data.erase(entry);
  return BehaviorStatus::Success;
}

// The range is rounded to a whole number: 7.5 becomes 8, while 0.4 becomes 0 and switches the
// range check off, as a missing setting does.
ValidateTargetNode::ValidateTargetNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      entry(settings.has("entry") ? settings.key("entry") : TargetKey),
      maxRange(static_cast<float>(settings.whole("maxRange"))) {}

// Each lookup depends on the one before it, so the checks run from entry to entity to stats to HP.
// A stale id or a target without the HP stat fails but leaves the entry in place.
BehaviorStatus ValidateTargetNode::update(FrameTime, BehaviorData& data) {
  const BehaviorEntity* kept = data.tryGet<BehaviorEntity>(entry);
  if (kept == nullptr) return BehaviorStatus::Failure;
  Entity* target = EntityManager::instance().get(kept->id);
  if (target == nullptr) return BehaviorStatus::Failure;
  const StatComponent* stats = target->find<StatComponent>();
  const Stat* hp = stats != nullptr ? stats->get(HpStat) : nullptr;
  if (hp == nullptr) return BehaviorStatus::Failure;
  // Only the whole part counts: a target with 0.6 HP is dead, one with 1.2 is not.
  if (std::trunc(hp->getCurrent()) == 0) {
    data.erase(entry);
    return BehaviorStatus::Failure;
  }
  // The owner is looked up only when there is a range to check; requireOwner raises the lookup
  // error if its id is stale.
  if (maxRange > 0) {
    const Vector from = centerOf(requireOwner(data));
    const Vector to = centerOf(*target);
    // Straight-line distance between centres, with the limit itself still in range: offsets of 3
    // and 4 give 5, which passes a maxRange of 5.
    if (std::hypot(to.x - from.x, to.y - from.y) > maxRange) {
      data.erase(TargetKey);
      return BehaviorStatus::Failure;
    }
  }
  return BehaviorStatus::Success;
}

WaitUntilNode::WaitUntilNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      entry(settings.key("entry")),
      defaultResult(toStatus(settings.smallOr("defaultResult", static_cast<uint8_t>(BehaviorStatus::Success)))) {}

// Differs from HasExpiredNode in one result: a timer still going gives Running, which holds the
// tree here, and not Failure.
BehaviorStatus WaitUntilNode::update(FrameTime, BehaviorData& data) {
  const GameTimer* timer = data.tryGet<GameTimer>(entry);
  if (timer == nullptr) return defaultResult;
  return timer->expired() ? BehaviorStatus::Success : BehaviorStatus::Running;
}

// The timer sits unaligned in the state block, so it is copied in and out.
void WaitNode::initialize(BehaviorData& data) {
  // Replaces whatever an earlier run left behind. The Timer's two floats fill bytes 4 to 11, the
  // rest of the 12 that dataSize reserves.
  const Timer timer(static_cast<float>(duration));
  std::memcpy(state(data) + 4, &timer, sizeof timer);
}

// The timer must be written back after the update, or each tick would start from the same
// remaining time. With a duration of 100 and steps of 20 ms, the fifth update reaches 0 and
// succeeds.
BehaviorStatus WaitNode::update(FrameTime frameTime, BehaviorData& data) {
  Timer timer;
  std::memcpy(static_cast<void*>(&timer), state(data) + 4, sizeof timer);
  timer.update(frameTime);
  std::memcpy(state(data) + 4, &timer, sizeof timer);
  return timer.remaining() <= 0 ? BehaviorStatus::Success : BehaviorStatus::Running;
}

}  // namespace torvo
