// The flow graph against a plain rendering of its rules (support/FluidReference.h): every node,
// edge and path must match.

#include "TransportFixture.h"
#include "support/FluidReference.h"

#include "core/EntityManager.h"
#include "core/transport/FluidComponents.h"
#include "system/transport/FluidTransportLogic.h"

#include <algorithm>
#include <functional>
#include <random>

namespace torvo::test {
namespace {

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
      const FluidGraphCopy want = referenceFluidGraph(*grid, *fluids, network);
      EXPECT_TRUE(expectSame(want, network));
      paths += want.paths.size();
    }
    return paths;
  }

  static bool expectSame(const FluidGraphCopy& want, const FluidNetwork& got) {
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

// A serpentine of plain pipe, rows of 382 cells joined end to end, runs 73,917 cells: the stretch
// between the machines near its start and those near its end is longer than an edge's length field
// holds (0xFFFF). Random machines and, for the first seed, rungs between two rows (loops, which the
// tree walk leaves to the general search) lie near both ends; a cell in the middle is taken out and
// put back.
TEST_F(FluidPathsTest, RunsLongerThanAnEdgeCanHoldMatchTheReference) {
  constexpr int32_t Size = 384;
  constexpr int32_t Rows = Size / 2;
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    SCOPED_TRACE(seed);
    TearDown();
    SetUp();
    fluids.reset();
    grid = std::make_shared<TransportSystem>(TileVector{Size, Size}, 1, 2, 3, 4);
    grid->initialize();
    fluids = std::make_unique<FluidTransportLogic>(grid);
    fluids->initialize();
    std::mt19937 rng(seed);
    // Rows on the even lines; each turns down into the next at its right end, then at its left.
    for (int32_t r = 0; r < Rows; ++r) {
      run({1, 2 * r}, Right, Size - 2, pipe);
      if (r + 1 < Rows) run({r % 2 == 0 ? Size - 1 : 0, 2 * r}, Down, 3, pipe);
    }
    machine(true, {{0, 0}}, FluidType::Water);
    machine(false, {{0, 2 * (Rows - 1)}}, FluidType::Water);
    // A port in the line between two rows joins both; a vertical pipe there makes a loop.
    for (const int32_t line : {1, 3, Size - 5, Size - 3}) {
      for (int k = 0; k < 3; ++k) {
        const TileVector at{2 + static_cast<int32_t>(rng() % (Size - 4)), line};
        if (!grid->get(at).isEmpty()) continue;
        if (seed % 2 == 1 && k == 0) {
          grid->set(at, pipe, Down);
        } else {
          machine(rng() % 2 == 0, {at}, rng() % 5 == 0 ? FluidType::Lava : FluidType::Water);
        }
      }
    }
    settle();
    expectAllMatch();
    // The run is really held at the field's limit somewhere.
    bool held = false;
    for (uint16_t i = 0; i < fluids->networkCount; ++i) {
      if (!fluids->network(i)->active) continue;
      for (const FluidNode& node : fluids->network(i)->nodes) {
        for (const FluidEdge& edge : node.edges) held = held || edge.length == 0xFFFF;
      }
    }
    EXPECT_TRUE(held);

    const TileVector middle{Size / 2, Size / 2};
    grid->set(middle, 0, 0);
    settle();
    expectAllMatch();
    grid->set(middle, pipe, Right);
    settle();
    expectAllMatch();
  }
}

