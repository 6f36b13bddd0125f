#pragma once

// A behaviour tree: its root node and the layout of one instance's state buffer. Always held by
// shared_ptr; the scripts and every BehaviorComponent running it hold shares, and the last share
// destroys the whole node graph.

#include "core/behavior/BehaviorNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

class BehaviorTree : public std::enable_shared_from_this<BehaviorTree> {
public:
  explicit BehaviorTree(HashedString name) : name(name) {}
  static std::shared_ptr<BehaviorTree> make(HashedString name) { return std::make_shared<BehaviorTree>(name); }

  // Makes the node the root. A previous root is kept alive (scripts may still refer to it) until
  // the tree goes.
  BehaviorTree& root(BehaviorNodePtr node);
  BehaviorNode* getRoot() const { return root_.get(); }

  // Numbers the nodes in preorder and lays out the instance state: offsets, size, layout hash.
  void prepare();
  // An instance over `buffer` (getStateSize() bytes, zeroed): node pointers, then every node's setup.
  void instance(BehaviorData& data, uint8_t* buffer);
  void setup(BehaviorData& data);
  // Ticks the root. A tree without a root fails.
  BehaviorStatus tick(FrameTime frameTime, BehaviorData& data);

  uint32_t getStateSize() const { return stateSize_; }
  const std::vector<uint64_t>& getStateOffsets() const { return stateOffsets_; }
  uint64_t getLayoutHash() const { return layoutHash_; }

  HashedString name;

private:
  BehaviorNodePtr root_;
  std::vector<BehaviorNodePtr> formerRoots_;
  uint32_t stateSize_ = 0;
  std::vector<uint64_t> stateOffsets_;
  uint64_t layoutHash_ = hashWords64({});
};

using BehaviorTreePtr = std::shared_ptr<BehaviorTree>;

}  // namespace torvo
