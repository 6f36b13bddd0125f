// The flow graph of a fluid network: nodes where the pipe kind changes and the ports, edges through
// plain pipe, and the shortest paths from every source to every sink.
//
// Both searches run over a compact copy of the network's cells (neighbour lists in the grid's
// order, built once per rebuild) instead of the grid, because a grown network asks for millions of
// cell steps per edit. The paths do not relax the node edges: a pipe run joining n nodes gives
// n² edges, so each sink's search walks the cells instead, one level of distance at a time, and
// keeps at each cell the best node it came from. That finds every node's distance and, on ties,
// the same predecessor as relaxing the edges in (distance, node index) order: the node reached
// first among those giving the shortest distance.

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace torvo {

namespace {


uint8_t portAt(const FluidPortArray& ports, const TileVector& position) {
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].position == position) return static_cast<uint8_t>(i);
  }
  return NoPort;
}

constexpr uint32_t NoCell = 0xFFFFFFFF;

// The cells the searches touch, numbered in the order they are first seen. A cell's neighbours
// are listed when it is first expanded: a bypass pipe's partner first, then the fluid neighbours.
class CellGraph {
public:
  CellGraph(const TransportSystem& grid, const FluidTransportLogic& logic, std::vector<uint32_t>& cellOf)
      : grid_(grid), logic_(logic), cellOf_(cellOf) {
    if (cellOf_.size() != grid_.cells.size()) cellOf_.assign(grid_.cells.size(), NoCell);
  }
  ~CellGraph() {
    // The per-grid-cell table is shared between rebuilds: clear only what this one set.
    for (const TileVector& p : position) cellOf_[grid_.indexOf(p)] = NoCell;
  }
  CellGraph(const CellGraph&) = delete;
  CellGraph& operator=(const CellGraph&) = delete;

  uint32_t size() const { return static_cast<uint32_t>(position.size()); }

  // The number of a valid grid cell, numbering it on first sight.
  uint32_t cellAt(const TileVector& p) {
    uint32_t& slot = cellOf_[grid_.indexOf(p)];
    if (slot == NoCell) {
      slot = size();
      position.push_back(p);
      node.push_back(FluidNode::NoNode);
      pipe.push_back(grid_.get(p).isPipe());
      first.push_back(NoCell);
      last.push_back(NoCell);
    }
    return slot;
  }

  // [begin, end) into `neighbours`.
  std::pair<uint32_t, uint32_t> neighboursOf(uint32_t c) {
    if (first[c] == NoCell) {
      const TileVector p = position[c];
      const TransportTile& cell = grid_.get(p);
      const auto begin = static_cast<uint32_t>(neighbours.size());
      if (cell.isPipeBypass()) {
        const ConnectedPipeBypassResult partner = logic_.getConnectedPipeBypass(cell.type, cell.direction, p);
        if (partner.tile.has_value()) neighbours.push_back(cellAt(partner.position));
      }
      grid_.forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile&) {
        if (grid_.isValid(q)) neighbours.push_back(cellAt(q));
      });
      first[c] = begin;
      last[c] = static_cast<uint32_t>(neighbours.size());
    }
    return {first[c], last[c]};
  }

  // Lists the neighbours of every pipe and node cell reachable from the ones numbered so far, then
  // packs them for the searches: `around[offset[c]] .. around[offset[c + 1]]`, and per cell its
  // `kind`. Cells no search expands (ports that are not nodes, other fluids) keep no neighbours.
  void freeze(const std::vector<FluidNode>& nodes) {
    for (uint32_t c = 0; c < size(); ++c) {
      if (pipe[c] != 0 || node[c] != FluidNode::NoNode) neighboursOf(c);
    }
    offset.assign(size() + 1, 0);
    around.clear();
    around.reserve(neighbours.size());
    kind.assign(size(), 0);
    for (uint32_t c = 0; c < size(); ++c) {
      offset[c] = static_cast<uint32_t>(around.size());
      if (first[c] != NoCell) around.insert(around.end(), neighbours.begin() + first[c], neighbours.begin() + last[c]);
      if (pipe[c] != 0) kind[c] |= Pipe;
      if (node[c] != FluidNode::NoNode) kind[c] |= transport::isPipeSimple(nodes[node[c]].type) ? PipeNode : OtherNode;
    }
    offset[size()] = static_cast<uint32_t>(around.size());
  }

  static constexpr uint8_t Pipe = 1;       // fluid passes through (types 4-7)
  static constexpr uint8_t PipeNode = 2;   // a node on a Pipe or LargePipe
  static constexpr uint8_t OtherNode = 4;  // a node on a port or bypass pipe

  std::vector<TileVector> position;
  std::vector<uint16_t> node;  // the flow node on the cell
  std::vector<uint8_t> pipe;
  std::vector<uint32_t> first;
  std::vector<uint32_t> last;
  std::vector<uint32_t> neighbours;
  std::vector<uint32_t> offset;
  std::vector<uint32_t> around;
  std::vector<uint8_t> kind;

