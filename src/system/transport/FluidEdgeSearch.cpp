#include "system/transport/FluidEdgeSearch.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace torvo::fluid {

// The cell search's queue holds, level by level, one entry per cell in the order the cells were
// found, and a cell is found by the first entry of the level before that lists it. Here an entry
// stands for a run in flight or a junction just reached, and carries a range of labels in place of
// a position: the successors of an entry split its range in the junction's step order. By
// induction over the levels, the labels order the entries of a level as the cell search's queue
// does: the successors of an earlier entry come before those of a later one, those of one entry
// come in step order, and a cell inside a run hands its place to its one successor unchanged. So
// the entries of a level, sorted by label, arrive at the junctions in the cell search's order, and
// the first to arrive visits.
//
// Pinned by FluidPathsTest.RandomNetworksMatchTheReferencePathForPath, which compares every edge
// of every node in order on dense fields of loops, after edits too.
EdgeSearch::EdgeSearch(const JunctionGraph& graph) : graph_(graph), seen_(graph.size(), 0), queue_(graph.longest) {}

bool EdgeSearch::run(uint32_t start, uint8_t ends, std::vector<FluidEdge>& edges) {
  search_ += 1;
  ends_ = ends;
  queue_.reset();
  bool tooLong = false;
  seen_[start] = search_;
  batch_.assign(1, {0, std::numeric_limits<uint64_t>::max(), start, FluidNode::NoNode});
  expand(0, 0);
  while (!queue_.empty()) {
    const uint32_t level = queue_.take(batch_);
    // Few entries arrive at once.
    for (size_t i = 1; i < batch_.size(); ++i) {
      for (size_t j = i; j > 0 && batch_[j].low < batch_[j - 1].low; --j) std::swap(batch_[j], batch_[j - 1]);
    }
    for (size_t i = 0; i < batch_.size(); ++i) {
      const Entry& entry = batch_[i];
      if (seen_[entry.at] == search_) continue;
      seen_[entry.at] = search_;
      if (entry.node != FluidNode::NoNode) {
        edges.push_back({entry.node, static_cast<uint16_t>(std::min<uint32_t>(level, 0xFFFF))});
        tooLong = tooLong || level >= 0xFFFF;
      } else {
        expand(i, level);
      }
    }
  }
  return tooLong;
}

// Where a step leads: nowhere new (0), to the end of an edge (1), or on (2). Cells that neither
// end an edge nor pass fluid on (ports of other machines) are dropped on arrival, as the cell
// search drops them when it finds them.
uint32_t EdgeSearch::leads(const JunctionGraph::Step& step) const {
  if (seen_[step.to] == search_) return 0;
  if ((step.kind & ends_) != 0) return 1;
  return (step.kind & Pipe) != 0 ? 2 : 0;
}

// Hands the place of entry `i` of the batch, which reached its junction at `level`, to the
// junction's steps, leaving out steps to junctions already visited (they could only arrive where
// the search has been). A successor that ends the search needs a single label; those that go on
// share what is left, a power of two each.
void EdgeSearch::expand(size_t i, uint32_t level) {
  const uint32_t v = batch_[i].at;
  const uint32_t begin = graph_.offset[v];
  const uint32_t count = std::min<uint32_t>(graph_.offset[v + 1] - begin, MaxSteps);
  uint32_t way[MaxSteps];
  uint64_t ending = 0;
  uint32_t going = 0;
  for (uint32_t s = 0; s < count; ++s) {
    way[s] = leads(graph_.steps[begin + s]);
    ending += way[s] == 1 ? 1 : 0;
    going += way[s] == 2 ? 1 : 0;
  }
  if (ending + going == 0) return;
  const auto shift = static_cast<uint32_t>(going > 1 ? std::bit_width(going - 1) : 0);
  if (batch_[i].size < ending + going || ((batch_[i].size - ending) >> shift) == 0) spread(i);
  const uint64_t share = (batch_[i].size - ending) >> shift;
  uint64_t low = batch_[i].low;
  for (uint32_t s = 0; s < count; ++s) {
    if (way[s] == 0) continue;
    const JunctionGraph::Step& step = graph_.steps[begin + s];
    const uint64_t size = way[s] == 1 ? 1 : share;
    queue_.push(level + step.length, {low, size, step.to, way[s] == 1 ? step.node : FluidNode::NoNode});
    low += size;
  }
}

// When a range is too small to split, every pending entry (those in the queue and those of the
// batch from `i` on) gets an equal range again, in the order of their labels: the order of any two
// stays as it was, and that is all the labels stand for. Pinned by the "ladders of 70 rungs either
// side of a source" of FluidPathsTest.ShapesThatOutgrowTheSearchesLimitsMatchTheReference: the
// search passes more junctions of two ways on than a range has bits, on both sides, and the ends of
// the two sides tie.
void EdgeSearch::spread(size_t i) {
  order_.clear();
  for (size_t j = i; j < batch_.size(); ++j) order_.push_back(&batch_[j]);
  queue_.forEach([&](Entry& entry) { order_.push_back(&entry); });
  std::sort(order_.begin(), order_.end(), [](const Entry* a, const Entry* b) { return a->low < b->low; });
  const uint64_t share = std::numeric_limits<uint64_t>::max() / order_.size();
  uint64_t low = 0;
  for (Entry* entry : order_) {
    entry->low = low;
    entry->size = share;
    low += share;
  }
}

}  // namespace torvo::fluid
