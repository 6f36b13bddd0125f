// The flow graph of a fluid network: nodes where the pipe kind changes and the ports, edges through
// plain pipe, and the shortest paths from every source to every sink, in the order the flow step
// serves them.
//
// A grown network asks for hundreds of searches per edit and most of its cells are runs of plain
// pipe, so the searches run over a junction graph where a run is one step (FluidCellGraph.h,
// FluidJunctionGraph.h): the edges by a breadth-first search that keeps the cell search's order
// (FluidEdgeSearch.h), or for Pipe and LargePipe nodes among trees of pipe by merging lists of the
// ends beyond each step (FluidTreeEdgeSearch.h); the paths by a search per sink that walks the
// junctions rather than the n² edges of a long pipe (FluidSinkSearch.h).

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "system/transport/FluidCellGraph.h"
#include "system/transport/FluidEdgeSearch.h"
#include "system/transport/FluidJunctionGraph.h"
#include "system/transport/FluidSinkSearch.h"
#include "system/transport/FluidSoleSteps.h"
#include "system/transport/FluidTreeEdgeSearch.h"

#include <algorithm>

namespace torvo {

namespace {

uint8_t portMatching(const FluidPortArray& ports, const TileVector& position) {
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].position == position) return static_cast<uint8_t>(i);
  }
  return NoPort;
}

// A shortest route from a sink back to a source.
struct Route {
  uint32_t distance;
  uint16_t source;
  uint16_t sink;
  uint32_t first;  // into the chain of nodes
  uint32_t length;
};

// Lets a kept buffer go when this rebuild used less than a sixteenth of it: a network grown large
// once should not keep its room for the logic's life. The halves of a network an edit splits keep
// it: each needs about a quarter of the whole's room (routes and tree lists grow with the square
// of the machines), and a buffer holds at most twice what it was grown for. Pinned by
// FluidTest.TheRoomOfAGrownNetworkGoesAfterAMuchSmallerRebuild.
template <class T>
void keepOrRelease(std::vector<T>& buffer) {
  constexpr size_t AlwaysKept = 256 * 1024;  // bytes
  if (buffer.capacity() * sizeof(T) > AlwaysKept && buffer.size() < buffer.capacity() / 16) std::vector<T>().swap(buffer);
}

}  // namespace

// The big buffers a rebuild fills, kept for the next: a grown network fills megabytes of them.
struct FluidTransportLogic::GraphScratch {
  std::vector<fluid::TreeEnd> treeEnds;
  std::vector<Route> routes;
  std::vector<uint16_t> chain;
  std::vector<uint32_t> order;

  size_t bytes() const {
    return treeEnds.capacity() * sizeof(fluid::TreeEnd) + routes.capacity() * sizeof(Route) +
           chain.capacity() * sizeof(uint16_t) + order.capacity() * sizeof(uint32_t);
  }
  void trim() {
    keepOrRelease(treeEnds);
    keepOrRelease(routes);
    keepOrRelease(chain);
    keepOrRelease(order);
  }
};

size_t FluidTransportLogic::keptScratchBytes() const {
  return cellOf_.capacity() * sizeof(uint32_t) + (scratch_ != nullptr ? scratch_->bytes() : 0);
}