private:
  const TransportSystem& grid_;
  const FluidTransportLogic& logic_;
  std::vector<uint32_t>& cellOf_;
};

// Shortest distances and predecessors from one sink, as relaxing the node edges in (distance,
// node index) order gives them: a predecessor is the node with the smallest (distance, index)
// among those that reach the node by an edge at its shortest distance.
//
// A search step is a cell with the kind of node it set out from: from a Pipe or LargePipe node
// every node reached ends the edge; from a port or bypass node, bypass nodes are passed like
// plain pipe. A cell state keeps the best node it came from; nodes reached at a level take their
// distance when that level starts, then walk on from their own cell.
class SinkSearch {
public:
  SinkSearch(CellGraph& graph, std::vector<FluidNode>& nodes, const std::vector<uint32_t>& nodeCell)
      : graph_(graph), nodes_(nodes), nodeCell_(nodeCell), stamp_(graph.size() * 2, 0), level_(graph.size() * 2, 0),
        from_(graph.size() * 2, 0), distance_(nodes.size()), reachedAt_(nodes.size(), 0),
        reachedFrom_(nodes.size(), 0) {}

  // Stops once every node in `wanted` has its distance (their chains then are final too).
  void run(uint16_t sink, size_t wanted, const std::vector<uint8_t>& isWanted) {
    if (++search_ == 0) {
      std::fill(stamp_.begin(), stamp_.end(), 0);
      search_ = 1;
    }
    for (FluidNode& node : nodes_) {
      node.distance = FluidNode::Unreached;
      node.previous = FluidNode::NoNode;
    }
    std::fill(distance_.begin(), distance_.end(), FluidNode::Unreached);
    std::fill(reachedAt_.begin(), reachedAt_.end(), 0);
    current_.clear();
    arrived_.clear();
    next_.clear();
    nextArrived_.clear();
    size_t found = 0;
    nodes_[sink].distance = 0;
    distance_[sink] = 0;
    if (isWanted[sink] != 0 && ++found == wanted) return;
    walkFrom(sink, 1);
    for (uint32_t level = 1; !next_.empty() || !nextArrived_.empty(); ++level) {
      std::swap(current_, next_);
      std::swap(arrived_, nextArrived_);
      next_.clear();
      nextArrived_.clear();
      settled_.clear();
      for (uint16_t t : arrived_) {
        if (distance_[t] != FluidNode::Unreached) continue;
        distance_[t] = level;
        nodes_[t].distance = level;
        nodes_[t].previous = reachedFrom_[t];
        settled_.push_back(t);
        if (isWanted[t] != 0 && ++found == wanted) return;
      }
      for (uint32_t state : current_) walk(state >> 1, state & 1, from_[state], level + 1);
      for (uint16_t t : settled_) walkFrom(t, level + 1);
    }
  }

private:
  static uint32_t modeOf(const FluidNode& node) { return transport::isPipeSimple(node.type) ? 0 : 1; }

  bool before(uint16_t a, uint16_t b) const {
    return distance_[a] != distance_[b] ? distance_[a] < distance_[b] : a < b;
  }

  void walkFrom(uint16_t t, uint32_t level) { walk(nodeCell_[t], modeOf(nodes_[t]), t, level); }

