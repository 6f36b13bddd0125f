/*
 * Tests how foliage grows, spreads, falls and disappears on a map as the game clock advances. The
 * growth tests place foliage and step with frame(), which commits the map's changes, moves the
 * clock and runs the handler. The first frame after placing sees the cell and starts its timer; a
 * frame that reaches the due time lets it act, and new cells are seen one frame later. Rules that
 * need no timer are checked through canGrow. The script test drives the handler from Lua to check
 * ownership and arguments.
 */
#include "FoliageFixture.h"

#include "../ScriptWorld.h"

#include <gmock/gmock.h>

namespace torvo::test {
namespace {

using FoliageGrowth = FoliageTest;

TEST_F(FoliageGrowth, DissipatingFoliageDisappearsWhenItsTimerEnds) {
  const uint8_t puff = foliage("plants.puff", "growthType = GrowthType.Dissipate");
  const uint8_t mist = foliage("plants.mist", "growthType = GrowthType.Dissipate, type = FoliageType.Overlay");
  place(puff, {3, 3});
  place(mist, {8, 8});
  frame();  // both changes seen: each cell scheduled 100 ms from now
  frame(99);
  EXPECT_EQ(map->get({3, 3}).id, tileOf(puff));
  EXPECT_EQ(map->get({8, 8}).foliage, tileOf(mist));
  frame(1);
  EXPECT_EQ(map->get({3, 3}).id, 0) << "a Tile foliage destroys its tile";
  EXPECT_EQ(map->get({8, 8}).id, dirt) << "an overlay leaves the tile";
  EXPECT_EQ(map->get({8, 8}).foliage, 0);
  EXPECT_EQ(handler->queuedGrowth(), 0u);
}

TEST_F(FoliageGrowth, FoliageRemovedBeforeItsTimerLeavesNothingBehind) {
  const uint8_t grass = foliage("plants.grass", "growChance = 100");
  place(grass, {5, 5});
  frame();
  map->destroy({5, 5});
  // This frame commits the removal and reaches the old due time at once, so the event finds no
  // foliage. The second gives anything that was scheduled again by mistake time to show.
  frame(100);
  frame(100);
  EXPECT_EQ(picture().find('1'), std::string::npos);
}

TEST_F(FoliageGrowth, AFailedChanceIsRetriedAtEveryUpdate) {
  // A chance of 0 fails each time. canGrowAfterChanceFail is true by default, so the event goes
  // back into the queue and the count stays 1.
  const uint8_t shy = foliage("plants.shy", "growChance = 0");
  place(shy, {5, 5});
  frame();
  for (int i = 0; i < 3; ++i) {
    frame(100);
    EXPECT_EQ(handler->queuedGrowth(), 1u);
  }
  EXPECT_EQ(picture().find('1'), picture().rfind('1')) << "nothing grew";
}

TEST_F(FoliageGrowth, GrassGrowsIntoItsDirectionsOnce) {
  const uint8_t grass = foliage("plants.grass", "growChance = 100, growthDirection = Direction.Right");
  place(grass, {2, 2});
  frame();
  frame(100);
  frame();
  EXPECT_EQ(map->get({3, 2}).id, tileOf(grass));
  EXPECT_EQ(map->get({4, 2}).id, 0) << "the new cell waits for its own timer";
  frame(100);
  EXPECT_EQ(map->get({4, 2}).id, tileOf(grass));
}

// A vine hangs from dirt; when the dirt goes, the vine falls one cell per update.
TEST_F(FoliageGrowth, AVineLosingItsHoldFallsOneCellPerUpdate) {
  const uint8_t vine = foliage("plants.vine", R"(growthType = GrowthType.Vine, supportDirection = Direction.Top,
                                                 compatibilities = { Prefab.getID("tiles.dirt") },
                                                 growthDirection = Direction.Bottom, growChance = 100,
                                                 timeRange = IntRange.new(100000, 100000))");
  // canGrow returns the direction of the hold, here Top for the dirt above (5, 3), and 0 where the
  // cell above is empty.
  map->set({5, 2}, dirt, 1);
  EXPECT_EQ(handler->canGrow(FoliageData::get(vine), *map, {5, 3}), FoliageDirection::Top);
  EXPECT_EQ(handler->canGrow(FoliageData::get(vine), *map, {6, 3}), 0);
  for (int32_t y = 3; y <= 5; ++y) place(vine, {5, y});
  frame();
  // Each vine cell counts as a hold for the one below it. Removing the dirt first costs (5, 3) its
  // hold; (5, 4) loses its own when the next frame commits that removal, so the column goes in
  // three frames, not in one.
  map->destroy({5, 2});
  frame();
  EXPECT_EQ(map->get({5, 3}).id, 0);
  EXPECT_EQ(map->get({5, 4}).id, tileOf(vine));
  frame();
  EXPECT_EQ(map->get({5, 4}).id, 0);
  EXPECT_EQ(map->get({5, 5}).id, tileOf(vine));
  frame();
  EXPECT_EQ(map->get({5, 5}).id, 0);
}

TEST_F(FoliageGrowth, OverlaysReplaceOnlyLowerPriorities) {
  const uint8_t moss = foliage("plants.moss", "type = FoliageType.Overlay, priority = FoliagePriority.Medium");
  const uint8_t lichen =
      foliage("plants.lichen", "type = FoliageType.Overlay, priority = FoliagePriority.High, growChance = 100");
  const uint8_t rust = foliage("plants.rust", "type = FoliageType.Overlay, priority = FoliagePriority.High");
  for (int32_t x = 0; x < 16; ++x) map->set({x, 15}, dirt, 1);  // a floor with air above
  place(moss, {4, 15});
  place(rust, {6, 15});
  EXPECT_NE(handler->canGrow(FoliageData::get(lichen), *map, {4, 15}), 0);
  EXPECT_EQ(handler->canGrow(FoliageData::get(lichen), *map, {6, 15}), 0);
  EXPECT_EQ(handler->canGrow(FoliageData::get(moss), *map, {4, 15}), 0) << "already there";
  EXPECT_EQ(handler->canGrow(FoliageData::get(moss), *map, {4, 14}), 0) << "no tile to cover";

  // The lichen stands between moss and rust. When its timer ends it grows over the moss, which has
  // a lower priority, and leaves the rust, whose priority equals its own.
  place(lichen, {5, 15});
  frame();
  frame(100);
  EXPECT_EQ(map->get({4, 15}).foliage, tileOf(lichen));
  EXPECT_EQ(map->get({6, 15}).foliage, tileOf(rust));
}

TEST_F(FoliageGrowth, AnOverlayNeedsAnEmptyNeighbourAndTheEdgeCountsAsOne) {
  const uint8_t moss = foliage("plants.moss", "type = FoliageType.Overlay");
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) map->setFast({x, y}, dirt, 0, 1);
  }
  const FoliageData& d = FoliageData::get(moss);
  // (0, 7) touches the map's edge, which counts as empty. (7, 7) has dirt on all eight sides until
  // (8, 8) is cleared, so a diagonal neighbour is enough.
  EXPECT_EQ(handler->canGrow(d, *map, {0, 7}), FoliageDirection::All);
  EXPECT_EQ(handler->canGrow(d, *map, {7, 7}), 0);
  map->setFast({8, 8}, 0, 0, 0);
  EXPECT_EQ(handler->canGrow(d, *map, {7, 7}), FoliageDirection::All);
}

