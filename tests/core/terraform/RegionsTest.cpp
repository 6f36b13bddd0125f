/*
 * Checks how a world is divided into regions of 192 x 192 tiles, how biomes are dealt to them and
 * how free places are found in one. Most tests build the Lua globals world and data, run
 * setupRegions and then assignRegionBiomes on them, and read the result back as one line of text.
 * Where randomness is involved, a second Generator with the same seed repeats the draws in the
 * same order, so a changed number or order of draws fails the test.
 */
#include "core/terraform/Regions.h"

#include "base/LuaState.h"
#include "support/LuaRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace torvo::terraform {
namespace {

// Returns what the script returned as text, or the error message if it failed, which is how the
// refusal tests get their text. All calls share one Lua state, so globals set by one call are
// there for the next.
std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

class Regions : public ::testing::Test {
protected:
  // A world of w × h regions with its tables in the globals `world` and `data`.
  static void grid(int w, int h, uint32_t seed = 1) {
    // Only size, regionSize and rng are filled in: region setup and biomes are tested here without
    // any tile maps.
    lua("world = { size = TileVector.new(" + std::to_string(w * 192) + ", " + std::to_string(h * 192) +
        ") } data = { regionSize = PixelVector.new(" + std::to_string(w) + ", " + std::to_string(h) +
        "), rng = Generator.new(" + std::to_string(seed) + ") }");
  }
  // The globals would outlive the test in the shared Lua state, so they are dropped and collected
  // before the next one.
  void TearDown() override { lua("world = nil data = nil kept = nil collectgarbage()"); }
};

// Ids run row by row from 0 while Lua lists start at 1, so r[41] is region 40: row 2, column 8 of
// 16, the start region with distance 0, 0. Neighbours are ordered up, right, down, left, with nil
// past an edge: region 16 begins row 1, so it has region 0 above and nothing to its left.
TEST_F(Regions, SetupLaysTheGridWithDistancesAndNeighbours) {
  grid(16, 6);
  EXPECT_EQ(lua(R"(
    local actions = terraform.setupRegions(world, data)
    local r = data.regions
    local function id(region) return region and region.id or 'nil' end
    local n16, n15 = r[17].neighbors, r[16].neighbors
    return table.concat({ #actions, #r, data.startRegionID, r[41].distance.x, r[41].distance.y,
      r[1].distance.x, r[1].distance.y, id(n16[4]), id(n16[1]), id(n15[2]), id(n15[3]), id(n15[1]),
      r[1].offset.x, r[18].offset.y, r[18].availableAreas[1].x, r[18].availableAreas[1].y,
      r[18].availableAreas[1].width, #data.resourceDistances, tostring(r[1].isSurface), r[1].biome }, ' ')
  )"),
            "0 96 40 0 0 8 2 nil 0 nil 31 nil 0 1 192 192 192 0 false 0");
  // An odd width starts at (W - 1) / 2.
  grid(13, 4);
  // Row 2, column 6 of 13: 2 * 13 + 6 = 32.
  EXPECT_EQ(lua("terraform.setupRegions(world, data) return data.startRegionID"), "32");
}

TEST_F(Regions, SetupRefusesAWorldThatIsNotTheGridsSize) {
  lua("world = { size = TileVector.new(2400, 1152) } data = { regionSize = PixelVector.new(13, 6) }");
  const std::string error = lua("terraform.setupRegions(world, data)");
  EXPECT_NE(error.find("the world is 2400 x 1152 tiles, but regionSize (13, 6) needs 2496 x 1152"), std::string::npos) << error;
  // A 0 x 0 world does match a 0 x 0 grid, so the size comparison alone would let it pass and a
  // check of its own has to refuse it.
  lua("world.size = TileVector.new(0, 0) data.regionSize = PixelVector.new(0, 0)");
  EXPECT_NE(lua("terraform.setupRegions(world, data)").find("is not a grid of regions"), std::string::npos);
  EXPECT_NE(lua("data.regionSize = nil return terraform.setupRegions(world, data)").find("'regionSize' is missing"), std::string::npos);
}

// Lua can hold a region longer than the list it came from, and its neighbours point into that
// list. They must read as nil once the list is freed or cleaned up, while the region's own fields,
// such as its id, stay readable. As long as the old list is held, its neighbours still work.
TEST_F(Regions, CleanupLeavesNothingThatPointsAtFreedRegions) {
  grid(13, 6);
  EXPECT_EQ(lua(R"(
    terraform.setupRegions(world, data)
    kept = data.regions[20]
    local first = data.regions
    terraform.setupRegions(world, data)  -- the first grid goes once nothing holds its list
    local again = #first == 78 and first ~= data.regions and kept.neighbors[1] ~= nil
    first = nil
    collectgarbage()
    local dropped = kept.neighbors
    local second = data.regions[21]
    terraform.cleanupRegions(world, data)
    local sides = second.neighbors
    return table.concat({ tostring(again), tostring(dropped[1]), tostring(dropped[2]), #data.regions,
                          tostring(data.regions[1]), tostring(sides[1]), tostring(sides[4]), kept.id, second.id }, ' ')
  )"),
            "true nil nil 0 nil nil nil 19 20");
}

// Every shuffle the three draws can make: Start in the middle, Fire and Wind beside it.
TEST_F(Regions, BandsPutFireAndWindBesideStartForEveryShuffle) {
  // Holds shuffle orders and not the dealt bands: with Start fixed, Fire and Wind can only swap
  // sides and so can Earth and Water, which leaves four different results for the 24 orders.
  std::set<std::array<BiomeType, 5>> seen;
  for (uint32_t seed = 0; seed < 4000 && seen.size() < 24; ++seed) {
    Generator generator(seed);
    const std::array<BiomeType, 5> bands = dealBands(generator);
    EXPECT_EQ(generator.getPosition(), 3);
    EXPECT_EQ(bands[2], BiomeType::Start);
    const std::set<BiomeType> beside = {bands[1], bands[3]}, ends = {bands[0], bands[4]};
    EXPECT_EQ(beside, (std::set<BiomeType>{BiomeType::Fire, BiomeType::Wind})) << seed;
    EXPECT_EQ(ends, (std::set<BiomeType>{BiomeType::Earth, BiomeType::Water})) << seed;
    Generator replay(seed);
    std::array<BiomeType, 4> order = {BiomeType::Fire, BiomeType::Earth, BiomeType::Water, BiomeType::Wind};
    // Repeats the shuffle from the last slot down, drawing an index from 0 to i each time, to
    // learn which order this seed gave.
    for (int32_t i = 3; i >= 1; --i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(replay.getInt(i + 1))]);
    seen.insert({order[0], order[1], order[2], order[3], BiomeType::Start});
  }
  EXPECT_EQ(seen.size(), 24u);  // all 24 orders of the shuffle were dealt
}

// The Start band (five bands of 2, 3, 3, 3, 2 regions) holds the start region for every width.
TEST_F(Regions, StartRegionLiesInTheStartBandForEveryWidth) {
  for (int w : {13, 14, 15, 16, 17, 20, 31}) {
    grid(w, 6, 9);
    // Bands cover 13 columns whatever the width, so 13 regions are surface and 13 in row 3 repeat
    // the biome above them; columns outside the bands stay None. Rows 4 and 5 are Underground
    // across the full width, hence 2 * w. The last two values check that border: the first region
    // of row 4 is Underground, the last of row 3 is not.
    EXPECT_EQ(lua(R"(
      terraform.setupRegions(world, data)
      terraform.assignRegionBiomes(world, data)
      local r, w = data.regions, data.regionSize.x
      local start = r[data.startRegionID + 1]
      local surface, sky, under, below = 0, 0, 0, 0
      for i = 1, #r do
        local region = r[i]
        if region.isSurface then surface = surface + 1 end
        if region.biome == BiomeType.Sky then sky = sky + 1 end
        if region.biome == BiomeType.Underground then under = under + 1 end
        if region.offset.y == 3 and region.biome == r[i - w].biome and region.biome ~= BiomeType.None then below = below + 1 end
      end
      local left, right = r[data.startRegionID].biome, r[data.startRegionID + 2].biome
      return table.concat({ start.biome, tostring(start.isSurface), surface, sky, under, below,
                            r[1 + 4 * w].biome, r[4 * w].biome ~= BiomeType.Underground and 'ok' or 'no' }, ' ')
    )"),
              "1 true 13 3 " + std::to_string(2 * w) + " 13 64 ok")
        << w;
  }
}

TEST_F(Regions, BandsFollowTheDrawsOnTheThirteenWideGrid) {
  grid(13, 6, 5);
  lua("terraform.setupRegions(world, data) terraform.assignRegionBiomes(world, data)");
  Generator replay(5);
  const std::array<BiomeType, 5> bands = dealBands(replay);
  // On this width the draw has a single outcome, but it still uses up a number and must be
  // repeated to keep the later draws in step.
  replay.getInt(1);
  // A braced list is evaluated from left to right, so the three draws happen in the order written.
  const int sky[] = {replay.getInt(4), replay.getInt(5, 8), replay.getInt(9, 12)};
  std::string expected;
  const int widths[] = {2, 3, 3, 3, 2};
  for (int band = 0; band < 5; ++band)
    for (int k = 0; k < widths[band]; ++k) expected += std::to_string(static_cast<int>(bands[static_cast<size_t>(band)])) + ",";
  EXPECT_EQ(lua("local s = '' for c = 0, 12 do s = s .. data.regions[27 + c].biome .. ',' end return s"), expected);
  for (int column : sky) EXPECT_EQ(lua("return data.regions[" + std::to_string(14 + column) + "].biome"), "32");
  EXPECT_EQ(lua("return data.rng:getRaw()"), std::to_string(replay.getRaw()));  // seven draws, no more
  // Columns 5 to 7 are the start band on the grid the bands were made for.
  EXPECT_EQ(lua("return data.regions[32].biome .. data.regions[33].biome .. data.regions[34].biome"), "111");
}

TEST_F(Regions, BiomesNeedAGridOfThirteenByFour) {
  grid(12, 6);
  lua("terraform.setupRegions(world, data)");
  EXPECT_NE(lua("terraform.assignRegionBiomes(world, data)").find("smaller than the 13 x 4"), std::string::npos);
}

TEST(WorldRegion, OccupiedAreasAndFreePositions) {
  WorldRegion region;
  region.offset = {1, 2};
  region.surfaceLevel = 400;
  EXPECT_FALSE(region.isOccupied({0, 0}));
  region.addOccupied({10, 10, 5, 5});
  EXPECT_TRUE(region.isOccupied({10, 10}));
  EXPECT_TRUE(region.isOccupied({14, 14}));
  EXPECT_FALSE(region.isOccupied({15, 12}));  // right and bottom edges are outside
  EXPECT_FALSE(region.isOccupied({12, 15}));

  // No occupied area near: the first draw is taken, y drawn before x.
  Generator generator(3), replay(3);
  // Region (1, 2) begins at row 384, but the draw starts at its surface level, 400. The upper
  // bounds are less the rectangle's 4 tiles so that it ends inside the region.
  const TileVector found = region.findAvailablePosition({4, 4}, generator);
  const int32_t y = replay.getInt(400, 3 * 192 - 4);
  const int32_t x = replay.getInt(192, 192 + 192 - 4);
  EXPECT_EQ(found, TileVector(x, y));

  // Everything taken: 50 tries, then (0, 0).
  region.addOccupied({0, 0, 4000, 4000});
  Generator tries(3);
  EXPECT_EQ(region.findAvailablePosition({4, 4}, tries), TileVector(0, 0));
  // Each of the 50 tries draws a row and a column.
  EXPECT_EQ(tries.getPosition(), 100);

  // Off the surface: no draw. On it: the rectangle straddles the surface row of its column.
  Generator none(3);
  EXPECT_EQ(region.findAvailableSurfacePosition({4, 4}, none, std::vector<int32_t>(600, 390)), TileVector(0, 0));
  EXPECT_EQ(none.getPosition(), 0);
  WorldRegion surface;
  surface.isSurface = true;
  Generator drawn(8), check(8);
  const TileVector onSurface = surface.findAvailableSurfacePosition({4, 6}, drawn, std::vector<int32_t>(192, 390));
  // The top row is the surface row less half the height: 390 - 6 / 2 = 387.
  EXPECT_EQ(onSurface, TileVector(check.getInt(0, 188), 387));
  // A profile shorter than the region: columns past it are never read, the tries fail.
  Generator shortProfile(8);
  EXPECT_EQ(surface.findAvailableSurfacePosition({4, 6}, shortProfile, std::vector<int32_t>(1, 390)), TileVector(0, 0));
}

}  // namespace
}  // namespace torvo::terraform
