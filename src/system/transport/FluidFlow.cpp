// The flow graph of a fluid network (nodes where the pipe kind changes and the ports, edges through
// plain pipe, shortest paths from sources to sinks) and the once-a-second flow step.

#include "system/transport/FluidTransportLogic.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "profiler/Profiler.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <queue>

namespace torvo {

namespace {

template <class T>
T* componentOf(uint32_t entity) {
  const Entity* owner = EntityManager::instance().get(entity);
  return owner != nullptr ? owner->find<T>() : nullptr;
}

uint8_t portAt(const FluidPortArray& ports, const TileVector& position) {
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].position == position) return static_cast<uint8_t>(i);
  }
  return NoPort;
}

// The shared flow clock: every logic flows once in each period, on the same boundary. The first
// logic to find the period over starts the next one; the others still flow in the period they
// have not flowed in yet.
struct FlowClock {
  uint64_t end = 0;
  uint64_t epoch = 0;
  bool started = false;

  uint64_t current() {
    const uint64_t now = GetGameTicks();
    if (!started || now + FluidTransportLogic::FlowPeriod < end) {
      // First use, or the clock was set back (a save loaded): a period from now.
      started = true;
      end = now + FluidTransportLogic::FlowPeriod;
    } else if (now >= end) {
      end = now + FluidTransportLogic::FlowPeriod;
      ++epoch;
    }
    return epoch;
  }
};

FlowClock& flowClock() {
  static FlowClock clock;
  return clock;
}

}  // namespace