// The spread area lies up and left of its source: with spreadChance 100 one event fills it.
TEST_F(FoliageGrowth, ASpreadFillsTheAreaUpAndLeftOfItsSource) {
  // The long timeRange keeps ordinary growth out, leaving the spread at 50 ms. Its area is 4 wide
  // and 3 high and ends just before the source: x from 12 - 4 = 8 to 11, y from 12 - 3 = 9 to 11,
  // twelve cells, without the source's own row and column.
  const uint8_t spore = foliage("plants.spore", R"(spreadChance = 100, spreadRange = TileVector.new(4, 3),
                                                  spreadTimeRange = IntRange.new(50, 50), canGrowAfterChanceFail = false,
                                                  timeRange = IntRange.new(100000, 100000))");
  place(spore, {12, 12});
  frame();
  frame(50);
  EXPECT_EQ(picture(),
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "................\n"
            "........1111....\n"
            "........1111....\n"
            "........1111....\n"
            "............1...\n"
            "................\n"
            "................\n"
            "................\n");
}

TEST_F(FoliageGrowth, CohabitantsGrowBesideTheirHostWithTheirFrame) {
  const uint8_t bloom = foliage("plants.bloom", "directionalFrames = { [Direction.Right] = { 9 } }");
  // The fern cannot grow and does not try again, so the bloom comes from the cohabitant event
  // alone. Frame 9 is the single choice in bloom's list for the direction it grew in.
  const uint8_t fern = foliage("plants.fern", R"(growChance = 0, canGrowAfterChanceFail = false, cohabitants = {
      FoliageCohabitant.new(Prefab.getID("plants.bloom"), IntRange.new(20, 20), 100, Direction.Right) })");
  place(fern, {4, 4});
  frame();
  EXPECT_EQ(handler->queuedCohabitants(), 1u);
  frame(19);
  EXPECT_EQ(map->get({5, 4}).id, 0);
  frame(1);
  EXPECT_EQ(map->get({5, 4}).id, tileOf(bloom));
  EXPECT_EQ(map->get({5, 4}).frame, 9);
}

