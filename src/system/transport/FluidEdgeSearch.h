#pragma once

// A node's edges, in the order a breadth-first search over cells from the node finds their ends,
// searched over the junction graph (FluidJunctionGraph.h): every node but the Pipe and LargePipe
// nodes of pipe trees (FluidTreeEdgeSearch.h) gets its edges here.
//
//   fluid::EdgeSearch search(graph);
//   search.run(vertex, PipeNode | OtherNode, edges);   // from a Pipe or LargePipe node
//   search.run(vertex, PipeNode, edges);               // from a port or bypass node

#include "system/transport/FluidJunctionGraph.h"
#include "system/transport/FluidLevelQueue.h"

#include <cstdint>
#include <vector>

namespace torvo::fluid {

class EdgeSearch {
public:
  explicit EdgeSearch(const JunctionGraph& graph);

  // Appends the edges of the node on vertex `start`, ending at nodes of the kinds `ends`; true when
  // one is too long for its length field (it holds 0xFFFF then).
  bool run(uint32_t start, uint8_t ends, std::vector<FluidEdge>& edges);

private:
  struct Entry {
    uint64_t low;  // labels [low, low + size)
    uint64_t size;
    uint32_t at;    // the junction it arrives at
    uint16_t node;  // the node there when it ends an edge, else none
  };

  // A cell lists at most its bypass partner and four neighbours.
  static constexpr uint32_t MaxSteps = 8;

  uint32_t leads(const JunctionGraph::Step& step) const;
  void expand(size_t i, uint32_t level);
  void spread(size_t i);

  const JunctionGraph& graph_;
  std::vector<uint32_t> seen_;  // per vertex: the search that visited it
  std::vector<Entry> batch_;
  std::vector<Entry*> order_;
  LevelQueue<Entry> queue_;
  uint8_t ends_ = 0;
  uint32_t search_ = 0;
};

}  // namespace torvo::fluid
