/*
 * Builds the flow graph in one function, in passes that each rely on the one before. A walk over
 * the network's pipes creates the nodes and notes each one in a per-cell index. A breadth-first
 * search from each node uses that index to find its edges. A shortest-path search from each sink
 * then fills the nodes' distance and previous fields, and the paths are read from those. Ports
 * come last, looked up in the machines' components.
 */
#include "support/FluidReference.h"

#include "core/EntityManager.h"
#include "core/transport/FluidComponents.h"

#include <algorithm>
#include <deque>

namespace torvo::test {
namespace {

template <class T>
T* componentOf(uint32_t entity) {
  const Entity* owner = EntityManager::instance().get(entity);
  return owner != nullptr ? owner->find<T>() : nullptr;
}

// The index in the array is the port number; NoPort means that no port lies on this cell.
uint8_t portAt(const FluidPortArray& ports, const TileVector& position) {
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].position == position) return static_cast<uint8_t>(i);
  }
  return NoPort;
}

}  // namespace

FluidGraphCopy referenceFluidGraph(const TransportSystem& grid, const FluidTransportLogic& logic, const FluidNetwork& network) {
  FluidGraphCopy g;
  // Per grid cell: the node on it.
  std::vector<int32_t> nodeAt(grid.cells.size(), -1);
  auto addNode = [&](const TileVector& p, const TransportTile& cell) {
    // A cell can be reached from several pipes, so the first visit decides its number. That number
    // is the position in g.nodes, which edges, previous links and paths store.
    if (nodeAt[grid.indexOf(p)] >= 0) return;
    nodeAt[grid.indexOf(p)] = static_cast<int32_t>(g.nodes.size());
    FluidNode& node = g.nodes.emplace_back();
    node.type = cell.type;
    node.position = p;
    node.capacity = cell.data().speed;
  };
  for (const TileVector& p : network.pipes) {
    const TransportTile& cell = grid.get(p);
    if (!cell.isPipe()) continue;
    // Read before the neighbours are visited, because addNode(p) in the callback changes the
    // answer. A pipe that an earlier pipe already added looks only at fluid ports; one that
    // becomes a node during its own visit still looks at the rest of its neighbours.
    const bool wasNode = nodeAt[grid.indexOf(p)] >= 0;
    grid.forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      // Neighbours with the same tile id create no node, so the inside of a uniform run adds only
      // to an edge's length.
      if (n.id == cell.id) return;
      if (wasNode && !transport::isFluidPort(n.type)) return;
      addNode(p, cell);
      const FluidType fluid = logic.fluidTypeAt(q);
      // A neighbour that holds a different fluid still makes p a node, but gets none itself.
      if (fluid == FluidType::None || fluid == network.fluid) addNode(q, n);
    });
  }

  for (FluidNode& v : g.nodes) {
    std::vector<bool> visited(grid.cells.size(), false);
    visited[grid.indexOf(v.position)] = true;
    std::deque<std::pair<TileVector, uint32_t>> queue{{v.position, 0}};
    auto treat = [&](const TileVector& q, uint32_t length) {
      if (!grid.isValid(q) || visited[grid.indexOf(q)]) return;
      // Marked when first seen, not when taken from the queue, so a cell is queued at most once
      // and keeps its shortest length.
      visited[grid.indexOf(q)] = true;
      if (const int32_t found = nodeAt[grid.indexOf(q)]; found >= 0) {
        const FluidNode& t = g.nodes[static_cast<size_t>(found)];
        // An edge ends the search in this direction. If neither end is a simple pipe there is no
        // edge, and the search goes on through the cell when it is a pipe.
        if (transport::isPipeSimple(v.type) || transport::isPipeSimple(t.type)) {
          // The length field holds at most 0xFFFF: a longer run counts as that.
          v.edges.push_back({static_cast<uint16_t>(found), static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF))});
          return;
        }
      }
      if (grid.get(q).isPipe()) queue.push_back({q, length});
    };
    while (!queue.empty()) {
      const auto [p, length] = queue.front();
      queue.pop_front();
      const TransportTile& cell = grid.get(p);
      if (cell.isPipeBypass()) {
        const ConnectedPipeBypassResult partner = logic.getConnectedPipeBypass(cell.type, cell.direction, p);
        if (partner.tile.has_value()) treat(partner.position, length + 1);
      }
      grid.forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile&) { treat(q, length + 1); });
    }
  }

  for (size_t s = 0; s < g.nodes.size(); ++s) {
    if (g.nodes[s].type != TransportTileType::FluidSink) continue;
    // The nodes are shared by the searches of all sinks, so each search starts by clearing them.
    // The returned nodes keep the values of the last sink.
    for (FluidNode& node : g.nodes) {
      node.distance = FluidNode::Unreached;
      node.previous = FluidNode::NoNode;
    }
    g.nodes[s].distance = 0;
    std::vector<uint16_t> open(g.nodes.size());
    for (size_t i = 0; i < open.size(); ++i) open[i] = static_cast<uint16_t>(i);
    while (!open.empty()) {
      auto smallest = open.begin();
      for (auto it = open.begin(); it != open.end(); ++it) {
        if (g.nodes[*it].distance < g.nodes[*smallest].distance) smallest = it;
      }
      const uint16_t u = *smallest;
      open.erase(smallest);
      // Nodes out of the sink's reach are drained without relaxing, so no length is added to the
      // Unreached marker.
      if (g.nodes[u].distance == FluidNode::Unreached) continue;
      for (const FluidEdge& edge : g.nodes[u].edges) {
        const uint64_t through = uint64_t{g.nodes[u].distance} + edge.length;
        if (through < g.nodes[edge.node].distance) {
          g.nodes[edge.node].distance = static_cast<uint32_t>(through);
          g.nodes[edge.node].previous = u;
        }
      }
    }
    for (size_t c = 0; c < g.nodes.size(); ++c) {
      if (g.nodes[c].type != TransportTileType::FluidSource || g.nodes[c].distance == FluidNode::Unreached) continue;
      FluidPath& path = g.paths.emplace_back();
      path.source = grid.get(g.nodes[c].position).entity;
      path.sink = grid.get(g.nodes[s].position).entity;
      path.distance = g.nodes[c].distance;
      // The search started at the sink, so the previous links lead from the source to it: with
      // sink 0, pipe 2 and source 5, the path is 5, 2, 0. The node count bounds the walk.
      for (uint16_t at = static_cast<uint16_t>(c); at != FluidNode::NoNode && path.nodes.size() < g.nodes.size();
           at = g.nodes[at].previous) {
        path.nodes.push_back(at);
      }
    }
  }
  // Stable, so paths of equal distance stay in sink order, then source order.
  std::stable_sort(g.paths.begin(), g.paths.end(), [](const FluidPath& a, const FluidPath& b) { return a.distance < b.distance; });

  for (FluidNode& node : g.nodes) {
    const uint32_t machine = grid.get(node.position).entity;
    if (node.type == TransportTileType::FluidSink) {
      if (const auto* sink = componentOf<FluidSinkComponent>(machine)) node.port = portAt(sink->inputs, node.position);
    } else if (node.type == TransportTileType::FluidSource) {
      const auto* source = componentOf<FluidSourceComponent>(machine);
      // Only a source with capacity 0 gets a port number.
      if (source != nullptr && source->capacity == 0) node.port = portAt(source->outputs, node.position);
    }
  }
  return g;
}

}  // namespace torvo::test