// World generation fast-forwards growth; events still waiting keep the delay they had left.
TEST_F(FoliageGrowth, SimulatedGrowthLeavesTheClockAndKeepsTheDelaysLeft) {
  const uint8_t slow = foliage("plants.slow", "growChance = 100, growthDirection = Direction.Right, "
                                              "timeRange = IntRange.new(30000000, 30000000)");
  const uint8_t quick = foliage("plants.quick", "growChance = 100, growthDirection = Direction.Bottom, "
                                                "timeRange = IntRange.new(1000, 1000)");
  place(slow, {1, 1});
  place(quick, {8, 0});
  // Commits without running the handler, so that the cells are scheduled inside the simulation and
  // not at the current time.
  map->cleanup();
  SetGameTicks(5000);
  handler->simulate(200, 120000);  // 400 minutes
  EXPECT_EQ(GetGameTicks(), 5000u);
  EXPECT_EQ(map->get({8, 15}).id, tileOf(quick)) << "the quick foliage grew down the whole map";
  EXPECT_EQ(map->get({2, 1}).id, 0);

  // Scheduled at the first step (120000 ms in), due 30000000 ms later: 6120000 ms after the
  // simulation's end, which is now.
  SetGameTicks(5000 + 6120000 - 1);
  handler->update();
  EXPECT_EQ(map->get({2, 1}).id, 0);
  // The simulation covers 200 * 120000 = 24000000 ms and the event is due at 120000 + 30000000 =
  // 30120000, which leaves 6120000 from the restored clock.
  SetGameTicks(5000 + 6120000);
  handler->update();
  EXPECT_EQ(map->get({2, 1}).id, tileOf(slow));
}

// Runs foliage through prefab scripts. The tile and foliage tables and the clock are shared
// between tests, so they are reset both before and after each one.
class FoliageScript : public ScriptWorld {
protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    TileData::reset();
    FoliageData::reset();
    SetGameTicks(0);
  }
  void TearDown() override {
    // Releases the script's global handler while the Lua state still exists. One collection can
    // finalize the handler and leave what it held to the next, hence two.
    lua("handler = nil collectgarbage() collectgarbage()");
    FoliageData::reset();
    TileData::reset();
    SetGameTicks(0);
    ScriptWorld::TearDown();
  }
};

// The handler holds the maps and the generator the script gave it: dropping the script's own
// references must not leave it with dangling ones.
TEST_F(FoliageScript, AHandlerKeepsItsMapsAndGeneratorAlive) {
  script("prefabs/plants/grass.lua", R"(
    Prefab.getCurrent():addFoliage({ timeRange = IntRange.new(10, 10), growthAltitude = IntRange.new(0, 64),
                                      growChance = 100, growthDirection = Direction.Right }))");
  script("prefabs/tiles/soil.lua", "local p = Prefab.getCurrent() p:addRender('soil') p:addTile({})");
  script("prefabs/tiles/bare.lua", "Prefab.getCurrent():addTile({})");
  loadPrefabs();
  EXPECT_EQ(lua("local soil = Prefab.get('tiles.soil').tile.id return tostring(soil > 0 and Tile.get(soil).solid)"),
            "true")
      << "a tile prefab reads its definition";
  EXPECT_EQ(lua("return tostring(Prefab.get('tiles.bare').tile)"), "nil") << "a tile prefab needs a render component";
  // ground is a local, so after this chunk ends the handler is what keeps it. alive refers to it
  // weakly and can look at the map without keeping it.
  EXPECT_EQ(lua(R"(
    local grass = Prefab.get("plants.grass").foliage.id
    local tile = FoliageData.get(grass).tileID
    local ground = TileMap.new(TileVector.new(32, 32), 1, 2, 3)
    ground:initialize()
    handler = FoliageHandler.new(ground, nil)
    handler:setGenerator(Generator.new(3))
    ground:set(TileVector.new(1, 1), tile, 1)
    ground:setFoliage(TileVector.new(1, 1), tile)
    alive = setmetatable({ ground }, { __mode = "v" })
    grassTile = tile
    return grass
  )"),
            "1");
  EXPECT_EQ(lua("collectgarbage() collectgarbage() return alive[1] ~= nil"), "true");
  // The four passes schedule (1, 1), grow to (2, 1), schedule that cell and grow to (3, 1).
  for (int i = 0; i < 4; ++i) {
    SetGameTicks(GetGameTicks() + 10);
    EXPECT_EQ(lua("alive[1]:cleanup() handler:update(FrameTime.ms(16))"), "");
  }
  EXPECT_EQ(lua("return alive[1]:get(TileVector.new(3, 1)).id == grassTile"), "true");
  EXPECT_EQ(lua("handler = nil collectgarbage() collectgarbage() return alive[1] == nil"), "true");
  // Both maps must be passed, if need be as nil; there is no default for the backwall map.
  for (const char* code : {"return FoliageHandler.new()", "return FoliageHandler.new(TileMap.new(TileVector.new(4, 4), 1, 2, 3))",
                           "return FoliageHandler.new(nil, nil, nil)"}) {
    EXPECT_THAT(lua(code), testing::HasSubstr("sol: no matching function call")) << code;
  }
  // A value of the wrong type gets past the overload match, so the constructor checks it and names
  // the argument.
  EXPECT_THAT(lua("return FoliageHandler.new(nil, 5)"),
              testing::StartsWith("error: FoliageHandler.new: the backwall map must be a TileMap or nil"));
  EXPECT_THAT(lua("return FoliageHandler.new(nil, nil):setGenerator(3)"),
              testing::StartsWith("error: FoliageHandler:setGenerator needs a Generator"));
  EXPECT_EQ(lua("return FoliageType.Overlay + FoliagePriority.High + GrowthType.Dissipate"), "28");
}

}  // namespace
}  // namespace torvo::test
