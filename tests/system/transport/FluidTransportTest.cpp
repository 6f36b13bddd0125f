/*
 * Drives FluidTransportLogic from placing pipes and ports, through building networks and moving
 * fluid, to saving and loading. The fixture gives machines their fluid components and registers
 * them by id; settle() then turns placed tiles into networks, and updateFixed() moves fluid when
 * the game clock has crossed a flow period. Tests therefore place, settle, and only then read
 * networks or run the flow. The expected amounts rest on one rate: a line of plain pipe passes 20
 * units per period, shared by the sinks behind it.
 */
#include "TransportFixture.h"

#include "base/stream/DataStream.h"
#include "base/time/Time.h"
#include "core/transport/FluidComponents.h"
#include "support/CaptureLog.h"
#include "system/transport/FluidTransportLogic.h"

#include <algorithm>

namespace torvo::test {
namespace {

// The same step goes into every updateFixed() call. It does not set the pace of the flow: the
// tests move fluid by advancing the game clock between calls.
constexpr FrameTime Step{16000};

class FluidTest : public TransportTest {
protected:
  // The game clock is global, so it is put back to 0 before the logic is built; otherwise a test
  // would start at the tick where the previous one stopped.
  void SetUp() override {
    TransportTest::SetUp();
    SetGameTicks(0);
    fluids = std::make_unique<FluidTransportLogic>(grid);
    fluids->initialize();
  }
  // Reverse order of SetUp: the logic works on the fixture's grid and entities, so it goes before
  // the base class takes those down.
  void TearDown() override {
    fluids.reset();
    TransportTest::TearDown();
  }

  // Builds a port by value; nothing is registered until the port is handed to source() or sink().
  // The direction is the port's own, so a port at the right end of a line is given Left.
  static FluidIO port(TileVector at, uint8_t direction, FluidType fluid, uint16_t capacity, uint16_t quantity = 0) {
    FluidIO io(fluid, static_cast<TileDirection>(direction), capacity);
    io.position = at;
    io.quantity = quantity;
    return io;
  }
  // The ports go into a fixed array, so outputs must not outnumber its slots, and count tells how
  // many are in use. With a tank capacity of 0 the port's own quantity is what flows; with a tank,
  // fluid is drawn from the component's quantity instead. The component is attached before
  // addSource(), which receives only the entity's id.
  Entity& source(std::vector<FluidIO> outputs, uint16_t tank = 0, uint16_t tankQuantity = 0) {
    Entity& machine = plain();
    auto component = std::make_unique<FluidSourceComponent>();
    for (size_t i = 0; i < outputs.size(); ++i) component->outputs[i] = outputs[i];
    component->count = static_cast<uint8_t>(outputs.size());
    component->capacity = tank;
    component->quantity = tankQuantity;
    machine.set(std::move(component));
    fluids->addSource(machine.id);
    return machine;
  }
  // With transfer set, the sink is also listed in the logic's transferring list, and what its
  // input receives moves on into the tank of a FluidSourceComponent on the same entity. That
  // component is not added here; the test has to supply it.
  Entity& sink(std::vector<FluidIO> inputs, bool transfer = false) {
    Entity& machine = plain();
    auto component = std::make_unique<FluidSinkComponent>();
    for (size_t i = 0; i < inputs.size(); ++i) component->inputs[i] = inputs[i];
    component->count = static_cast<uint8_t>(inputs.size());
    component->transferToSource = transfer;
    machine.set(std::move(component));
    fluids->addSink(machine.id);
    return machine;
  }
  // Settles on every call, so the order of calls in a test decides which network is built first
  // and gets the lower index. An id of 0 stands for plain pipe.
  void pipes(TileVector from, uint8_t direction, int32_t length, uint8_t id = 0) {
    run(from, direction, length, id == 0 ? pipe : id);
    settle();
  }
  // source() and sink() do not settle, so a test that adds a port after its last pipe must call
  // this before it looks at networks or runs the flow.
  void settle() {
    fluids->evaulatePipeChanges();
    grid->cleanup();
  }
  // Runs the flow step over `seconds` boundaries of the game clock.
  void flowSeconds(int seconds) {
    // This call at the present tick moves nothing yet; only the loop's calls each cross a
    // boundary. Thus flowSeconds(2) lets 40 units through plain pipe, not 60.
    fluids->updateFixed(Step);
    for (int i = 0; i < seconds; ++i) {
      SetGameTicks(GetGameTicks() + FluidTransportLogic::FlowPeriod);
      fluids->updateFixed(Step);
    }
  }
  uint16_t networkAt(TileVector p) const { return grid->get(p).network; }

