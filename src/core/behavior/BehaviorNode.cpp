/*
 * Runs behaviour trees by recursion: a parent's update ticks its children, each tick starts,
 * updates and ends that child's run, and the resulting status travels back up. Nodes are shared,
 * so progress is written to the state blocks reached through BehaviorData; indices and state
 * pointers must be in place before anything is ticked. Composites with a cursor resume where they
 * left off, while the reactive ones begin again at the first child on every tick.
 */
#include "core/behavior/BehaviorNode.h"

#include "core/behavior/BehaviorData.h"

namespace torvo {

namespace {
// Returns a reference into the instance's buffer, so incrementing it is what saves progress
// between ticks. Only nodes whose dataSize() is at least 2 may use it.
uint8_t& cursor(const BehaviorNode& node, const BehaviorData& data) { return node.state(data)[1]; }
}  // namespace

// There is no bounds check: the node's index must be assigned and nodeStates filled for this same
// tree.
uint8_t* BehaviorNode::state(const BehaviorData& data) const { return data.nodeStates[index]; }

BehaviorStatus BehaviorNode::tick(FrameTime frameTime, BehaviorData& data) {
  if (status(data) != BehaviorStatus::Running) initialize(data);
  const BehaviorStatus result = update(frameTime, data);
  setStatus(data, result);
  if (result == BehaviorStatus::Running) return result;
  terminate(data);
  // Reads the status back instead of returning `result`, so a terminate that changes the stored
  // status also changes what the parent sees.
  return status(data);
}

CompositeNode& CompositeNode::add(BehaviorNodePtr child) {
  children.push_back(std::move(child));
  return *this;
}

void CompositeNode::setup(BehaviorData& data) {
  for (BehaviorNodePtr& child : children) child->setup(data);
}

// The node does not add itself, so whoever lists a whole tree must add the root first.
void CompositeNode::collect(std::vector<BehaviorNode*>& nodes) {
  for (BehaviorNodePtr& child : children) {
    nodes.push_back(child.get());
    child->collect(nodes);
  }
}

DecoratorNode& DecoratorNode::set(BehaviorNodePtr node) {
  child = std::move(node);
  return *this;
}

void DecoratorNode::setup(BehaviorData& data) {
  if (child) child->setup(data);
}

void DecoratorNode::collect(std::vector<BehaviorNode*>& nodes) {
  if (!child) return;
  nodes.push_back(child.get());
  child->collect(nodes);
}

void SequenceNode::initialize(BehaviorData& data) { cursor(*this, data) = 0; }

BehaviorStatus SequenceNode::update(FrameTime frameTime, BehaviorData& data) {
  uint8_t& at = cursor(*this, data);
  while (at < children.size()) {
    const BehaviorStatus result = children[at]->tick(frameTime, data);
    // Leaves the cursor on this child. If the children give Success, Success, Running, it stops at
    // 2 and the next tick goes straight to the third child.
    if (result != BehaviorStatus::Success) return result;
    ++at;
  }
  return BehaviorStatus::Success;
}

BehaviorStatus SequenceStarNode::tick(FrameTime frameTime, BehaviorData& data) {
  const BehaviorStatus stored = status(data);
  // Failure is left out on purpose: the cursor still points at the child that failed, and
  // initialize would set it back to 0.
  if (stored == BehaviorStatus::Idle || stored == BehaviorStatus::Success) initialize(data);
  const BehaviorStatus result = update(frameTime, data);
  setStatus(data, result);
  // A failure also skips terminate, unlike in the base tick, since the sequence is to be resumed.
  if (result == BehaviorStatus::Running || result == BehaviorStatus::Failure) return result;
  terminate(data);
  return status(data);
}

BehaviorStatus ReactiveSequenceNode::update(FrameTime frameTime, BehaviorData& data) {
  // Children that already succeeded are ticked again, so a condition placed first is rechecked
  // while a later child is running.
  for (BehaviorNodePtr& child : children) {
    const BehaviorStatus result = child->tick(frameTime, data);
    if (result != BehaviorStatus::Success) return result;
  }
  return BehaviorStatus::Success;
}

void SelectorNode::initialize(BehaviorData& data) { cursor(*this, data) = 0; }

BehaviorStatus SelectorNode::update(FrameTime frameTime, BehaviorData& data) {
  uint8_t& at = cursor(*this, data);
  while (at < children.size()) {
    const BehaviorStatus result = children[at]->tick(frameTime, data);
    if (result != BehaviorStatus::Failure) return result;
    ++at;
  }
  return BehaviorStatus::Failure;
}

BehaviorStatus ReactiveSelectorNode::update(FrameTime frameTime, BehaviorData& data) {
  for (BehaviorNodePtr& child : children) {
    const BehaviorStatus result = child->tick(frameTime, data);
    if (result != BehaviorStatus::Failure) return result;
  }
  return BehaviorStatus::Failure;
}

void ParallelNode::initialize(BehaviorData& data) {
  for (BehaviorNodePtr& child : children) {
    child->initialize(data);
    // Marking the child Running makes update tick it and keeps the child's own tick from
    // initializing it a second time.
    child->setStatus(data, BehaviorStatus::Running);
  }
}

BehaviorStatus ParallelNode::update(FrameTime frameTime, BehaviorData& data) {
  size_t successes = 0;
  size_t failures = 0;
  for (BehaviorNodePtr& child : children) {
    // A finished child is not ticked again; its stored status keeps counting as its result on
    // later ticks.
    if (child->status(data) == BehaviorStatus::Running) child->tick(frameTime, data);
    const BehaviorStatus result = child->status(data);
    if (result == BehaviorStatus::Success) {
      ++successes;
      // Returns before later children are ticked. When both policies are RequireOne, the first
      // finished child in order therefore decides.
      if (successPolicy == ParallelPolicy::RequireOne) return BehaviorStatus::Success;
    } else if (result == BehaviorStatus::Failure) {
      ++failures;
      if (failurePolicy == ParallelPolicy::RequireOne) return BehaviorStatus::Failure;
    }
  }
  if (successes == children.size() && successPolicy == ParallelPolicy::RequireAll) return BehaviorStatus::Success;
  if (failures == children.size() && failurePolicy == ParallelPolicy::RequireAll) return BehaviorStatus::Failure;
  return BehaviorStatus::Running;
}

void ParallelNode::terminate(BehaviorData& data) {
  for (BehaviorNodePtr& child : children) {
    // Reached when the policies decided early; finished children need no abort.
    if (child->status(data) == BehaviorStatus::Running) child->abort(data);
  }
}

// A decorator that was never given a child fails rather than ticking nothing.

void RepeatNode::initialize(BehaviorData& data) { cursor(*this, data) = 0; }

BehaviorStatus RepeatNode::update(FrameTime frameTime, BehaviorData& data) {
  uint8_t& counter = cursor(*this, data);
  // The counter survives a Running result: with a count of 3, Success, Success, Running leaves it
  // at 2 and one more success is needed. Several runs can complete within one tick, and a count of
  // 0 succeeds at once.
  while (counter != count) {
    if (!child) return BehaviorStatus::Failure;
    const BehaviorStatus result = child->tick(frameTime, data);
    if (result != BehaviorStatus::Success) return result;
    ++counter;
  }
  return BehaviorStatus::Success;
}

void RetryNode::initialize(BehaviorData& data) { cursor(*this, data) = 0; }

BehaviorStatus RetryNode::update(FrameTime frameTime, BehaviorData& data) {
  uint8_t& counter = cursor(*this, data);
  // Mirrors the repeat loop with failures counted: a count of 2 allows two attempts in all, not
  // two after the first. A count of 0 fails at once.
  while (counter != count) {
    if (!child) return BehaviorStatus::Failure;
    const BehaviorStatus result = child->tick(frameTime, data);
    if (result != BehaviorStatus::Failure) return result;
    ++counter;
  }
  return BehaviorStatus::Failure;
}

BehaviorStatus InvertNode::update(FrameTime frameTime, BehaviorData& data) {
  if (!child) return BehaviorStatus::Failure;
  switch (const BehaviorStatus result = child->tick(frameTime, data)) {
    case BehaviorStatus::Failure: return BehaviorStatus::Success;
    case BehaviorStatus::Success: return BehaviorStatus::Failure;
    // Running has no opposite and passes through, so the child can go on next tick.
    default: return result;
  }
}

BehaviorStatus ForceSuccessNode::update(FrameTime frameTime, BehaviorData& data) {
  if (!child) return BehaviorStatus::Failure;
  return child->tick(frameTime, data) == BehaviorStatus::Running ? BehaviorStatus::Running : BehaviorStatus::Success;
}

}  // namespace torvo