  void walk(uint32_t cell, uint32_t mode, uint16_t from, uint32_t level) {
    // From a Pipe or LargePipe node every node ends the edge; from the others only those.
    const uint8_t ends = mode == 0 ? CellGraph::PipeNode | CellGraph::OtherNode : CellGraph::PipeNode;
    const uint32_t end = graph_.offset[cell + 1];
    for (uint32_t i = graph_.offset[cell]; i < end; ++i) {
      const uint32_t q = graph_.around[i];
      const uint8_t kind = graph_.kind[q];
      if ((kind & ends) != 0) {
        const uint16_t t = graph_.node[q];
        if (distance_[t] != FluidNode::Unreached) continue;
        if (reachedAt_[t] != level) {
          reachedAt_[t] = level;
          reachedFrom_[t] = from;
          nextArrived_.push_back(t);
        } else if (before(from, reachedFrom_[t])) {
          reachedFrom_[t] = from;
        }
        continue;
      }
      if ((kind & CellGraph::Pipe) == 0) continue;
      const uint32_t state = q * 2 + mode;
      if (stamp_[state] != search_) {
        stamp_[state] = search_;
        level_[state] = level;
        from_[state] = from;
        next_.push_back(state);
      } else if (level_[state] == level && before(from, from_[state])) {
        from_[state] = from;
      }
    }
  }

  CellGraph& graph_;
  std::vector<FluidNode>& nodes_;
  const std::vector<uint32_t>& nodeCell_;
  std::vector<uint32_t> stamp_;  // per cell state: the search that reached it
  std::vector<uint32_t> level_;
  std::vector<uint16_t> from_;
  std::vector<uint32_t> distance_;   // per node, as `FluidNode::distance`, packed for the walk
  std::vector<uint32_t> reachedAt_;  // per node: the level it was reached for (0: not yet)
  std::vector<uint16_t> reachedFrom_;
  std::vector<uint32_t> current_, next_;
  std::vector<uint16_t> arrived_, nextArrived_, settled_;
  uint32_t search_ = 0;
};

// The same result by relaxing the edges; for edges too long to hold their true length, where
// the cell walk would measure differently.
void searchEdges(std::vector<FluidNode>& nodes, uint16_t sink) {
  for (FluidNode& node : nodes) {
    node.distance = FluidNode::Unreached;
    node.previous = FluidNode::NoNode;
  }
  using Entry = std::pair<uint32_t, uint16_t>;  // distance, node: ties go to the lower node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  nodes[sink].distance = 0;
  open.push({0, sink});
  while (!open.empty()) {
    const auto [distance, u] = open.top();
    open.pop();
    if (distance != nodes[u].distance) continue;
    for (const FluidEdge& edge : nodes[u].edges) {
      FluidNode& target = nodes[edge.node];
      const uint64_t through = uint64_t{distance} + edge.length;
      if (through < target.distance) {
        target.distance = static_cast<uint32_t>(through);
        target.previous = u;
        open.push({target.distance, edge.node});
      }
    }
  }
}

}  // namespace