void FluidTransportLogic::calculateNetworkPaths(uint16_t index) {
  if (index >= networkCount) return;
  FluidNetwork& network = networks[index];
  network.nodes.clear();
  network.paths.clear();
  absl::flat_hash_map<TileVector, uint16_t, TileVectorHash> nodeAt;
  auto addNode = [&](const TileVector& p, const TransportTile& cell) {
    if (nodeAt.contains(p) || network.nodes.size() >= FluidNode::NoNode) return;
    nodeAt.emplace(p, static_cast<uint16_t>(network.nodes.size()));
    FluidNode& node = network.nodes.emplace_back();
    node.type = cell.type;
    node.position = p;
    node.capacity = cell.data().speed;
  };

  // 1. Nodes.
  for (const TileVector& p : network.pipes) {
    const TransportTile& cell = grid_->get(p);
    if (!cell.isPipe()) continue;
    // A pipe that an earlier pipe of another kind already made a node still brings in the ports it
    // touches, or a machine beside a junction would never take part.
    const bool alreadyNode = nodeAt.contains(p);
    grid_->forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      if (n.id == cell.id || (alreadyNode && !transport::isFluidPort(n.type))) return;
      addNode(p, cell);
      const FluidType fluid = fluidTypeAt(q);
      if (fluid == FluidType::None || fluid == network.fluid) addNode(q, n);
    });
  }

  // 2. Edges: a breadth-first search through plain pipe from every node.
  struct Step {
    TileVector position;
    uint16_t length;
  };
  std::deque<Step> queue;
  // Visited cells carry the number of the current search: no clearing between searches.
  visited_.resize(grid_->cells.size(), 0);
  auto visit = [&](const TileVector& q) {
    if (!grid_->isValid(q)) return false;
    uint32_t& mark = visited_[grid_->indexOf(q)];
    if (mark == search_) return false;
    mark = search_;
    return true;
  };
  for (size_t v = 0; v < network.nodes.size(); ++v) {
    if (++search_ == 0) {
      std::fill(visited_.begin(), visited_.end(), 0);
      search_ = 1;
    }
    queue.clear();
    queue.push_back({network.nodes[v].position, 0});
    visit(network.nodes[v].position);
    const bool fromPipe = transport::isPipeSimple(network.nodes[v].type);
    auto treat = [&](const TileVector& q, uint16_t length) {
      if (auto found = nodeAt.find(q); found != nodeAt.end()) {
        if (fromPipe || transport::isPipeSimple(network.nodes[found->second].type)) {
          network.nodes[v].edges.push_back({found->second, length});
          return;
        }
      }
      if (grid_->get(q).isPipe()) queue.push_back({q, length});
    };
    while (!queue.empty()) {
      const Step at = queue.front();
      queue.pop_front();
      const uint16_t next = static_cast<uint16_t>(std::min<uint32_t>(at.length + 1u, 0xFFFF));
      const TransportTile& cell = grid_->get(at.position);
      if (cell.isPipeBypass()) {
        const ConnectedPipeBypassResult partner = getConnectedPipeBypass(cell.type, cell.direction, at.position);
        if (partner.tile.has_value() && visit(partner.position)) treat(partner.position, next);
      }
      grid_->forEachFluidNeighbour(at.position, cell, cell.direction, [&](const TileVector& q, const TransportTile&) {
        if (visit(q)) treat(q, next);
      });
    }
  }

  // 3. Paths: shortest routes from every sink back to every source it reaches.
  std::vector<uint16_t> sinkNodes;
  std::vector<uint16_t> sourceNodes;
  for (size_t i = 0; i < network.nodes.size(); ++i) {
    if (network.nodes[i].type == TransportTileType::FluidSink) sinkNodes.push_back(static_cast<uint16_t>(i));
    if (network.nodes[i].type == TransportTileType::FluidSource) sourceNodes.push_back(static_cast<uint16_t>(i));
  }
  using Entry = std::pair<uint32_t, uint16_t>;  // distance, node: ties go to the lower node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  for (uint16_t s : sinkNodes) {
    for (FluidNode& node : network.nodes) {
      node.distance = FluidNode::Unreached;
      node.previous = FluidNode::NoNode;
    }
    network.nodes[s].distance = 0;
    open.push({0, s});
    while (!open.empty()) {
      const auto [distance, u] = open.top();
      open.pop();
      if (distance != network.nodes[u].distance) continue;
      for (const FluidEdge& edge : network.nodes[u].edges) {
        FluidNode& target = network.nodes[edge.node];
        const uint64_t through = uint64_t{distance} + edge.length;
        if (through < target.distance) {
          target.distance = static_cast<uint32_t>(through);
          target.previous = u;
          open.push({target.distance, edge.node});
        }
      }
    }
    for (uint16_t c : sourceNodes) {
      // A source the search did not reach has no route to this sink.
      if (network.nodes[c].distance == FluidNode::Unreached) continue;
      FluidPath path;
      path.source = grid_->get(network.nodes[c].position).entity;
      path.sink = grid_->get(network.nodes[s].position).entity;
      path.distance = network.nodes[c].distance;
      for (uint16_t at = c; at != FluidNode::NoNode; at = network.nodes[at].previous) {
        if (path.nodes.size() >= network.nodes.size()) {
          LOG_WARN << "Encountered loop while calculating fluid network node path";
          break;
        }
        path.nodes.push_back(at);
      }
      network.paths.push_back(std::move(path));
    }
  }

  // 4. Nearest first.
  std::stable_sort(network.paths.begin(), network.paths.end(),
                   [](const FluidPath& a, const FluidPath& b) { return a.distance < b.distance; });

  // 5. Ports.
  for (FluidNode& node : network.nodes) {
    const uint32_t machine = grid_->get(node.position).entity;
    if (node.type == TransportTileType::FluidSink) {
      if (const auto* sink = componentOf<FluidSinkComponent>(machine)) node.port = portAt(sink->inputs, node.position);
    } else if (node.type == TransportTileType::FluidSource) {
      const auto* source = componentOf<FluidSourceComponent>(machine);
      if (source != nullptr && source->capacity == 0) node.port = portAt(source->outputs, node.position);
    }
  }
}

// ---- the flow step -----------------------------------------------------------------------------

void FluidTransportLogic::updateFixed(const FrameTime&) {
  guarded("Fluid transport step", [&] {
    const uint64_t epoch = flowClock().current();
    // A logic's first call only joins the clock: it first flows at the next boundary.
    if (flowedEpoch_ == NotStarted) flowedEpoch_ = epoch;
    if (flowedEpoch_ == epoch) return;
    flowedEpoch_ = epoch;
    profiler::Zone zone("Fluid Fixed Update");
    flow();
    transfer();
  });
}

