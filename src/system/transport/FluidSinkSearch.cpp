#include "system/transport/FluidSinkSearch.h"

#include "system/transport/FluidSoleSteps.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace torvo::fluid {

// A search state is a junction with the kind of node it set out from: from a Pipe or LargePipe
// node every node reached ends the edge; from a port or bypass node, bypass nodes are passed like
// plain pipe. A state keeps the best node it came from at its shortest level; a node reached takes
// its distance when its level is taken, then walks on from its own junction.
//
// Why this gives the edges' result: a node's edge to another is the shortest way between them that
// passes no node of the kinds that end its edges, and the states walk exactly those ways, one kind
// of start at a time. Every walk that reaches a state or node at some level runs before that level
// is taken (steps are one or more long, and a node settled by a sole step walks at once, from its
// final distance), so by then its `from` has been compared with every rival: the smaller
// (distance, index) wins, as relaxing the edges in that order leaves it.
//
// Pinned by FluidPathsTest.RandomNetworksMatchTheReferencePathForPath (loops and equal distances
// everywhere, so the tie rule decides most paths) and
// FluidPathsTest.RunsLongerThanAnEdgeCanHoldMatchTheReference.
SinkSearch::SinkSearch(const JunctionGraph& graph, const std::vector<FluidNode>& nodes, const std::vector<uint32_t>& nodeVertex)
    : distance(nodes.size()), previous(nodes.size()), graph_(graph), nodeVertex_(nodeVertex),
      states_(graph.size() * 2, State{0, 0, 0}), mode_(nodes.size()), reachedAt_(nodes.size()), queue_(graph.longest) {
  for (size_t i = 0; i < nodes.size(); ++i) mode_[i] = transport::isPipeSimple(nodes[i].type) ? 0 : 1;
}

void SinkSearch::run(uint16_t sink, size_t wanted, const std::vector<uint8_t>& isWanted) {
  search_ += 2;  // one stamp for reached, the next for walked
  std::fill(distance.begin(), distance.end(), FluidNode::Unreached);
  std::fill(previous.begin(), previous.end(), FluidNode::NoNode);
  std::fill(reachedAt_.begin(), reachedAt_.end(), FluidNode::Unreached);
  queue_.reset();
  distance[sink] = 0;
  found_ = isWanted[sink] != 0 ? 1 : 0;
  if (found_ == wanted) return;
  settled_.clear();
  walkFrom(sink, 0, isWanted);
  walkSettled(isWanted);
  while (!queue_.empty() && found_ < wanted) {
    const uint32_t level = queue_.take(batch_);
    for (const uint32_t entry : batch_) {
      if ((entry & NodeEntry) != 0) {
        const auto t = static_cast<uint16_t>(entry);
        if (distance[t] != FluidNode::Unreached || reachedAt_[t] != level) continue;
        distance[t] = level;
        if (isWanted[t] != 0 && ++found_ == wanted) return;
        walkFrom(t, level, isWanted);
      } else {
        State& state = states_[entry];
        if (state.stamp != search_ || state.level != level) continue;
        state.stamp = search_ + 1;
        walk(entry >> 1, entry & 1, state.from, level, isWanted);
      }
      walkSettled(isWanted);
      if (found_ == wanted) return;
    }
  }
}

void SinkSearch::walk(uint32_t vertex, uint32_t mode, uint16_t from, uint32_t level, const std::vector<uint8_t>& isWanted) {
  // From a Pipe or LargePipe node every node ends the edge; from the others only those.
  const uint8_t ends = mode == 0 ? PipeNode | OtherNode : PipeNode;
  const uint32_t end = graph_.offset[vertex + 1];
  for (uint32_t i = graph_.offset[vertex]; i < end; ++i) {
    const JunctionGraph::Step step = graph_.steps[i];
    const uint32_t at = level + step.length;
    if ((step.kind & ends) != 0) {
      const uint16_t t = step.node;
      if ((step.kind & Sole) != 0) {
        // Only this walk reaches it, once (FluidSoleSteps.cpp): its distance is final now.
        if (distance[t] == FluidNode::Unreached) {
          distance[t] = at;
          previous[t] = from;
          if (isWanted[t] != 0) ++found_;
          if ((step.kind & Leaf) == 0) settled_.push_back(t);
        }
        continue;
      }
      if (distance[t] != FluidNode::Unreached) continue;
      if (at < reachedAt_[t]) {
        reachedAt_[t] = at;
        previous[t] = from;
        queue_.push(at, NodeEntry | t);
      } else if (at == reachedAt_[t] && before(from, previous[t])) {
        previous[t] = from;
      }
      continue;
    }
    if ((step.kind & Pipe) == 0) continue;
    const uint32_t index = step.to * 2 + mode;
    State& state = states_[index];
    if (state.stamp < search_ || (state.stamp == search_ && at < state.level)) {
      state = {search_, at, from};
      queue_.push(at, index);
    } else if (state.stamp == search_ && at == state.level && before(from, state.from)) {
      state.from = from;
    }
  }
}

// Pinned by FluidPathsTest.RunsLongerThanAnEdgeCanHoldMatchTheReference: only a run longer than
// 0xFFFF cells brings a rebuild here.
void relaxEdges(const std::vector<FluidNode>& nodes, uint16_t sink, std::vector<uint32_t>& distance,
                std::vector<uint16_t>& previous) {
  std::fill(distance.begin(), distance.end(), FluidNode::Unreached);
  std::fill(previous.begin(), previous.end(), FluidNode::NoNode);
  using Entry = std::pair<uint32_t, uint16_t>;  // distance, node: ties go to the lower node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  distance[sink] = 0;
  open.push({0, sink});
  while (!open.empty()) {
    const auto [at, u] = open.top();
    open.pop();
    if (at != distance[u]) continue;
    for (const FluidEdge& edge : nodes[u].edges) {
      const uint64_t through = uint64_t{at} + edge.length;
      if (through < distance[edge.node]) {
        distance[edge.node] = static_cast<uint32_t>(through);
        previous[edge.node] = u;
        open.push({distance[edge.node], edge.node});
      }
    }
  }
}

}  // namespace torvo::fluid