void FluidTransportLogic::calculateNetworkPaths(uint16_t index) {
  if (index >= networkCount) return;
  FluidNetwork& network = networks[index];
  network.nodes.clear();
  network.paths.clear();
  CellGraph graph(*grid_, *this, cellOf_);
  std::vector<uint32_t> nodeCell;
  auto addNode = [&](uint32_t c, const TransportTile& cell) {
    if (graph.node[c] != FluidNode::NoNode || network.nodes.size() >= FluidNode::NoNode) return;
    graph.node[c] = static_cast<uint16_t>(network.nodes.size());
    nodeCell.push_back(c);
    FluidNode& node = network.nodes.emplace_back();
    node.type = cell.type;
    node.position = graph.position[c];
    node.capacity = cell.data().speed;
  };

  // 1. Nodes.
  for (const TileVector& p : network.pipes) {
    const TransportTile& cell = grid_->get(p);
    if (!cell.isPipe()) continue;
    const uint32_t c = graph.cellAt(p);
    // A pipe that an earlier pipe of another kind already made a node still brings in the ports it
    // touches, or a machine beside a junction would never take part.
    const bool alreadyNode = graph.node[c] != FluidNode::NoNode;
    grid_->forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      if (n.id == cell.id || (alreadyNode && !transport::isFluidPort(n.type))) return;
      addNode(c, cell);
      const FluidType fluid = fluidTypeAt(q);
      if ((fluid == FluidType::None || fluid == network.fluid) && grid_->isValid(q)) addNode(graph.cellAt(q), n);
    });
  }

  // 2. Edges: a breadth-first search through plain pipe from every node, one level at a time.
  graph.freeze(network.nodes);
  std::vector<uint32_t> level;
  std::vector<uint32_t> next;
  std::vector<uint32_t> seen(graph.size(), 0);  // per cell: the search that last reached it
  bool longEdge = false;
  for (size_t v = 0; v < network.nodes.size(); ++v) {
    const auto search = static_cast<uint32_t>(v + 1);
    next.assign(1, nodeCell[v]);
    seen[nodeCell[v]] = search;
    const uint8_t ends = transport::isPipeSimple(network.nodes[v].type) ? CellGraph::PipeNode | CellGraph::OtherNode
                                                                         : CellGraph::PipeNode;
    std::vector<FluidEdge>& edges = network.nodes[v].edges;
    for (uint32_t length = 1; !next.empty(); ++length) {
      std::swap(level, next);
      next.clear();
      const auto reach = static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF));
      for (const uint32_t at : level) {
        const uint32_t end = graph.offset[at + 1];
        for (uint32_t i = graph.offset[at]; i < end; ++i) {
          const uint32_t q = graph.around[i];
          if (seen[q] == search) continue;
          seen[q] = search;
          const uint8_t kind = graph.kind[q];
          if ((kind & ends) != 0) {
            edges.push_back({graph.node[q], reach});
            longEdge = longEdge || reach == 0xFFFF;
          } else if ((kind & CellGraph::Pipe) != 0) {
            next.push_back(q);
          }
        }
      }
    }
  }

  // 3. Paths: shortest routes from every sink back to every source it reaches.
  std::vector<uint16_t> sinkNodes;
  std::vector<uint16_t> sourceNodes;
  std::vector<uint8_t> isSource(network.nodes.size(), 0);
  std::vector<uint32_t> entityOf(network.nodes.size(), 0);
  for (size_t i = 0; i < network.nodes.size(); ++i) {
    entityOf[i] = grid_->get(network.nodes[i].position).entity;
    if (network.nodes[i].type == TransportTileType::FluidSink) sinkNodes.push_back(static_cast<uint16_t>(i));
    if (network.nodes[i].type == TransportTileType::FluidSource) {
      sourceNodes.push_back(static_cast<uint16_t>(i));
      isSource[i] = 1;
    }
  }
  if (!sourceNodes.empty()) {
    SinkSearch walk(graph, network.nodes, nodeCell);
    network.paths.reserve(sinkNodes.size() * sourceNodes.size());
    for (uint16_t s : sinkNodes) {
      if (longEdge) {
        searchEdges(network.nodes, s);
      } else {
        walk.run(s, sourceNodes.size(), isSource);
      }
      for (uint16_t c : sourceNodes) {
        // A source the search did not reach has no route to this sink.
        if (network.nodes[c].distance == FluidNode::Unreached) continue;
        FluidPath& path = network.paths.emplace_back();
        path.source = entityOf[c];
        path.sink = entityOf[s];
        path.distance = network.nodes[c].distance;
        for (uint16_t at = c; at != FluidNode::NoNode; at = network.nodes[at].previous) {
          if (path.nodes.size() >= network.nodes.size()) {
            LOG_WARN << "Encountered loop while calculating fluid network node path";
            break;
          }
          path.nodes.push_back(at);
        }
      }
    }
  }

  // 4. Nearest first.
  std::stable_sort(network.paths.begin(), network.paths.end(),
                   [](const FluidPath& a, const FluidPath& b) { return a.distance < b.distance; });

  // 5. Ports.
  for (size_t i = 0; i < network.nodes.size(); ++i) {
    FluidNode& node = network.nodes[i];
    if (node.type == TransportTileType::FluidSink) {
      if (const auto* sink = EntityManager::instance().find<FluidSinkComponent>(entityOf[i])) node.port = portAt(sink->inputs, node.position);
    } else if (node.type == TransportTileType::FluidSource) {
      const auto* source = EntityManager::instance().find<FluidSourceComponent>(entityOf[i]);
      if (source != nullptr && source->capacity == 0) node.port = portAt(source->outputs, node.position);
    }
  }
}

}  // namespace torvo
