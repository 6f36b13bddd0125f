#include "system/transport/FluidJunctionGraph.h"

#include <algorithm>

namespace torvo::fluid {

namespace {

// A plain pipe cell, no node, whose neighbours are two other cells that both list it and are the
// only cells that do: a search over cells enters it from one side and leaves by the other, at the
// next level, whichever side it came from. So a chain of such cells is one step of its length.
//
// What the searches rely on: nothing inside a run can be an edge's end, and nothing in it can
// change the order of the other entries of a breadth-first search (an entry inside a run has one
// successor, which takes its place in the queue). A run entered from both ends meets itself
// halfway; the entry that walks on to the far end arrives after that end was reached from the
// other side, and is dropped there as the cell search drops it halfway. Pinned by
// FluidPathsTest.RandomNetworksMatchTheReferencePathForPath (dense fields full of loops of runs)
// and FluidPathsTest.RunsLongerThanAnEdgeCanHoldMatchTheReference (runs of 73,917 cells).
bool insideRun(const CellGraph& cells, uint32_t c, uint8_t listers) {
  if (cells.kind[c] != Pipe || listers != 2) return false;
  uint32_t a = NoCell;
  uint32_t b = NoCell;
  for (uint32_t i = cells.offset[c]; i < cells.offset[c + 1]; ++i) {
    const uint32_t q = cells.around[i];
    if (q == c) return false;
    if (a == NoCell || q == a) {
      a = q;
    } else if (b == NoCell || q == b) {
      b = q;
    } else {
      return false;
    }
  }
  // Duplicates beyond the first two entries would hide the way on from the walk below.
  if (b == NoCell || cells.offset[c + 1] - cells.offset[c] > 3) return false;
  return cells.lists(a, c) && cells.lists(b, c);
}

}  // namespace

JunctionGraph::JunctionGraph(const CellGraph& cells) {
  const uint32_t n = cells.size();
  // Distinct listers per cell (capped at 3: only "exactly two" matters).
  std::vector<uint8_t> listers(n, 0);
  for (uint32_t c = 0; c < n; ++c) {
    for (uint32_t i = cells.offset[c]; i < cells.offset[c + 1]; ++i) {
      const uint32_t q = cells.around[i];
      if (std::find(cells.around.begin() + cells.offset[c], cells.around.begin() + i, q) != cells.around.begin() + i) continue;
      if (listers[q] < 3) ++listers[q];
    }
  }
  vertexOf_.assign(n, NoCell);
  for (uint32_t c = 0; c < n; ++c) {
    if (!insideRun(cells, c, listers[c])) {
      vertexOf_[c] = static_cast<uint32_t>(cellOf.size());
      cellOf.push_back(c);
    }
  }
  offset.reserve(cellOf.size() + 1);
  kind.reserve(cellOf.size());
  node.reserve(cellOf.size());
  for (const uint32_t c : cellOf) {
    offset.push_back(static_cast<uint32_t>(steps.size()));
    kind.push_back(cells.kind[c]);
    node.push_back(cells.node[c]);
    for (uint32_t i = cells.offset[c]; i < cells.offset[c + 1]; ++i) {
      uint32_t previous = c;
      uint32_t at = cells.around[i];
      uint32_t length = 1;
      // A ring of run cells with no junction on it is unreachable from one; the bound only guards.
      while (vertexOf_[at] == NoCell && length <= n) {
        const uint32_t* next = cells.around.data() + cells.offset[at];
        const uint32_t ahead = next[0] != previous ? next[0] : next[1] != previous ? next[1] : next[2];
        previous = at;
        at = ahead;
        ++length;
      }
      steps.push_back({vertexOf_[at], length, cells.node[at], cells.kind[at]});
      longest = std::max(longest, length);
    }
  }
  offset.push_back(static_cast<uint32_t>(steps.size()));
}

}  // namespace torvo::fluid
