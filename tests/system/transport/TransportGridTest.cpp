/*
 * Exercises the transport tile table and the grid that holds one cell per position. Prefab
 * definitions get ids, cells are placed and edited by those ids, and the tests read back both the
 * cells and the grid's change list. An edit that alters a cell is recorded with the cell's
 * previous value until cleanup empties the list, so any count of changes depends on what ran since
 * then. The last two tests write the grid to a stream and read it into a second TransportSystem,
 * which accepts the data only if it is whole and the sizes agree.
 */
#include "TransportFixture.h"

#include "base/stream/DataStream.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

using GridTest = TransportTest;

TEST_F(GridTest, DefinitionsRegisterOncePerPrefabAndPresetsStay) {
  EXPECT_EQ(tube, 3);
  EXPECT_EQ(TransportTileData::count(), 11);
  EXPECT_EQ(define("tube", "{ type = 1, speed = 250.5 }"), tube);  // updated in place
  EXPECT_EQ(TransportTileData::count(), 11);
  // A fractional speed is stored as a whole number, and 250.5 comes back as 251 rather than cut
  // down to 250.
  EXPECT_EQ(TransportTileData::get(tube).speed, 251);
  EXPECT_EQ(TransportTileData::get(tube).frames.size(), 32u);
  EXPECT_EQ(TransportTileData::get(tube).extraFrame, 16);
  EXPECT_EQ(TransportTileData::get(pipe).frames.size(), 11u);
  EXPECT_EQ(TransportTileData::get(TransportTileData::FluidSinkId).type, TransportTileType::FluidSink);
  EXPECT_EQ(TransportTileData::get(TransportTileData::FluidSourceId).type, TransportTileType::FluidSource);
  // A type of 1.5 is not truncated to 1, which would make it a tube; the definition still gets an
  // id but its type is None.
  EXPECT_EQ(TransportTileData::get(define("odd", "{ type = 1.5 }")).type, TransportTileType::None);
  EXPECT_THROW(TransportTileData::get(255), std::out_of_range);
}

TEST_F(GridTest, TheTableRefusesA256thDefinition) {
  CaptureLog log;
  // count() is also the next id to be given out, because slot 0 counts as taken. The loop
  // therefore ends after id 254, when ids 0 to 254 fill the 255 slots, and the next define answers
  // 0, the id of an empty cell.
  for (int i = TransportTileData::count(); i < 255; ++i) {
    ASSERT_EQ(define(("extra" + std::to_string(i)).c_str(), "{ type = 1 }"), i);
  }
  EXPECT_EQ(define("one too many", "{ type = 1 }"), 0);
  EXPECT_TRUE(log.mentions("all 255 transport tile slots are taken"));
}

TEST_F(GridTest, SetKeepsTheAxisOfPipesOnlyAndClearsItemsButNotOwners) {
  // Left is 3. A pipe keeps only its axis, so 3 is stored as 1, the same as Right, while the tube
  // keeps 3.
  grid->set({1, 1}, pipe, Left);
  grid->set({2, 1}, tube, Left);
  EXPECT_EQ(grid->get({1, 1}).direction, 1);
  EXPECT_EQ(grid->get({2, 1}).direction, 3);

  // Writing through at() goes straight into the cell and is not recorded, so the three changes
  // counted below are the three set calls.
  TransportTile& cell = *grid->at({2, 1});
  cell.itemIndex = 7;
  cell.entity = 42;
  cell.network = 3;
  grid->set({2, 1}, 0, 0);
  EXPECT_EQ(grid->get({2, 1}).itemIndex, TransportTile::NoItem);
  EXPECT_EQ(grid->get({2, 1}).entity, 42u);
  EXPECT_EQ(grid->get({2, 1}).network, 3);
  EXPECT_EQ(grid->getChanges().size(), 3u);
  EXPECT_EQ(grid->getChanges()[2].previous.id, tube);
}

TEST_F(GridTest, EditsThatChangeNothingRecordNothing) {
  grid->set({1, 1}, tube, Up);
  grid->set({5, 5}, pipeBypass, Right);
  grid->setReach({5, 5}, 2);
  // Drops the three changes made by the setup above, so that whatever the list holds afterwards
  // comes from the calls that follow.
  grid->cleanup();
  grid->setType({1, 1}, TransportTileType::Tube);
  grid->setReach({1, 1}, 0);
  grid->rotate({5, 5}, Left);  // a linked pipe bypass stays
  grid->rotate({9, 9}, Left);  // an empty cell
  // A position outside the grid is ignored: nothing is written and nothing recorded.
  grid->set({-1, 3}, tube, Up);
  EXPECT_TRUE(grid->getChanges().empty());
  EXPECT_EQ(grid->get({5, 5}).direction, Right);
  EXPECT_TRUE(grid->get({9, 9}).isEmpty());

  grid->rotate({1, 1}, Right);
  grid->setReach({1, 1}, 3);
  EXPECT_EQ(grid->getChanges().size(), 2u);
  EXPECT_EQ(grid->get({1, 1}).direction, Right);
  EXPECT_EQ(grid->get({1, 1}).reach(), 3);
}