void FluidTransportLogic::calculateNetworkPaths(uint16_t index) {
  if (index >= networkCount) return;
  if (scratch_ == nullptr) scratch_ = std::make_shared<GraphScratch>();
  FluidNetwork& network = networks[index];
  network.nodes.clear();
  network.paths.clear();
  fluid::CellGraph cells(*grid_, *this, cellOf_);
  // Merged networks list cells twice: at most twice the room needed.
  cells.reserve(network.pipes.size() + 64);
  std::vector<uint32_t> nodeCell;
  auto addNode = [&](uint32_t c, const TransportTile& cell) {
    if (cells.node[c] != FluidNode::NoNode || network.nodes.size() >= FluidNode::NoNode) return;
    cells.node[c] = static_cast<uint16_t>(network.nodes.size());
    nodeCell.push_back(c);
    FluidNode& node = network.nodes.emplace_back();
    node.type = cell.type;
    node.position = cells.position[c];
    node.capacity = cell.data().speed;
  };

  // 1. Nodes. A cell listed again (merged networks list cells twice) finds nothing new.
  std::vector<uint8_t> listed;
  for (const TileVector& p : network.pipes) {
    const TransportTile& cell = grid_->get(p);
    if (!cell.isPipe()) continue;
    const uint32_t c = cells.cellAt(p);
    if (c >= listed.size()) listed.resize(std::max<size_t>(cells.size(), listed.size() * 2), 0);
    if (listed[c] != 0) continue;
    listed[c] = 1;
    // A pipe that an earlier pipe of another kind already made a node still brings in the ports it
    // touches, or a machine beside a junction would never take part.
    const bool alreadyNode = cells.node[c] != FluidNode::NoNode;
    grid_->forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      if (n.id == cell.id || (alreadyNode && !transport::isFluidPort(n.type))) return;
      addNode(c, cell);
      const FluidType fluid = fluidTypeAt(q);
      if ((fluid == FluidType::None || fluid == network.fluid) && grid_->isValid(q)) addNode(cells.cellAt(q), n);
    });
  }
  const size_t count = network.nodes.size();

  // 2. Edges, found over the junctions between runs of plain pipe.
  cells.freeze(network.nodes);
  fluid::JunctionGraph graph(cells);
  std::vector<uint32_t> nodeVertex(count);
  for (size_t v = 0; v < count; ++v) nodeVertex[v] = graph.vertexOf(nodeCell[v]);
  bool longEdge = false;
  {
    fluid::EdgeSearch search(graph);
    fluid::TreeEdgeSearch trees(graph, scratch_->treeEnds);
    std::vector<FluidEdge> found;
    for (size_t v = 0; v < count; ++v) {
      const bool pipeNode = transport::isPipeSimple(network.nodes[v].type);
      if (pipeNode && trees.run(nodeVertex[v], network.nodes[v].edges, longEdge)) continue;
      found.clear();
      const uint8_t ends = pipeNode ? fluid::PipeNode | fluid::OtherNode : fluid::PipeNode;
      longEdge = search.run(nodeVertex[v], ends, found) || longEdge;
      network.nodes[v].edges.assign(found.begin(), found.end());
    }
  }

  // 3. Paths: shortest routes from every sink back to every source it reaches, gathered flat and
  // then laid out nearest first (4.), keeping the gathering order on equal distances.
  std::vector<uint16_t> sinkNodes;
  std::vector<uint16_t> sourceNodes;
  std::vector<uint8_t> isSource(count, 0);
  std::vector<uint32_t> entityOf(count, 0);
  for (size_t i = 0; i < count; ++i) {
    entityOf[i] = grid_->get(network.nodes[i].position).entity;
    if (network.nodes[i].type == TransportTileType::FluidSink) sinkNodes.push_back(static_cast<uint16_t>(i));
    if (network.nodes[i].type == TransportTileType::FluidSource) {
      sourceNodes.push_back(static_cast<uint16_t>(i));
      isSource[i] = 1;
    }
  }
  std::vector<Route>& routes = scratch_->routes;
  std::vector<uint16_t>& chain = scratch_->chain;
  routes.clear();
  chain.clear();
  if (!sourceNodes.empty()) {
    fluid::markSoleSteps(graph);
    fluid::SinkSearch walk(graph, network.nodes, nodeVertex);
    const std::vector<uint32_t>& distance = walk.distance;
    const std::vector<uint16_t>& previous = walk.previous;
    routes.reserve(sinkNodes.size() * sourceNodes.size());
    for (uint16_t s : sinkNodes) {
      if (longEdge) {
        fluid::relaxEdges(network.nodes, s, walk.distance, walk.previous);
      } else {
        walk.run(s, sourceNodes.size(), isSource);
      }
      for (uint16_t c : sourceNodes) {
        // A source the search did not reach has no route to this sink.
        if (distance[c] == FluidNode::Unreached) continue;
        const auto first = static_cast<uint32_t>(chain.size());
        for (uint16_t at = c; at != FluidNode::NoNode; at = previous[at]) {
          if (chain.size() - first >= count) {
            LOG_WARN << "Encountered loop while calculating fluid network node path";
            break;
          }
          chain.push_back(at);
        }
        routes.push_back({distance[c], c, s, first, static_cast<uint32_t>(chain.size() - first)});
      }
    }
    // The nodes keep the last search's values, as its scratch.
    for (size_t i = 0; i < count && !sinkNodes.empty(); ++i) {
      network.nodes[i].distance = distance[i];
      network.nodes[i].previous = distance[i] != FluidNode::Unreached ? previous[i] : FluidNode::NoNode;
    }
  }

  // 4. Nearest first, by a stable counting sort when the distances are few.
  std::vector<uint32_t>& order = scratch_->order;
  order.resize(routes.size());
  uint32_t farthest = 0;
  for (const Route& route : routes) farthest = std::max(farthest, route.distance);
  if (farthest <= routes.size() * 4 + 1024) {
    std::vector<uint32_t> start(size_t{farthest} + 2, 0);
    for (const Route& route : routes) ++start[route.distance + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (uint32_t r = 0; r < routes.size(); ++r) order[start[routes[r].distance]++] = r;
  } else {
    for (uint32_t r = 0; r < routes.size(); ++r) order[r] = r;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return routes[a].distance < routes[b].distance; });
  }
  network.paths.reserve(routes.size());
  for (const uint32_t r : order) {
    const Route& route = routes[r];
    const uint16_t* nodes = chain.data() + route.first;
    network.paths.push_back({entityOf[route.source], entityOf[route.sink], {nodes, nodes + route.length}, route.distance});
  }
  scratch_->trim();

  // 5. Ports.
  for (size_t i = 0; i < count; ++i) {
    FluidNode& node = network.nodes[i];
    if (node.type == TransportTileType::FluidSink) {
      if (const auto* sink = EntityManager::instance().find<FluidSinkComponent>(entityOf[i])) {
        node.port = portMatching(sink->inputs, node.position);
      }
    } else if (node.type == TransportTileType::FluidSource) {
      const auto* source = EntityManager::instance().find<FluidSourceComponent>(entityOf[i]);
      if (source != nullptr && source->capacity == 0) node.port = portMatching(source->outputs, node.position);
    }
  }
}

}  // namespace torvo
