#pragma once

// Shortest distances and predecessors from one sink over a network's flow graph, as relaxing the
// nodes' edges in (distance, node index) order gives them: a node's predecessor is the node of
// smallest (distance, index) among those whose edge reaches it at its shortest distance.
//
// The search walks the junction graph (FluidJunctionGraph.h) rather than the edges, since a run of
// pipe joining n nodes gives n² edges; its steps carry the marks of FluidSoleSteps.h. Edges held
// at the length field's limit measure less than their runs, and there only relaxing the edges
// (`relaxEdges`) gives the same result.
//
//   fluid::SinkSearch search(graph, network.nodes, nodeVertex);
//   search.run(sink, sources.size(), isSource);   // search.distance, search.previous

#include "system/transport/FluidJunctionGraph.h"
#include "system/transport/FluidLevelQueue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvo::fluid {

class SinkSearch {
public:
  // `nodeVertex`: per node, its junction.
  SinkSearch(const JunctionGraph& graph, const std::vector<FluidNode>& nodes, const std::vector<uint32_t>& nodeVertex);

  // Stops once every node in `wanted` (`isWanted` set) has its distance; their chains of
  // predecessors are final then too.
  void run(uint16_t sink, size_t wanted, const std::vector<uint8_t>& isWanted);

  // Per node, as `FluidNode::distance` and `FluidNode::previous`: a node's previous is the best
  // node reaching it so far, final once it has its distance.
  std::vector<uint32_t> distance;
  std::vector<uint16_t> previous;

private:
  static constexpr uint32_t NodeEntry = 0x80000000;

  bool before(uint16_t a, uint16_t b) const { return distance[a] != distance[b] ? distance[a] < distance[b] : a < b; }
  // Walks from the nodes that sole steps settled, in any order: their distances are final, and what
  // they reach lies further on, beyond every level taken so far. Asked after every entry, and
  // mostly with none: kept inline.
  void walkSettled(const std::vector<uint8_t>& isWanted) {
    while (!settled_.empty()) {
      const uint16_t t = settled_.back();
      settled_.pop_back();
      walkFrom(t, distance[t], isWanted);
    }
  }
  void walkFrom(uint16_t t, uint32_t level, const std::vector<uint8_t>& isWanted) {
    walk(nodeVertex_[t], mode_[t], t, level, isWanted);
  }
  void walk(uint32_t vertex, uint32_t mode, uint16_t from, uint32_t level, const std::vector<uint8_t>& isWanted);

  struct State {
    uint32_t stamp;  // search_ once reached, search_ + 1 once walked
    uint32_t level;
    uint16_t from;
  };

  const JunctionGraph& graph_;
  const std::vector<uint32_t>& nodeVertex_;
  std::vector<State> states_;        // per junction and kind of node set out from
  std::vector<uint8_t> mode_;        // per node: 0 from a Pipe or LargePipe, 1 from the others
  std::vector<uint32_t> reachedAt_;  // per node: the best level it was reached at so far
  std::vector<uint32_t> batch_;
  LevelQueue<uint32_t> queue_;
  std::vector<uint16_t> settled_;  // by sole steps, to walk from
  size_t found_ = 0;               // wanted nodes with their distance
  uint32_t search_ = 0;
};

// The same result by relaxing the nodes' edges: for networks with an edge held at the length
// field's limit, where walking the junctions would measure the run's true length.
void relaxEdges(const std::vector<FluidNode>& nodes, uint16_t sink, std::vector<uint32_t>& distance,
                std::vector<uint16_t>& previous);

}  // namespace torvo::fluid
