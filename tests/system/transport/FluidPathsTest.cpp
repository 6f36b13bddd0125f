// The flow graph against a plain rendering of its rules: nodes by walking the pipes, edges by a
// breadth-first search from every node, and per sink a shortest-path search that takes the entry
// of smallest distance from a list in node order (the earliest on ties) and relaxes its edges.
// The engine computes the same graph another way; every node, edge and path must match.

#include "TransportFixture.h"

#include "core/EntityManager.h"
#include "core/transport/FluidComponents.h"
#include "system/transport/FluidTransportLogic.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <random>

namespace torvo::test {
namespace {

struct Graph {
  std::vector<FluidNode> nodes;
  std::vector<FluidPath> paths;
};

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

Graph reference(const TransportSystem& grid, const FluidTransportLogic& logic, const FluidNetwork& network) {
  Graph g;
  // Per grid cell: the node on it.
  std::vector<int32_t> nodeAt(grid.cells.size(), -1);
  auto addNode = [&](const TileVector& p, const TransportTile& cell) {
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
    const bool wasNode = nodeAt[grid.indexOf(p)] >= 0;
    grid.forEachFluidNeighbour(p, cell, cell.direction, [&](const TileVector& q, const TransportTile& n) {
      if (n.id == cell.id) return;
      if (wasNode && !transport::isFluidPort(n.type)) return;
      addNode(p, cell);
      const FluidType fluid = logic.fluidTypeAt(q);
      if (fluid == FluidType::None || fluid == network.fluid) addNode(q, n);
    });
  }

  for (FluidNode& v : g.nodes) {
    std::vector<bool> visited(grid.cells.size(), false);
    visited[grid.indexOf(v.position)] = true;
    std::deque<std::pair<TileVector, uint32_t>> queue{{v.position, 0}};
    auto treat = [&](const TileVector& q, uint32_t length) {
      if (!grid.isValid(q) || visited[grid.indexOf(q)]) return;
      visited[grid.indexOf(q)] = true;
      if (const int32_t found = nodeAt[grid.indexOf(q)]; found >= 0) {
        const FluidNode& t = g.nodes[static_cast<size_t>(found)];
        if (transport::isPipeSimple(v.type) || transport::isPipeSimple(t.type)) {
          v.edges.push_back({static_cast<uint16_t>(found), static_cast<uint16_t>(length)});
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
      for (uint16_t at = static_cast<uint16_t>(c); at != FluidNode::NoNode && path.nodes.size() < g.nodes.size();
           at = g.nodes[at].previous) {
        path.nodes.push_back(at);
      }
    }
  }
  std::stable_sort(g.paths.begin(), g.paths.end(), [](const FluidPath& a, const FluidPath& b) { return a.distance < b.distance; });

  for (FluidNode& node : g.nodes) {
    const uint32_t machine = grid.get(node.position).entity;
    if (node.type == TransportTileType::FluidSink) {
      if (const auto* sink = componentOf<FluidSinkComponent>(machine)) node.port = portAt(sink->inputs, node.position);
    } else if (node.type == TransportTileType::FluidSource) {
      const auto* source = componentOf<FluidSourceComponent>(machine);
      if (source != nullptr && source->capacity == 0) node.port = portAt(source->outputs, node.position);
    }
  }
  return g;
}

class FluidPathsTest : public TransportTest {
protected:
  void SetUp() override {
    TransportTest::SetUp();
    fluids = std::make_unique<FluidTransportLogic>(grid);
    fluids->initialize();
  }
  void TearDown() override {
    fluids.reset();
    TransportTest::TearDown();
  }

  // A machine with ports at `cells`; a source when `source`.
  void machine(bool source, const std::vector<TileVector>& cells, FluidType fluid, uint16_t tank = 0) {
    Entity& owner = plain();
    FluidPortArray ports{};
    for (size_t i = 0; i < cells.size() && i < ports.size(); ++i) {
      ports[i] = FluidIO(fluid, static_cast<TileDirection>(i % 4), 100);
      ports[i].position = cells[i];
    }
    if (source) {
      auto component = std::make_unique<FluidSourceComponent>();
      component->outputs = ports;
      component->count = static_cast<uint8_t>(cells.size());
      component->capacity = tank;
      owner.set(std::move(component));
      fluids->addSource(owner.id);
    } else {
      auto component = std::make_unique<FluidSinkComponent>();
      component->inputs = ports;
      component->count = static_cast<uint8_t>(cells.size());
      owner.set(std::move(component));
      fluids->addSink(owner.id);
    }
  }
  void settle() {
    fluids->evaulatePipeChanges();
    grid->cleanup();
  }

  // Every active network against the reference; the number of paths compared.
  size_t expectAllMatch() {
    size_t paths = 0;
    for (uint16_t i = 0; i < fluids->networkCount; ++i) {
      const FluidNetwork& network = *fluids->network(i);
      if (!network.active) continue;
      SCOPED_TRACE(i);
      const Graph want = reference(*grid, *fluids, network);
      EXPECT_TRUE(expectSame(want, network));
      paths += want.paths.size();
    }
    return paths;
  }

  static bool expectSame(const Graph& want, const FluidNetwork& got) {
    if (want.nodes.size() != got.nodes.size() || want.paths.size() != got.paths.size()) {
      ADD_FAILURE() << "nodes " << got.nodes.size() << " (want " << want.nodes.size() << "), paths " << got.paths.size()
                    << " (want " << want.paths.size() << ")";
      return false;
    }
    for (size_t i = 0; i < want.nodes.size(); ++i) {
      const FluidNode& a = want.nodes[i];
      const FluidNode& b = got.nodes[i];
      bool same = a.type == b.type && a.position == b.position && a.capacity == b.capacity && a.port == b.port &&
                  a.edges.size() == b.edges.size();
      for (size_t e = 0; same && e < a.edges.size(); ++e) {
        same = a.edges[e].node == b.edges[e].node && a.edges[e].length == b.edges[e].length;
      }
      if (!same) {
        ADD_FAILURE() << "node " << i << " at (" << a.position.x << ", " << a.position.y << ") differs";
        return false;
      }
    }
    for (size_t i = 0; i < want.paths.size(); ++i) {
      const FluidPath& a = want.paths[i];
      const FluidPath& b = got.paths[i];
      if (a.source != b.source || a.sink != b.sink || a.distance != b.distance || a.nodes != b.nodes) {
        ADD_FAILURE() << "path " << i << " differs: distance " << b.distance << " (want " << a.distance << ")";
        return false;
      }
    }
    return true;
  }

  std::unique_ptr<FluidTransportLogic> fluids;
};

// Dense fields of mixed pipes in every direction, with bypass pipes, machines of one or two ports
// (some of another fluid, some with a tank), then pipes removed and put back: cycles and equal
// distances everywhere, so the tie rule decides most paths.
TEST_F(FluidPathsTest, RandomNetworksMatchTheReferencePathForPath) {
  size_t compared = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    std::mt19937 rng(seed);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto cell = [&] { return TileVector{static_cast<int32_t>(1 + rng() % 30), static_cast<int32_t>(1 + rng() % 30)}; };
    const int machines = 12 + static_cast<int>(rng() % 24);
    for (int m = 0; m < machines; ++m) {
      std::vector<TileVector> cells{cell()};
      if (chance(40)) cells.push_back(transport::step(cells[0], static_cast<uint8_t>(rng() % 4)));
      if (std::any_of(cells.begin(), cells.end(), [&](const TileVector& p) { return !grid->isValid(p) || !grid->get(p).isEmpty(); })) {
        continue;
      }
      machine(m % 2 == 0, cells, chance(85) ? FluidType::Water : FluidType::Lava, chance(20) ? 30 : 0);
    }
    const int density = 45 + static_cast<int>(rng() % 40);
    std::vector<TileVector> placed;
    for (int32_t y = 1; y < 31; ++y) {
      for (int32_t x = 1; x < 31; ++x) {
        if (!grid->get({x, y}).isEmpty() || !chance(density)) continue;
        const int kind = static_cast<int>(rng() % 100);
        grid->set({x, y}, kind < 60 ? pipe : kind < 85 ? largePipe : pipeBypass, static_cast<uint8_t>(rng() % 4));
        placed.push_back({x, y});
      }
    }
    settle();
    compared += expectAllMatch();
    for (int edit = 0; edit < 3 && !placed.empty(); ++edit) {
      const TileVector p = placed[rng() % placed.size()];
      const TransportTile old = grid->get(p);
      grid->set(p, 0, 0);
      settle();
      compared += expectAllMatch();
      grid->set(p, old.id, old.direction);
      settle();
      compared += expectAllMatch();
    }
  }
  EXPECT_GT(compared, 3000u);
}

// Small layouts where one rule decides: a port beside a junction of pipe kinds, ports touching
// without a pipe, a ring with two equal ways round, a bypass pair, a source no sink reaches.
TEST_F(FluidPathsTest, LayoutsOfSingleRulesMatchTheReference) {
  struct Layout {
    const char* what;
    std::function<void()> build;
  };
  const Layout layouts[] = {
      {"sink beside a junction",
       [this] {
         machine(true, {{2, 5}}, FluidType::Water);
         run({3, 5}, Right, 2, pipe);
         run({5, 5}, Right, 3, largePipe);
         machine(false, {{5, 6}}, FluidType::Water);
         machine(false, {{8, 5}}, FluidType::Water);
       }},
      {"ports side by side",
       [this] {
         machine(true, {{2, 5}}, FluidType::Water);
         machine(false, {{3, 5}}, FluidType::Water);
       }},
      {"ring",
       [this] {
         machine(true, {{4, 3}}, FluidType::Water);
         run({4, 4}, Right, 5, largePipe);
         run({4, 8}, Right, 5, largePipe);
         run({4, 5}, Down, 3, pipe);
         run({8, 5}, Down, 3, pipe);
         machine(false, {{6, 9}}, FluidType::Water);
         machine(false, {{8, 3}}, FluidType::Water);
       }},
      {"bypass pair",
       [this] {
         machine(true, {{2, 5}}, FluidType::Water);
         run({3, 5}, Right, 1, pipe);
         grid->set({4, 5}, pipeBypass, Right);
         grid->set({8, 5}, pipeBypass, Left);
         run({9, 5}, Right, 2, pipe);
         machine(false, {{11, 5}}, FluidType::Water);
       }},
      {"a source the sinks do not reach",
       [this] {
         machine(false, {{2, 5}}, FluidType::Water);
         run({3, 5}, Right, 3, pipe);
         machine(true, {{6, 5}}, FluidType::Water);
         machine(true, {{4, 4}}, FluidType::Lava);
       }},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    TearDown();
    SetUp();
    layout.build();
    settle();
    expectAllMatch();
  }
}

}  // namespace
}  // namespace torvo::test