  std::unique_ptr<FluidTransportLogic> fluids;
};

TEST_F(FluidTest, APipeGetsANetworkOnceAPortTouchesIt) {
  pipes({3, 5}, Right, 1);
  EXPECT_EQ(networkAt({3, 5}), TransportTile::NoNetwork);
  source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  // The pipe was already settled without a network, so this pass must pick up an old tile because
  // of the new port beside it.
  settle();
  ASSERT_NE(networkAt({3, 5}), TransportTile::NoNetwork);
  EXPECT_EQ(networkAt({2, 5}), networkAt({3, 5}));
  EXPECT_EQ(fluids->network(networkAt({3, 5}))->fluid, FluidType::Water);
  EXPECT_EQ(grid->get({2, 5}).type, TransportTileType::FluidSource);
}

TEST_F(FluidTest, APipeJoiningTwoNetworksKeepsTheLowerIndexAndFreesTheOther) {
  // Cells 2 to 4 settle as the first network and 6 to 8 as the second, leaving only cell 5 empty
  // between them.
  source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  pipes({3, 5}, Right, 2);
  source({port({8, 5}, Left, FluidType::Water, 100, 100)});
  pipes({6, 5}, Right, 2);
  const uint16_t left = networkAt({3, 5});
  const uint16_t right = networkAt({7, 5});
  ASSERT_LT(left, right);
  // Touches both networks at once. The merge has to renumber the right-hand cells and its port,
  // which is why the loop below covers the ports at 2 and 8 too.
  pipes({5, 5}, Right, 1);
  for (int32_t x = 2; x <= 8; ++x) EXPECT_EQ(networkAt({x, 5}), left) << x;
  EXPECT_FALSE(fluids->network(right)->active);
  EXPECT_EQ(fluids->freeIndices, std::deque<uint16_t>{right});
  // The freed index is the next one handed out.
  source({port({2, 9}, Right, FluidType::Water, 100, 100)});
  pipes({3, 9}, Right, 1);
  EXPECT_EQ(networkAt({3, 9}), right);
}

TEST_F(FluidTest, RemovingAMiddlePipeRebuildsOnlyThePartWithASource) {
  source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  pipes({3, 5}, Right, 6);
  const uint16_t before = networkAt({5, 5});
  // Splits the run into cells 3 and 4, still fed by the port at 2, and cells 6 to 8, which no port
  // touches and which must drop out of any network.
  grid->set({5, 5}, 0, 0);
  settle();
  // The old index may be used again for one of the two parts, so only the combination is ruled
  // out: still active with both sides in it.
  EXPECT_FALSE(fluids->network(before)->active && networkAt({3, 5}) == before && networkAt({7, 5}) == before);
  EXPECT_NE(networkAt({3, 5}), TransportTile::NoNetwork);
  EXPECT_EQ(networkAt({2, 5}), networkAt({3, 5}));
  EXPECT_EQ(networkAt({6, 5}), TransportTile::NoNetwork);
  EXPECT_EQ(networkAt({8, 5}), TransportTile::NoNetwork);
}

TEST_F(FluidTest, PipeBypassesLinkUpToSixCellsApart) {
  struct Case {
    int32_t gap;  // cells between the ends
    bool linked;
  };
  for (const Case c : {Case{0, true}, Case{3, true}, Case{5, true}, Case{6, false}}) {
    SCOPED_TRACE(c.gap);
    // Each gap gets its own row (2, 11, 17 and 20), so the ends of one pair cannot link with those
    // of another.
    const int32_t y = 2 + 3 * c.gap;
    grid->set({4, y}, pipeBypass, Right);
    // The ends face each other at x = 4 and x = 5 + gap. A gap of 5 puts them at 4 and 10, six
    // cells apart and still linked; a gap of 6 is one too many.
    grid->set({5 + c.gap, y}, pipeBypass, Left);
    settle();
    const ConnectedPipeBypassResult partner = fluids->getConnectedPipeBypass(TransportTileType::PipeBypass, Right, {4, y});
    EXPECT_EQ(partner.tile.has_value(), c.linked);
    if (!c.linked) continue;
    EXPECT_EQ(partner.reach, c.gap);
    const TransportTile& exit = grid->get({5 + c.gap, y});
    const TransportTile& entry = grid->get({4, y});
    // Exactly one end of a linked pair carries the overflow mark, whichever it is, while both
    // store the same reach.
    EXPECT_EQ(exit.hasOverflow() != entry.hasOverflow(), true);
    EXPECT_EQ(exit.reach(), c.gap);
    EXPECT_EQ(entry.reach(), c.gap);
  }
}

TEST_F(FluidTest, PlacementRefusesToJoinTwoFluids) {
  source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  pipes({3, 5}, Right, 2);
  source({port({8, 5}, Left, FluidType::Lava, 100, 100)});
  pipes({6, 5}, Right, 2);
  // Cell 5 lies between water on its left and lava on its right, so no fluid makes it placeable.
  // The cell below, laid to the right, touches neither line; the one above cell 3, laid upward,
  // meets only the water line and so takes water but not lava.
  EXPECT_FALSE(fluids->canPlaceTile({5, 5}, Right, FluidType::None));
  EXPECT_FALSE(fluids->canPlaceTile({5, 5}, Right, FluidType::Water));
  EXPECT_TRUE(fluids->canPlaceTile({5, 6}, Right, FluidType::None));
  EXPECT_TRUE(fluids->canPlaceTile({3, 4}, Up, FluidType::Water));
  EXPECT_FALSE(fluids->canPlaceTile({3, 4}, Up, FluidType::Lava));
}

TEST_F(FluidTest, SinksAreListedPerRegistration) {
  Entity& tank = sink({port({9, 9}, Up, FluidType::Water, 50)}, true);
  // A second registration of the same id is kept as a second entry in both lists, and removeSink()
  // takes out one entry from each. The port's tile is cleared by that first removal, though one
  // entry is left.
  fluids->addSink(tank.id);
  EXPECT_EQ(fluids->sinks, (std::vector<uint32_t>{tank.id, tank.id}));
  EXPECT_EQ(fluids->transferring.size(), 2u);
  fluids->removeSink(tank.id);
  EXPECT_EQ(fluids->sinks, std::vector<uint32_t>{tank.id});
  EXPECT_EQ(fluids->transferring.size(), 1u);
  EXPECT_TRUE(grid->get({9, 9}).isEmpty());
}

TEST_F(FluidTest, ASourceFeedsASinkAtThePipesSpeed) {
  Entity& pump = source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  pipes({3, 5}, Right, 5);
  Entity& tank = sink({port({8, 5}, Left, FluidType::Water, 50)});
  settle();
  auto& out = pump.get<FluidSourceComponent>().outputs[0];
  auto& in = tank.get<FluidSinkComponent>().inputs[0];
  struct Expected {
    uint16_t sourceQuantity, sinkQuantity, sourceDemand, sinkDemand;
  };
  // The sink holds 50, so the third period moves only the 10 it has room for and the fourth
  // nothing. Demand reports what moved in the latest period, not a running total, and falls back
  // to 0 once the sink is full.
  const Expected seconds[] = {{80, 20, 20, 20}, {60, 40, 20, 20}, {50, 50, 10, 10}, {50, 50, 0, 0}};
  fluids->updateFixed(Step);
  for (const Expected& e : seconds) {
    // Stops one tick short of the boundary and updates there, so an early flow would show up as
    // too much fluid in the checks after the boundary.
    SetGameTicks(GetGameTicks() + 999);
    fluids->updateFixed(Step);  // not yet
    SetGameTicks(GetGameTicks() + 1);
    fluids->updateFixed(Step);
    EXPECT_EQ(out.quantity, e.sourceQuantity);
    EXPECT_EQ(in.quantity, e.sinkQuantity);
    EXPECT_EQ(out.demand, e.sourceDemand);
    EXPECT_EQ(in.demand, e.sinkDemand);
  }
}

TEST_F(FluidTest, TheNearerSinkIsServedFirst) {
  source({port({2, 5}, Right, FluidType::Water, 500, 500)});
  pipes({3, 5}, Right, 8);
  Entity& near = sink({port({4, 6}, Up, FluidType::Water, 25)});
  Entity& far = sink({port({9, 6}, Up, FluidType::Water, 25)});
  settle();
  // The two periods bring 40 units through the shared pipe: 20 to the near sink, then its last 5,
  // and the 15 left over go on to the far one.
  flowSeconds(2);
  EXPECT_EQ(near.get<FluidSinkComponent>().inputs[0].quantity, 25);
  EXPECT_EQ(far.get<FluidSinkComponent>().inputs[0].quantity, 15);
}

TEST_F(FluidTest, ASinkBesideAJunctionOfPipeKindsTakesItsShare) {
  // The first large pipe is a node already as the neighbour of the last small one; the sink below
  // it must still join the flow graph, and being the nearer it is served first.
  source({port({2, 5}, Right, FluidType::Water, 500, 500)});
  pipes({3, 5}, Right, 2);
  pipes({5, 5}, Right, 3, largePipe);
  Entity& junction = sink({port({5, 6}, Up, FluidType::Water, 30)});
  Entity& end = sink({port({8, 5}, Left, FluidType::Water, 50)});
  settle();
  const FluidNetwork* network = fluids->network(networkAt({5, 5}));
  ASSERT_NE(network, nullptr);
  EXPECT_TRUE(std::any_of(network->nodes.begin(), network->nodes.end(),
                          [](const FluidNode& node) { return node.position == TileVector{5, 6}; }));
  struct Expected {
    uint16_t junction, end;
  };
  // The two small pipes ahead of the large ones hold the total to 20 a period: 20, 40, then 60
  // units over both sinks. The end sink gets only what the junction leaves, 10 in the second
  // period and the full 20 in the third.
  const Expected seconds[] = {{20, 0}, {30, 10}, {30, 30}};
  fluids->updateFixed(Step);
  for (const Expected& e : seconds) {
    SetGameTicks(GetGameTicks() + FluidTransportLogic::FlowPeriod);
    fluids->updateFixed(Step);
    EXPECT_EQ(junction.get<FluidSinkComponent>().inputs[0].quantity, e.junction);
    EXPECT_EQ(end.get<FluidSinkComponent>().inputs[0].quantity, e.end);
  }
}

TEST_F(FluidTest, PortsSideBySideWithoutAPipeMoveNothing) {
  Entity& pump = source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  Entity& tank = sink({port({3, 5}, Left, FluidType::Water, 50)});
  settle();
  // Two periods would carry 40 units through a plain pipe, so unchanged amounts show that touching
  // ports alone form no route for flow.
  flowSeconds(2);
  EXPECT_EQ(pump.get<FluidSourceComponent>().outputs[0].quantity, 100);
  EXPECT_EQ(tank.get<FluidSinkComponent>().inputs[0].quantity, 0);
}

TEST_F(FluidTest, ATankSendsFromItselfAndATransferringSinkFillsItsTank) {
  Entity& pump = source({port({2, 5}, Right, FluidType::Water, 100, 100)}, 40, 40);
  pipes({3, 5}, Right, 3);
  Entity& boiler = sink({port({6, 5}, Left, FluidType::Water, 50)}, true);
  // The boiler's tank is attached after the sink was registered, and is never passed to
  // addSource(); the transfer needs only the component to be on the entity when fluid arrives.
  auto tank = std::make_unique<FluidSourceComponent>();
  tank->capacity = 15;
  boiler.set(std::move(tank));
  settle();
  flowSeconds(1);
  // One period takes 20 from the pump's tank and leaves its port at 100. At the boiler 15 of them
  // fill the tank to its capacity and the other 5 stay in the input.
  EXPECT_EQ(pump.get<FluidSourceComponent>().quantity, 20);
  EXPECT_EQ(pump.get<FluidSourceComponent>().outputs[0].quantity, 100);
  EXPECT_EQ(boiler.get<FluidSourceComponent>().quantity, 15);
  EXPECT_EQ(boiler.get<FluidSinkComponent>().inputs[0].quantity, 5);
}

TEST_F(FluidTest, EveryLogicFlowsOnTheSameSecond) {
  // A source, two pipes and a sink on a logic of its own; the sink it feeds.
  auto line = [&](FluidTransportLogic& logic, TransportSystem& cells) -> FluidSinkComponent& {
    Entity& pump = plain();
    // Neither component sets count here, so the line relies on the default covering the first
    // port.
    pump.set(std::make_unique<FluidSourceComponent>()).outputs[0] = port({2, 5}, Right, FluidType::Water, 100, 100);
    logic.addSource(pump.id);
    for (int32_t x = 3; x < 5; ++x) cells.set({x, 5}, pipe, Right);
    Entity& tank = plain();
    auto& input = tank.set(std::make_unique<FluidSinkComponent>());
    input.inputs[0] = port({5, 5}, Left, FluidType::Water, 50);
    logic.addSink(tank.id);
    logic.evaulatePipeChanges();
    return input;
  };
  std::vector<std::shared_ptr<TransportSystem>> grids;
  std::vector<std::unique_ptr<FluidTransportLogic>> logics;
  std::vector<FluidSinkComponent*> tanks;
  for (int i = 0; i < 3; ++i) {
    grids.push_back(std::make_shared<TransportSystem>(TileVector{16, 16}, 1, 2, 3, 4));
    grids.back()->initialize();
    logics.push_back(std::make_unique<FluidTransportLogic>(grids.back()));
    logics.back()->initialize();
    tanks.push_back(&line(*logics.back(), *grids.back()));
  }
  // All logics start from the same tick and are then updated in turn after each advance. A timer
  // shared between them would let the first use up the period and leave the other tanks behind.
  for (auto& logic : logics) logic->updateFixed(Step);
  for (int second = 1; second <= 2; ++second) {
    SetGameTicks(GetGameTicks() + 1000);
    for (auto& logic : logics) logic->updateFixed(Step);
    for (FluidSinkComponent* tank : tanks) EXPECT_EQ(tank->inputs[0].quantity, 20 * second);
  }
}

// A network of 500 machines along one pipe fills megabytes of room while its flow graph is built
// (the lists of a pipe tree, a route for every pair of machines); after a network of two machines
// is built, the logic keeps little more than its table of the grid.
TEST_F(FluidTest, TheRoomOfAGrownNetworkGoesAfterAMuchSmallerRebuild) {
  // The old logic goes before its grid is replaced, and a new one is built on the large grid,
  // since a logic stays with the grid it was constructed with.
  fluids.reset();
  grid = std::make_shared<TransportSystem>(TileVector{2048, 48}, 1, 2, 3, 4);
  grid->initialize();
  fluids = std::make_unique<FluidTransportLogic>(grid);
  fluids->initialize();
  // One 32-bit value for each cell, 2048 * 48 * 4 = 393,216 bytes. The limits below are counted on
  // top of it because it stays whatever the networks' size.
  const size_t table = grid->cells.size() * sizeof(uint32_t);
  run({0, 20}, Right, 2000, pipe);
  for (int32_t k = 0; k < 500; ++k) {
    // Uses run() rather than pipes(), so nothing settles inside the loop and the whole network is
    // built in one go afterwards. Each branch covers rows 21 to 36 and ends at a port in row 37.
    run({4 * k, 21}, Down, 16, pipe);
    if (k % 2 == 0) {
      source({port({4 * k, 37}, Up, FluidType::Water, 100, 100)});
    } else {
      sink({port({4 * k, 37}, Up, FluidType::Water, 100)});
    }
  }
  settle();
  const FluidNetwork* grown = fluids->network(networkAt({0, 20}));
  ASSERT_NE(grown, nullptr);
  ASSERT_EQ(grown->paths.size(), 250u * 250u);
  const size_t large = fluids->keptScratchBytes();
  EXPECT_GT(large, table + 2 * 1024 * 1024);

  // Row 44 is clear of the branches, so this becomes a separate network and the large one is not
  // rebuilt with it.
  source({port({2, 44}, Right, FluidType::Water, 100, 100)});
  pipes({3, 44}, Right, 3);
  sink({port({6, 44}, Left, FluidType::Water, 50)});
  settle();
  ASSERT_EQ(fluids->network(networkAt({4, 44}))->paths.size(), 1u);
  EXPECT_LT(fluids->keptScratchBytes(), table + 1024 * 1024);
}

TEST_F(FluidTest, SavedNetworksLoadAndDamagedOnesAreRefused) {
  source({port({2, 5}, Right, FluidType::Water, 100, 100)});
  pipes({3, 5}, Right, 3);
  sink({port({6, 5}, Left, FluidType::Water, 50)});
  settle();
  WriteStream out;
  // This stream carries handles, which the reader must take in before the section. The stream for
  // the damaged cases is written without them, so that byte 0 is the section's first byte.
  out.writeHandles();
  fluids->serialize(out);
  const uint16_t index = networkAt({4, 5});
  {
    FluidTransportLogic copy(grid);
    ReadStream in(out.data(), out.size());
    ASSERT_TRUE(in.readHandles());
    ASSERT_TRUE(copy.deserialize(in));
    EXPECT_EQ(copy.networkCount, fluids->networkCount);
    EXPECT_EQ(copy.network(index)->pipes, fluids->network(index)->pipes);
    EXPECT_EQ(copy.network(index)->nodes.size(), fluids->network(index)->nodes.size());
    ASSERT_EQ(copy.network(index)->paths.size(), 1u);
    EXPECT_EQ(copy.network(index)->paths[0].nodes, fluids->network(index)->paths[0].nodes);
  }
  WriteStream plainOut;
  fluids->serialize(plainOut);
  std::vector<uint8_t> good(plainOut.data(), plainOut.data() + plainOut.size());
  struct Case {
    const char* what;
    size_t offset;  // byte to spoil, counted from the section's start
    uint8_t value;
    size_t cut;
  };
  // Section: u32 length, u16 count, u16 free count, u32 array size, then network 0: fluid, active,
  // u32 pipe count at 14.
  const Case cases[] = {{"cut short", 0, 0, 9},
                        {"a free index past the count", 6, 1, 0},
                        {"a pipe count past the data", 17, 0x7F, 0},
                        {"a pipe outside the grid", 21, 0x40, 0}};
  // Low bytes come first. Byte 17 is the top byte of the pipe count, so 0x7F makes it at least
  // 0x7F000000; byte 21 is the fourth byte of the first pipe, which throws its position far off
  // the grid. A free count of 1 in byte 6 makes the reader take the following bytes, really the
  // array size, for a free index.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    if (c.what == std::string("a free index past the count")) {
      bytes[6] = 1;  // one free index... which the data does not hold as such
    } else if (c.cut == 0) {
      bytes[c.offset] = c.value;
    }
    // Only the first case cuts anything: nine bytes go from the end while the length at the front
    // still states the full size.
    bytes.resize(bytes.size() - c.cut);
    FluidTransportLogic copy(grid);
    CaptureLog log;
    ReadStream in(bytes.data(), bytes.size());
    EXPECT_FALSE(copy.deserialize(in));
    EXPECT_TRUE(log.mentions("Damaged fluid network section"));
    // A refused section must leave the logic without networks, not with those read before the
    // damage was met.
    EXPECT_EQ(copy.networkCount, 0);
  }
}

}  // namespace
}  // namespace torvo::test