// Shapes that drive the searches down their rare paths. Ladders: the edge search halves the label
// range of the entry running along a rail at every rung, 70 times, more than a range has bits, so
// the ranges are spread out again, and the ends of both ladders tie. A tree of plain pipe, 47,760 junctions of stubs along a
// serpentine with 50 machines at each end: the ends beyond each of its steps, listed for the tree
// walk, pass their limit, and the general search serves the nodes left.
TEST_F(FluidPathsTest, ShapesThatOutgrowTheSearchesLimitsMatchTheReference) {
  struct Layout {
    const char* what;
    TileVector size;
    std::function<void()> build;
  };
  const Layout layouts[] = {
      {"ladders of 70 rungs either side of a source", {290, 8},
       [this] {
         run({1, 1}, Right, 281, pipe);
         run({1, 3}, Right, 281, pipe);
         for (int32_t x = 2; x <= 280; x += 2) grid->set({x, 2}, pipe, Down);
         machine(true, {{141, 0}}, FluidType::Water);
         for (const TileVector at : {TileVector{0, 1}, TileVector{282, 1}, TileVector{0, 3}, TileVector{282, 3}}) {
           machine(false, {at}, FluidType::Water);
         }
       }},
      {"a tree too large to list", {400, 366},
       [this] {
         constexpr int32_t Width = 400, Rows = 120;
         for (int32_t r = 0; r < Rows; ++r) {
           const int32_t y = 2 + 3 * r;
           run({1, y}, Right, Width - 2, pipe);
           if (r + 1 < Rows) run({r % 2 == 0 ? Width - 1 : 0, y}, Down, 4, pipe);
           for (int32_t x = 2; x < Width - 2; ++x) grid->set({x, y + 1}, pipe, Down);
         }
         for (int32_t x = 2; x < 52; ++x) {
           grid->set({x, 1}, pipe, Down);
           machine(x % 2 == 0, {{x, 0}}, FluidType::Water);
           const int32_t last = 2 + 3 * (Rows - 1);
           machine(x % 2 == 1, {{Width - 1 - x, last + 2}}, FluidType::Water);
         }
       }},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    TearDown();
    SetUp();
    fluids.reset();
    grid = std::make_shared<TransportSystem>(layout.size, 1, 2, 3, 4);
    grid->initialize();
    fluids = std::make_unique<FluidTransportLogic>(grid);
    fluids->initialize();
    layout.build();
    settle();
    EXPECT_GT(expectAllMatch(), 0u);
  }
}

// A node with three ways in: a long run of pipe from a junction, a short way round through a pipe
// of another kind, and the source's port, which only leads back to it. The search from the sink
// walks the junction's long run first (its step to the right comes before its step down), and the
// node must still take its distance and predecessor from the short way.
TEST_F(FluidPathsTest, ANodeWithTwoWaysInTakesTheShorterThoughTheLongerIsWalkedFirst) {
  machine(false, {{2, 2}}, FluidType::Water);
  run({3, 2}, Right, 9, pipe);
  run({12, 2}, Down, 6, pipe);
  run({5, 7}, Right, 7, pipe);
  grid->set({4, 3}, pipe, Down);
  grid->set({4, 4}, pipe, Down);
  grid->set({4, 5}, largePipe, Down);
  grid->set({4, 6}, pipe, Down);
  grid->set({4, 7}, pipe, Down);
  machine(true, {{4, 8}}, FluidType::Water);
  settle();
  ASSERT_EQ(expectAllMatch(), 1u);
  const FluidNetwork& network = *fluids->network(grid->get({4, 7}).network);
  ASSERT_EQ(network.paths.size(), 1u);
  EXPECT_EQ(network.paths[0].distance, 8u);
}

// Small layouts where one rule decides: a port beside a junction of pipe kinds, ports touching
// without a pipe, a ring with two equal ways round, a bypass pair, a comb of pipe without loops
// (searched as a tree) with equal branches, a long serpentine, a source no sink reaches.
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
      {"comb of equal branches",
       [this] {
         // Branches at equal distances either side of the middle: every sink ties with its mirror.
         run({2, 5}, Right, 25, pipe);
         for (int32_t k = 0; k < 6; ++k) {
           const int32_t x = 4 + 4 * k;
           run({x, 6}, Down, 4, pipe);
           machine(k % 2 == 0, {{x, 10}}, FluidType::Water);
         }
         machine(true, {{27, 5}}, FluidType::Water);
       }},
      {"long serpentine with stubs",
       [this] {
         // Hundreds of cells end to end, junctions at short stubs, machines at both ends and in
         // the middle: distances far beyond the longest single run.
         for (int32_t y = 2; y <= 26; y += 4) {
           run({2, y}, Right, 27, pipe);
           if (y < 26) run({y % 8 == 2 ? 28 : 2, y + 1}, Down, 3, pipe);
           for (int32_t x = 5; x < 27; x += 6) grid->set({x, y + 1}, pipe, Down);
         }
         machine(true, {{8, 3}}, FluidType::Water);
         machine(false, {{14, 15}}, FluidType::Water);
         machine(true, {{20, 27}}, FluidType::Water);
         machine(false, {{26, 27}}, FluidType::Water);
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
