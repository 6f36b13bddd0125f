#pragma once

#include "core/behavior/BehaviorData.h"
#include "core/behavior/BehaviorTree.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace torvo::test {

inline const FrameTime Step(16000u);

// A leaf that plays back a list of statuses (the last one repeats) and writes what it was asked
// to do into a shared journal: "<name>+" initialize, "<name>" update, "<name>-" terminate,
// "<name>!" abort.
class ScriptedLeaf : public BehaviorNode {
public:
  ScriptedLeaf(const char* label, std::vector<BehaviorStatus> results, std::vector<std::string>& journal)
      : BehaviorNode(HashString(label)), label(label), results(results.begin(), results.end()), journal(journal) {}

  void initialize(BehaviorData&) override { journal.push_back(label + "+"); }
  void abort(BehaviorData&) override { journal.push_back(label + "!"); }
  void terminate(BehaviorData&) override { journal.push_back(label + "-"); }
  BehaviorStatus update(FrameTime, BehaviorData&) override {
    journal.push_back(label);
    const BehaviorStatus result = results.front();
    if (results.size() > 1) results.pop_front();
    return result;
  }

  std::string label;
  std::deque<BehaviorStatus> results;
  std::vector<std::string>& journal;
};

// One instance of a tree: prepared, laid out over a zeroed buffer and set up.
struct TreeInstance {
  explicit TreeInstance(BehaviorTreePtr tree) : tree(std::move(tree)) {
    this->tree->prepare();
    buffer.assign(this->tree->getStateSize() + 1, 0);
    this->tree->instance(data, buffer.data());
  }
  BehaviorStatus tick() { return tree->tick(Step, data); }
  BehaviorStatus stored(const BehaviorNode& node) const { return node.status(data); }

  BehaviorTreePtr tree;
  BehaviorData data;
  std::vector<uint8_t> buffer;
};

}  // namespace torvo::test
