#pragma once

// The shared, stateless part of behaviour trees: nodes and their tick rule. A tree is built once by
// the scripts and shared by every creature that runs it; all that changes while a creature runs
// lives in that creature's BehaviorData and the flat state buffer it points into. Each node owns
// dataSize() bytes of that buffer, its state block: byte 0 the node's stored status, byte 1 the
// cursor of composites and the counter of repeat/retry, further bytes private to larger leaves.

#include "base/HashedString.h"
#include "base/time/Time.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

class BehaviorData;

enum class BehaviorStatus : uint8_t { Idle = 0, Failure = 1, Running = 2, Success = 3 };
enum class ParallelPolicy : uint8_t { RequireOne = 0, RequireAll = 1 };

class BehaviorNode {
public:
  explicit BehaviorNode(HashedString name) : name(name) {}
  virtual ~BehaviorNode() = default;
  BehaviorNode(const BehaviorNode&) = delete;
  BehaviorNode& operator=(const BehaviorNode&) = delete;

  // Bytes of the node's state block.
  virtual uint32_t dataSize() const { return 1; }
  // Once per instance, after its state is laid out.
  virtual void setup(BehaviorData& data) { (void)data; }
  // At the start of each run.
  virtual void initialize(BehaviorData& data) { (void)data; }
  // A parent asks a running node to stop.
  virtual void abort(BehaviorData& data) { (void)data; }
  // Starts a run unless one is going, updates, stores the status and ends the run when it is over.
  virtual BehaviorStatus tick(FrameTime frameTime, BehaviorData& data);
  virtual BehaviorStatus update(FrameTime frameTime, BehaviorData& data) = 0;
  // After a run ended with a status other than Running.
  virtual void terminate(BehaviorData& data) { (void)data; }
  // Appends the node's descendants in preorder.
  virtual void collect(std::vector<BehaviorNode*>& nodes) { (void)nodes; }

  // The node's state block in the instance.
  uint8_t* state(const BehaviorData& data) const;
  BehaviorStatus status(const BehaviorData& data) const { return static_cast<BehaviorStatus>(state(data)[0]); }
  void setStatus(BehaviorData& data, BehaviorStatus status) const { state(data)[0] = static_cast<uint8_t>(status); }

  HashedString name;
  // Position in the tree's preorder, written when the tree is prepared.
  uint8_t index = 0;
};

using BehaviorNodePtr = std::unique_ptr<BehaviorNode>;

class CompositeNode : public BehaviorNode {
public:
  using BehaviorNode::BehaviorNode;

  // Appends the child, which the composite then owns.
  CompositeNode& add(BehaviorNodePtr child);

  void setup(BehaviorData& data) override;
  void collect(std::vector<BehaviorNode*>& nodes) override;

  std::vector<BehaviorNodePtr> children;
};

class DecoratorNode : public BehaviorNode {
public:
  using BehaviorNode::BehaviorNode;

  // Makes the node the child, which the decorator then owns (a previous child is deleted).
  DecoratorNode& set(BehaviorNodePtr node);

  void setup(BehaviorData& data) override;
  void collect(std::vector<BehaviorNode*>& nodes) override;

  BehaviorNodePtr child;
};

// Ticks its children in order, one after another across ticks, until one does not succeed.
class SequenceNode : public CompositeNode {
public:
  using CompositeNode::CompositeNode;
  uint32_t dataSize() const override { return 2; }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// A sequence that, after a failure, resumes at the child that failed instead of starting over.
class SequenceStarNode : public SequenceNode {
public:
  using SequenceNode::SequenceNode;
  BehaviorStatus tick(FrameTime frameTime, BehaviorData& data) override;
};

// A sequence, kept as a kind of its own for the scripts.
class FilterNode : public SequenceNode {
public:
  using SequenceNode::SequenceNode;
};

// Every tick from the first child: the first result that is not Success.
class ReactiveSequenceNode : public CompositeNode {
public:
  using CompositeNode::CompositeNode;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// Ticks its children in order across ticks until one does not fail.
class SelectorNode : public CompositeNode {
public:
  using CompositeNode::CompositeNode;
  uint32_t dataSize() const override { return 2; }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// Every tick from the first child: the first result that is not Failure.
class ReactiveSelectorNode : public CompositeNode {
public:
  using CompositeNode::CompositeNode;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

// Runs all children side by side until the policies decide. With both policies RequireAll and a
// mix of results it stays Running without ticking anyone again.
class ParallelNode : public CompositeNode {
public:
  ParallelNode(HashedString name, ParallelPolicy successPolicy, ParallelPolicy failurePolicy)
      : CompositeNode(name), successPolicy(successPolicy), failurePolicy(failurePolicy) {}
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  void terminate(BehaviorData& data) override;

  ParallelPolicy successPolicy;
  ParallelPolicy failurePolicy;
};

// Runs its child until it has succeeded `count` times.
class RepeatNode : public DecoratorNode {
public:
  RepeatNode(HashedString name, uint8_t count) : DecoratorNode(name), count(count) {}
  uint32_t dataSize() const override { return 2; }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  uint8_t count;
};

// Runs its child until it has failed `count` times.
class RetryNode : public DecoratorNode {
public:
  RetryNode(HashedString name, uint8_t count) : DecoratorNode(name), count(count) {}
  uint32_t dataSize() const override { return 2; }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  uint8_t count;
};

class InvertNode : public DecoratorNode {
public:
  using DecoratorNode::DecoratorNode;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

class ForceSuccessNode : public DecoratorNode {
public:
  using DecoratorNode::DecoratorNode;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
};

}  // namespace torvo