void FluidTransportLogic::flow() {
  for (uint32_t i = 0; i < networkCount; ++i) {
    if (networks[i].active) flowNetwork(networks[i]);
  }
}

void FluidTransportLogic::flowNetwork(FluidNetwork& network) {
  for (FluidNode& node : network.nodes) {
    const uint32_t machine = grid_->get(node.position).entity;
    node.amount = 0;
    if (node.type == TransportTileType::FluidSource) {
      const auto* source = componentOf<FluidSourceComponent>(machine);
      if (source == nullptr) continue;
      if (node.port < FluidPorts) {
        node.capacity = source->outputs[node.port].capacity;
        node.amount = source->outputs[node.port].quantity;
      } else {
        node.capacity = source->capacity;
        node.amount = source->quantity;
      }
    } else if (node.type == TransportTileType::FluidSink) {
      const auto* sink = componentOf<FluidSinkComponent>(machine);
      // An input that matched no port takes nothing.
      if (sink == nullptr || node.port >= FluidPorts) continue;
      const FluidIO& input = sink->inputs[node.port];
      node.capacity = input.capacity;
      node.amount = input.capacity > input.quantity ? static_cast<uint16_t>(input.capacity - input.quantity) : 0;
    } else {
      node.amount = node.capacity;
    }
  }
  for (const FluidPath& path : network.paths) {
    uint16_t carried = 0xFFFF;
    for (uint16_t index : path.nodes) {
      if (index >= network.nodes.size()) {
        carried = 0;
        break;
      }
      carried = std::min(carried, network.nodes[index].amount);
      if (carried == 0) break;
    }
    if (carried == 0 || path.nodes.empty()) continue;
    for (uint16_t index : path.nodes) network.nodes[index].amount = static_cast<uint16_t>(network.nodes[index].amount - carried);
  }
  for (const FluidNode& node : network.nodes) {
    const uint32_t machine = grid_->get(node.position).entity;
    if (node.type == TransportTileType::FluidSource) {
      auto* source = componentOf<FluidSourceComponent>(machine);
      if (source == nullptr) continue;
      if (node.port < FluidPorts) {
        FluidIO& output = source->outputs[node.port];
        output.demand = static_cast<uint16_t>(output.quantity - node.amount);
        source->setQuantity(node.port, node.amount);
      } else {
        source->demand = static_cast<uint16_t>(source->quantity - node.amount);
        source->setQuantity(node.amount);
      }
    } else if (node.type == TransportTileType::FluidSink && node.port < FluidPorts) {
      auto* sink = componentOf<FluidSinkComponent>(machine);
      if (sink == nullptr) continue;
      FluidIO& input = sink->inputs[node.port];
      const uint16_t room = input.capacity > input.quantity ? static_cast<uint16_t>(input.capacity - input.quantity) : 0;
      input.demand = static_cast<uint16_t>(room - node.amount);
      sink->setQuantity(node.port, static_cast<uint16_t>(input.capacity - node.amount));
    }
  }
}

void FluidTransportLogic::transfer() {
  for (uint32_t machine : transferring) {
    const Entity* owner = EntityManager::instance().get(machine);
    auto* sink = owner != nullptr ? owner->find<FluidSinkComponent>() : nullptr;
    auto* source = owner != nullptr ? owner->find<FluidSourceComponent>() : nullptr;
    if (sink == nullptr || source == nullptr) continue;
    uint16_t tank = source->quantity;
    for (FluidIO& input : sink->inputs) {
      if (input.quantity == 0) continue;
      const uint16_t room = source->capacity > tank ? static_cast<uint16_t>(source->capacity - tank) : 0;
      const uint16_t given = std::min(input.quantity, room);
      input.quantity = static_cast<uint16_t>(input.quantity - given);
      tank = static_cast<uint16_t>(tank + given);
    }
    if (tank != source->quantity) source->setQuantity(tank);
  }
}

}  // namespace torvo
