#include "core/behavior/BehaviorTree.h"

#include "base/log/Log.h"
#include "core/behavior/BehaviorData.h"

namespace torvo {

BehaviorTree& BehaviorTree::root(BehaviorNodePtr node) {
  if (root_) formerRoots_.push_back(std::move(root_));
  root_ = std::move(node);
  return *this;
}

void BehaviorTree::prepare() {
  std::vector<BehaviorNode*> nodes;
  if (root_) {
    nodes.push_back(root_.get());
    root_->collect(nodes);
  }
  // Indices and cursors are 8 bits wide: nodes past 256 would share state blocks.
  if (nodes.size() > 256) LOG_WARN << "Behavior tree " << name << " has " << nodes.size() << " nodes; 256 fit";
  stateSize_ = 0;
  stateOffsets_.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->index = static_cast<uint8_t>(i);
    stateOffsets_.push_back(stateSize_);
    stateSize_ += nodes[i]->dataSize();
  }
  layoutHash_ = hashWords64(stateOffsets_);
}

void BehaviorTree::instance(BehaviorData& data, uint8_t* buffer) {
  data.nodeStates.clear();
  data.nodeStates.reserve(stateOffsets_.size());
  for (uint64_t offset : stateOffsets_) data.nodeStates.push_back(buffer + offset);
  setup(data);
}

void BehaviorTree::setup(BehaviorData& data) {
  if (root_) root_->setup(data);
}

BehaviorStatus BehaviorTree::tick(FrameTime frameTime, BehaviorData& data) {
  // An instance laid out before the tree last changed has no block for some nodes.
  if (!root_ || data.nodeStates.size() != stateOffsets_.size()) return BehaviorStatus::Failure;
  return root_->tick(frameTime, data);
}

}  // namespace torvo
