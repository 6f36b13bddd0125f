#include "system/transport/FluidTreeEdgeSearch.h"

#include <algorithm>
#include <limits>

namespace torvo::fluid {

namespace {

bool endsEdges(uint8_t kind) { return (kind & (PipeNode | OtherNode)) != 0; }

}  // namespace

TreeEdgeSearch::TreeEdgeSearch(const JunctionGraph& graph, std::vector<TreeEnd>& memo)
    : graph_(graph), tree_(graph.size(), NoCell), seen_(graph.size(), 0), memo_(memo) {
  memo_.clear();
  // Trees of plain pipe, by joining the ends of every step between two of its junctions.
  for (uint32_t v = 0; v < graph.size(); ++v) {
    if (graph.kind[v] == Pipe) tree_[v] = v;
  }
  for (uint32_t v = 0; v < graph.size() && usable_; ++v) {
    if (graph.kind[v] != Pipe) continue;
    for (uint32_t i = graph.offset[v]; i < graph.offset[v + 1]; ++i) {
      const uint32_t w = graph.steps[i].to;
      if (graph.kind[w] != Pipe) continue;
      // One step each way between two junctions; a tree joins each pair once.
      if (w == v || stepsBetween(v, w) != 1 || stepsBetween(w, v) != 1) {
        usable_ = false;
        break;
      }
      if (v < w && !join(v, w)) {
        usable_ = false;
        break;
      }
    }
  }
  if (!usable_) return;
  memoBegin_.assign(graph.steps.size(), 0);
  memoSize_.assign(graph.steps.size(), NoCell);
  stepFrom_.resize(graph.steps.size());
  for (uint32_t v = 0; v < graph.size(); ++v) {
    for (uint32_t i = graph.offset[v]; i < graph.offset[v + 1]; ++i) stepFrom_[i] = v;
  }
}

// From a node that enters each tree once, every junction has one way from the node. The search
// over cells then finds, on each level, the ends in the order of a depth-first walk that takes the
// steps in each junction's order: two entries of a level are ordered by the step taken where their
// ways part, and so are two ends of the walk. The ends listed in walking order and sorted stably by
// distance give the edges: the first time an end comes in that order is its nearest reach, and
// among equally near ones the first in the walk.
//
// Pinned by FluidPathsTest.LayoutsOfSingleRulesMatchTheReference ("comb of equal branches": every
// tooth's end ties with its mirror), FluidPathsTest.RandomNetworksMatchTheReferencePathForPath
// (whose sparser fields hold trees) and FluidPathsTest.ShapesThatOutgrowTheSearchesLimitsMatchTheReference.
bool TreeEdgeSearch::run(uint32_t start, std::vector<FluidEdge>& edges, bool& tooLong) {
  if (!usable_) return false;
  search_ += 1;
  const uint32_t begin = graph_.offset[start];
  const uint32_t end = graph_.offset[start + 1];
  for (uint32_t i = begin; i < end; ++i) {
    const uint32_t w = graph_.steps[i].to;
    if (graph_.kind[w] != Pipe) continue;
    const uint32_t root = find(w);
    if (seen_[root] == search_) return false;
    seen_[root] = search_;
  }
  search_ += 1;
  seen_[start] = search_;
  return listFrom(start, edges, tooLong);
}

// Gathers the parts a walk from junction `v` over step `step` (to plain pipe) lists, in walking
// order: the ends beyond the steps on, shifted by `step`; false when one cannot be listed.
bool TreeEdgeSearch::gather(uint32_t v, const JunctionGraph::Step& step) {
  for (uint32_t j = graph_.offset[step.to]; j < graph_.offset[step.to + 1]; ++j) {
    const JunctionGraph::Step& next = graph_.steps[j];
    if (next.to == v) continue;
    const uint8_t kind = graph_.kind[next.to];
    if (kind == Pipe) {
      if (!listed(j)) return false;
      parts_.push_back({false, memoBegin_[j], memoSize_[j], step.length});
    } else if (endsEdges(kind)) {
      parts_.push_back({true, static_cast<uint32_t>(singles_.size()), 1, 0});
      singles_.push_back({next.to, step.length + next.length});
    }
  }
  return true;
}

// The parts from `from` on as one list, nearest first; on equal distances an earlier part first,
// so the order is the walk's order where the distances tie, as a stable sort of the walk's list
// would give. Merged a part at a time: a walk joins few of them.
std::span<const TreeEnd> TreeEdgeSearch::merge(size_t from) {
  // The buffers only grow: their first `count` entries hold the list.
  size_t count = 0;
  auto room = [](std::vector<End>& buffer, size_t size) {
    if (buffer.size() < size) buffer.resize(std::max(size, buffer.size() * 2));
  };
  for (size_t p = from; p < parts_.size(); ++p) {
    const Part& part = parts_[p];
    const End* b = (part.single ? singles_.data() : memo_.data()) + part.first;
    const End* const bEnd = b + part.size;
    // A single end (a node beside a junction, most often) goes in by a search; an earlier part
    // goes first on equal distances.
    if (part.size == 1 && count != 0) {
      room(merged_, count + 1);
      const End single = {b->at, b->distance + part.shift};
      End* const first = merged_.data();
      End* const at = std::upper_bound(first, first + count, single.distance,
                                       [](uint32_t distance, const End& end) { return distance < end.distance; });
      std::copy_backward(at, first + count, first + count + 1);
      *at = single;
      ++count;
      continue;
    }
    room(spare_, count + part.size);
    End* out = spare_.data();
    if (count <= 1) {
      const End* at = std::lower_bound(b, bEnd, count == 0 ? std::numeric_limits<uint32_t>::max() : merged_[0].distance,
                                       [&](const End& end, uint32_t distance) { return end.distance + part.shift < distance; });
      for (const End* e = b; e != at; ++e) *out++ = {e->at, e->distance + part.shift};
      if (count != 0) *out++ = merged_[0];
      for (const End* e = at; e != bEnd; ++e) *out++ = {e->at, e->distance + part.shift};
    } else {
      const End* a = merged_.data();
      const End* const aEnd = a + count;
      while (a != aEnd && b != bEnd) {
        const End y = {b->at, b->distance + part.shift};
        const bool later = y.distance < a->distance;
        *out++ = later ? y : *a;
        b += later ? 1 : 0;
        a += later ? 0 : 1;
      }
      out = std::copy(a, aEnd, out);
      for (; b != bEnd; ++b) *out++ = {b->at, b->distance + part.shift};
    }
    count += part.size;
    merged_.swap(spare_);
  }
  return {merged_.data(), count};
}

// The edges from the lists; false when they would grow past `MemoLimit`.
bool TreeEdgeSearch::listFrom(uint32_t start, std::vector<FluidEdge>& edges, bool& tooLong) {
  if (!memoUsable_) return false;
  parts_.clear();
  singles_.clear();
  for (uint32_t i = graph_.offset[start]; i < graph_.offset[start + 1]; ++i) {
    const JunctionGraph::Step& step = graph_.steps[i];
    if (graph_.kind[step.to] == Pipe) {
      if (!gather(start, step)) return false;
    } else if (endsEdges(graph_.kind[step.to])) {
      parts_.push_back({true, static_cast<uint32_t>(singles_.size()), 1, 0});
      singles_.push_back({step.to, step.length});
    }
  }
  // The first reach of an end in this order is its nearest, and the first of those in the walk.
  search_ += 1;
  seen_[start] = search_;
  uint32_t farthest = 0;
  const std::span<const End> merged = merge(0);
  edges.reserve(edges.size() + merged.size());
  for (const End& end : merged) {
    if (seen_[end.at] == search_) continue;
    seen_[end.at] = search_;
    edges.push_back({graph_.node[end.at], static_cast<uint16_t>(std::min<uint32_t>(end.distance, 0xFFFF))});
    farthest = end.distance;
  }
  tooLong = tooLong || farthest >= 0xFFFF;
  return true;
}

// Lists the ends beyond step `i`, which joins two junctions of plain pipe, nearest first, with
// their distances from the junction it leaves; the steps on beyond it first.
bool TreeEdgeSearch::listed(uint32_t i) {
  if (memoSize_[i] != NoCell) return true;
  pending_.assign(1, i);
  while (!pending_.empty()) {
    const uint32_t s = pending_.back();
    if (memoSize_[s] != NoCell) {
      pending_.pop_back();
      continue;
    }
    const uint32_t v = stepFrom_[s];
    const uint32_t w = graph_.steps[s].to;
    size_t size = 0;
    bool ready = true;
    for (uint32_t j = graph_.offset[w]; j < graph_.offset[w + 1]; ++j) {
      const JunctionGraph::Step& next = graph_.steps[j];
      if (next.to == v) continue;
      const uint8_t kind = graph_.kind[next.to];
      if (kind == Pipe) {
        if (memoSize_[j] == NoCell) {
          pending_.push_back(j);
          ready = false;
        } else {
          size += memoSize_[j];
        }
      } else if (endsEdges(kind)) {
        size += 1;
      }
    }
    if (!ready) continue;
    pending_.pop_back();
    // Pinned by "a tree too large to list" of FluidPathsTest.ShapesThatOutgrowTheSearchesLimitsMatchTheReference.
    if (memo_.size() + size > MemoLimit) {
      memoUsable_ = false;
      return false;
    }
    // The outer walk's parts stay as they are.
    const size_t outerParts = parts_.size();
    const size_t outerSingles = singles_.size();
    gather(v, graph_.steps[s]);
    const auto first = static_cast<uint32_t>(memo_.size());
    const std::span<const End> list = merge(outerParts);
    memo_.insert(memo_.end(), list.begin(), list.end());
    memoBegin_[s] = first;
    memoSize_[s] = static_cast<uint32_t>(size);
    parts_.resize(outerParts);
    singles_.resize(outerSingles);
  }
  return true;
}

uint32_t TreeEdgeSearch::stepsBetween(uint32_t v, uint32_t w) const {
  uint32_t n = 0;
  for (uint32_t i = graph_.offset[v]; i < graph_.offset[v + 1]; ++i) n += graph_.steps[i].to == w ? 1 : 0;
  return n;
}

uint32_t TreeEdgeSearch::find(uint32_t v) {
  while (tree_[v] != v) v = tree_[v] = tree_[tree_[v]];
  return v;
}

// False when the two are already in one tree: a loop.
bool TreeEdgeSearch::join(uint32_t a, uint32_t b) {
  a = find(a);
  b = find(b);
  if (a == b) return false;
  tree_[b] = a;
  return true;
}

}  // namespace torvo::fluid