TEST_F(GridTest, PredicatesByType) {
  struct Case {
    TransportTileType type;
    bool tube, rendered, pipe, fluid;
  };
  const Case cases[] = {
      {TransportTileType::None, false, false, false, false},      {TransportTileType::Tube, true, true, false, false},
      {TransportTileType::BypassOutput, true, true, false, false}, {TransportTileType::Pipe, false, true, true, true},
      {TransportTileType::PipeBypass, false, true, true, true},    {TransportTileType::Splitter, true, true, false, false},
      {TransportTileType::Porter, true, false, false, false},      {TransportTileType::FluidSource, true, false, false, true},
      {TransportTileType::FluidSink, true, false, false, true},
  };
  for (const Case& c : cases) {
    // The cell belongs to no grid and has only its type filled in, so the answers must follow from
    // the type alone.
    TransportTile cell;
    cell.type = c.type;
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(cell.isTube(), c.tube);
    EXPECT_EQ(cell.isRendered(), c.rendered);
    EXPECT_EQ(cell.isPipe(), c.pipe);
    EXPECT_EQ(cell.isFluidNetwork(), c.fluid);
  }
}

TEST_F(GridTest, ParallelPipesStayApartCrossingOnesJoin) {
  // The first pair lies side by side with both pipes running vertically, so they touch only along
  // their walls. In the second pair the pipe at (5, 8) runs horizontally and its end meets (4, 8),
  // which is enough to join them, and the link must be seen from both cells.
  grid->set({4, 4}, pipe, Up);
  grid->set({5, 4}, pipe, Up);
  grid->set({4, 8}, pipe, Up);
  grid->set({5, 8}, pipe, Right);
  auto neighbours = [&](TileVector p) {
    std::vector<TileVector> found;
    grid->forEachFluidNeighbour(p, grid->get(p), grid->get(p).direction,
                                [&](const TileVector& q, const TransportTile&) { found.push_back(q); });
    return found;
  };
  EXPECT_TRUE(neighbours({4, 4}).empty());
  EXPECT_EQ(neighbours({4, 8}), std::vector<TileVector>{TileVector(5, 8)});
  EXPECT_EQ(neighbours({5, 8}), std::vector<TileVector>{TileVector(4, 8)});
}

TEST_F(GridTest, SaveLoadRoundTripRedrawsAndRemapsOwners) {
  Entity& machine = plain();
  grid->set({3, 3}, tube, Down);
  grid->set({4, 3}, TransportTileData::FluidSinkId, 0);
  grid->at({4, 3})->entity = machine.id;
  // Any stored frame would do here: loading must replace it with RecomputeFrame instead of
  // bringing the 7 back.
  grid->at({3, 3})->frame = 7;
  WriteStream out;
  // The handles go ahead of the grid and have to be read in the same order, before deserialize
  // resolves the owners.
  out.writeHandles();
  grid->serialize(out);

  TransportSystem copy({32, 32}, 1, 2, 3, 4);
  copy.initialize();
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  ASSERT_TRUE(copy.deserialize(in));
  EXPECT_EQ(copy.get({3, 3}).id, tube);
  EXPECT_EQ(copy.get({3, 3}).direction, Down);
  EXPECT_EQ(copy.get({3, 3}).frame, TransportTile::RecomputeFrame);
  EXPECT_EQ(copy.get({4, 3}).entity, machine.id);
}

TEST_F(GridTest, DamagedOrMisfittingSectionsLeaveTheGridAlone) {
  grid->set({3, 3}, tube, Down);
  WriteStream out;
  grid->serialize(out);
  struct Case {
    const char* what;
    TileVector size;
    uint64_t cut;
  };
  const Case cases[] = {{"another size", {16, 16}, 0}, {"cut short", {32, 32}, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureLog log;
    TransportSystem other(c.size, 1, 2, 3, 4);
    other.initialize();
    // The pipe must survive and (3, 3) must stay empty, so a failed load may not leave behind
    // cells it had read before it noticed the problem.
    other.set({1, 1}, pipe, Up);
    ReadStream in(out.data(), out.size() - c.cut);
    EXPECT_FALSE(other.deserialize(in));
    EXPECT_EQ(other.get({1, 1}).id, pipe);
    EXPECT_TRUE(other.get({3, 3}).isEmpty());
    EXPECT_FALSE(log.lines.empty());
  }
}

}  // namespace
}  // namespace torvo::test
