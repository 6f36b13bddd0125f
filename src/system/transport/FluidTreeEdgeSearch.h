#pragma once

// The edges of a Pipe or LargePipe node (every node it reaches ends an edge) where the plain pipe
// between the nodes forms trees: junctions of plain pipe joined by single steps both ways and no
// loop. Every pipe node of a network walks the same trees, so the ends beyond each step of a tree
// are listed once per rebuild, nearest first, and a node's edges are a merge of a few such lists.
// A node the walk cannot serve is left to the general search (FluidEdgeSearch.h).
//
//   fluid::TreeEdgeSearch trees(graph, room);    // room: kept between rebuilds
//   if (!trees.run(vertex, node.edges, tooLong)) ... the general search ...

#include "system/transport/FluidJunctionGraph.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace torvo::fluid {

// An end as a walk lists it: its junction and its distance from where the walk set out.
struct TreeEnd {
  uint32_t at;
  uint32_t distance;
};

class TreeEdgeSearch {
public:
  // `memo`: room for the lists, kept between rebuilds; emptied here.
  TreeEdgeSearch(const JunctionGraph& graph, std::vector<TreeEnd>& memo);

  // Appends the edges of the node on vertex `start` and sets `tooLong` when one is too long for
  // its length field (it holds 0xFFFF then). False when the node enters a tree twice, the plain
  // pipe holds a loop, or the lists would grow too long; nothing is written then.
  bool run(uint32_t start, std::vector<FluidEdge>& edges, bool& tooLong);

private:
  using End = TreeEnd;

  // Past this many entries the lists would outgrow the edges they save: the general search then
  // serves the nodes left.
  static constexpr size_t MemoLimit = size_t{1} << 22;

  // A list of ends to merge, each at `shift` further than it says: `first` into `memo_` or `singles_`.
  struct Part {
    bool single;
    uint32_t first;
    uint32_t size;
    uint32_t shift;
  };

  bool gather(uint32_t v, const JunctionGraph::Step& step);
  std::span<const End> merge(size_t from);
  bool listFrom(uint32_t start, std::vector<FluidEdge>& edges, bool& tooLong);
  bool listed(uint32_t i);
  uint32_t stepsBetween(uint32_t v, uint32_t w) const;
  uint32_t find(uint32_t v);
  bool join(uint32_t a, uint32_t b);

  const JunctionGraph& graph_;
  std::vector<uint32_t> tree_;  // per plain-pipe junction: a parent towards its tree's root
  std::vector<uint32_t> seen_;
  std::vector<End>& memo_;
  std::vector<uint32_t> memoBegin_;  // per step: its list in `memo_`
  std::vector<uint32_t> memoSize_;   // per step: its list's length, none until listed
  std::vector<uint32_t> stepFrom_;   // per step: the junction it leaves
  std::vector<uint32_t> pending_;
  std::vector<Part> parts_;
  std::vector<End> singles_;
  std::vector<End> merged_;
  std::vector<End> spare_;
  bool memoUsable_ = true;
  bool usable_ = true;
  uint32_t search_ = 0;
};

}  // namespace torvo::fluid
