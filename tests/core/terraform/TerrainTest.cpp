/*
 * Checks the making of terrain: the surface line, the soil and caverns below it, the cavern types
 * and the worms that dig cave entrances. Most tests call makeWorld, which runs the rules in the
 * order they depend on each other, and then inspect the maps, surface and caverns through the Lua
 * globals world and data. Whole maps are compared as run-length text, both between two runs and
 * with a saved file. The flood that finds caverns is also tested directly on a tiny input without
 * Lua.
 */
#include "core/terraform/Terrain.h"

#include "base/LuaState.h"
#include "core/world/TileMap.h"
#include "file/Payload.h"
#include "support/LuaRun.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "system/worldgen/WorldGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <span>
#include <sstream>

namespace torvo::terraform {
namespace {

std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

// Level is row 480, the middle of region row 2, which spans rows 384 to 575. Width, Height, Soil
// and CavernCells repeat numbers written in makeWorld's script and must change together with them.
constexpr int32_t Width = 13 * 192, Height = 6 * 192, Level = 2 * 192 + 96, Soil = 1, CavernCells = 40;

// A 13 × 6-region world from `seed` with its regions, biomes, surface and terrain made.
class Terrain : public ::testing::Test {
protected:
  static void makeWorld(uint32_t seed, int32_t surfaceLevel = Level) {
    // A raw string ends at the first bracket followed by a quote, so that bracket is not part of
    // the text; the next piece begins with the one that closes the Lua call. The loop keeps the
    // order the rules need: regions before their biomes, both before the surface, and the surface
    // before the terrain cut along it.
    lua(R"(
      local size = TileVector.new(13 * 192, 6 * 192)
      world = { size = size, map = { ground = TileMap.new(size, 1, 2, 3), backwall = TileMap.new(size, 1, 2, 3) } }
      world.map.ground:initialize() world.map.backwall:initialize()
      data = { regionSize = PixelVector.new(13, 6), rng = Generator.new()" + std::to_string(seed) + R"(),
               surfaceLevel = )" + std::to_string(surfaceLevel) + R"(, soilID = 1, caveThreshold = 0.52, cavernThreshold = 40 }
      for _, rule in ipairs({ 'setupRegions', 'assignRegionBiomes', 'generateSurface', 'applySurfaceTerrain' }) do
        terraform[rule](world, data)
      end
    )");
  }
  // The generator in g was given world and data, so it has to go along with them.
  void TearDown() override { lua("world = nil data = nil g = nil collectgarbage()"); }

  // Refers to the map inside the current world table. makeWorld replaces that table, so fetch the
  // map again afterwards.
  static TileMap& map(const char* layer) {
    return *luaState().get<binding::Table>("world").get<binding::Table>("map").get<TileMap*>(layer);
  }
  static std::vector<int32_t> surface() {
    // Returns a copy, which stays valid when the world is made anew, unlike the references from
    // map and caverns.
    return *luaState().get<binding::Table>("data").get<std::shared_ptr<std::vector<int32_t>>>("surface");
  }
  static WorldCaverns& caverns() { return *luaState().get<binding::Table>("data").get<WorldCaverns*>("caverns"); }

  // Both layers as text: per layer a line "<name> <width> <height>", then its tiles row by row as
  // runs "<count> <id> <quantity>", one run a line.
  static std::string mapsText() {
    std::string text;
    for (const char* layer : {"ground", "backwall"}) {
      const TileMap& m = map(layer);
      text += std::string(layer) + " " + std::to_string(m.width) + " " + std::to_string(m.height) + "\n";
      for (uint32_t i = 0; i < m.size();) {
        const Tile& tile = m.getAtIndex(i);
        // Runs follow the flat index and so continue across row ends: two equal rows of 2496 tiles
        // become one run of 4992. Only id and quantity take part, so a difference in another tile
        // property goes unnoticed.
        uint32_t run = 1;
        while (i + run < m.size() && m.getAtIndex(i + run).id == tile.id && m.getAtIndex(i + run).quantity == tile.quantity) ++run;
        text += std::to_string(run) + " " + std::to_string(tile.id) + " " + std::to_string(tile.quantity) + "\n";
        i += run;
      }
    }
    return text;
  }

  // Compares the maps with a text of mapsText's form tile by tile; names the first difference.
  static testing::AssertionResult mapsMatch(const std::string& expected) {
    std::istringstream in(expected);
    for (const char* layer : {"ground", "backwall"}) {
      const TileMap& m = map(layer);
      std::string name;
      int32_t width = 0, height = 0;
      if (!(in >> name >> width >> height) || name != layer)
        return testing::AssertionFailure() << "the file has no " << layer << " layer where expected";
      if (width != m.width || height != m.height)
        return testing::AssertionFailure() << layer << " is " << m.width << " x " << m.height << ", the file's " << width << " x " << height;
      uint32_t at = 0;
      uint32_t run = 0, id = 0, quantity = 0;
      // The map's size is tested before reading. Once the layer is full, another read would hit
      // the next layer's name, fail to parse it as a number and leave the stream unusable for that
      // layer.
      while (at < m.size() && in >> run >> id >> quantity) {
        // Both bounds are needed: a run longer than the rest of the map must not read past its
        // last tile.
        for (uint32_t end = at + run; at < end && at < m.size(); ++at) {
          const Tile& tile = m.getAtIndex(at);
          if (tile.id != id || tile.quantity != quantity)
            return testing::AssertionFailure() << layer << " at (" << at % static_cast<uint32_t>(m.width) << ", "
                                               << at / static_cast<uint32_t>(m.width) << ") holds tile "
                                               << int{tile.id} << " x" << tile.quantity << ", the file " << id << " x" << quantity;
        }
      }
      if (at != m.size()) return testing::AssertionFailure() << "the file's " << layer << " ends after " << at << " tiles";
    }
    return testing::AssertionSuccess();
  }
};

TEST_F(Terrain, SurfaceFollowsTheProfilesAndSetsRegionLevels) {
  makeWorld(11);
  const std::vector<int32_t> rows = surface();
  ASSERT_EQ(rows.size(), static_cast<size_t>(Width));
  for (int32_t x = 0; x < Width; ++x) {
    // Below S by at most the tallest profile (Fire, 160), never below S.
    EXPECT_LE(rows[static_cast<size_t>(x)], Level) << x;
    // Rows count downward, so a taller profile means a smaller row: the surface lies between rows
    // 320 and 480.
    EXPECT_GE(rows[static_cast<size_t>(x)], Level - 160) << x;
    if (x > 0) {
      EXPECT_LE(std::abs(rows[static_cast<size_t>(x)] - rows[static_cast<size_t>(x - 1)]), 12) << x;  // no cliffs
    }
  }
  // Off the surface row a region's level is its top row.
  EXPECT_EQ(lua("return data.regions[1].surfaceLevel .. ' ' .. data.regions[60].surfaceLevel .. ' ' .. #data.regions[60].availableAreas .. "
                "' ' .. data.revision.x .. ' ' .. data.revision.y"),
            "0 768 1 19968 9216");
  // The surface regions rest on their deepest column plus 16.
  const int32_t deepest = *std::max_element(rows.begin(), rows.begin() + 192);
  // Region 26 is the leftmost of the surface row and covers columns 0 to 191. If its deepest
  // column were at row 470, the level would be 486 and the third area would keep the 192 - (486 -
  // 384) = 90 rows below it.
  EXPECT_EQ(lua("local r = data.regions[27] return r.surfaceLevel .. ' ' .. #r.availableAreas .. ' ' .. r.availableAreas[3].y .. ' ' .. r.availableAreas[3].height"),
            std::to_string(deepest + 16) + " 3 " + std::to_string(deepest + 16) + " " + std::to_string(192 - (deepest + 16 - 384)));
}

TEST_F(Terrain, ShallowSurfaceStaysInsideTheMap) {
  // With the surface at row 20, a profile of up to 160 rows could reach row -140, so the rows must
  // be limited to the map before they are used as indices.
  makeWorld(12, 20);
  for (int32_t row : surface()) {
    EXPECT_GE(row, 0);
    EXPECT_LT(row, Height);
  }
}

TEST_F(Terrain, SoilCavernsAndNoOpenPocketBelowTheSurface) {
  makeWorld(11);
  const std::vector<int32_t> rows = surface();
  const WorldCaverns& found = caverns();
  ASSERT_FALSE(found.caverns.empty());
  // One byte for each tile, row by row, so that the later pass over the map can look up cavern
  // membership directly.
  std::vector<uint8_t> cavernCells(static_cast<size_t>(Width) * Height, 0);
  for (const WorldCavern& cavern : found.caverns) {
    EXPECT_GE(cavern.cells.size(), static_cast<size_t>(CavernCells));
    std::map<uint32_t, uint32_t> regions;
    for (const TileVector& c : cavern.cells) {
      cavernCells[static_cast<size_t>(c.y) * Width + static_cast<size_t>(c.x)] = 1;
      // Region ids count row by row: cell (400, 700) lies in row 3, column 2, so 3 * 13 + 2 = 41.
      ++regions[static_cast<uint32_t>((c.y / 192) * 13 + c.x / 192)];
    }
    // Both sides are sorted maps, so the order in which the cavern lists its regions does not
    // matter.
    EXPECT_EQ(regions, (std::map<uint32_t, uint32_t>(cavern.regionCells.begin(), cavern.regionCells.end())));
    for (const auto& [region, count] : regions) {
      // A cavern that crosses a border must be listed once under every region it touches, not just
      // the one holding most of it.
      const std::vector<uint32_t>& listed = found.byRegion.at(region);
      EXPECT_EQ(std::count(listed.begin(), listed.end(), cavern.id), 1) << cavern.id << " in " << region;
    }
  }
  const TileMap& ground = map("ground");
  const TileMap& backwall = map("backwall");
  for (int32_t x = 0; x < Width; ++x) {
    for (int32_t y = rows[static_cast<size_t>(x)] + 1; y < Height; ++y) {
      const bool open = ground.get({x, y}).isEmpty();
      // Works both ways: every cavern cell has been dug out, and an open cell outside a cavern
      // would be a pocket below the threshold that was not filled.
      ASSERT_EQ(open, cavernCells[static_cast<size_t>(y) * Width + static_cast<size_t>(x)] == 1) << x << ", " << y;
      // The backwall stays soil behind open caverns too.
      ASSERT_EQ(backwall.get({x, y}).id, Soil);
    }
    ASSERT_TRUE(ground.get({x, rows[static_cast<size_t>(x)] - 1}).isEmpty());
  }
}

TEST_F(Terrain, TheSameSeedGivesTheSameMaps) {
  makeWorld(21);
  // Runs the worms without a WorldGenerator: each callback does some of the digging and returns
  // the actions still to do, until the list is empty.
  lua("terraform.assignCavernTypes(world, data) local a = terraform.generateCaveEntrances(world, data) "
      "while #a > 0 do a = a[1].callback(world, data) end");
  // Kept as text because the second makeWorld replaces the maps.
  const std::string first = mapsText();
  makeWorld(21);
  lua("terraform.assignCavernTypes(world, data) local a = terraform.generateCaveEntrances(world, data) "
      "while #a > 0 do a = a[1].callback(world, data) end");
  EXPECT_TRUE(mapsMatch(first));
  // The committed maps of seed 21 (mapsText in the engine's save file wrapping): a change here
  // changes every world made from a saved seed. After a deliberate change of the rules,
  // TORVO_WRITE_GOLDEN=1 writes the file anew.
  const std::filesystem::path golden = test::sourceDirectory() / "tests/core/terraform/data/seed21.maps";
  // Any value counts, even an empty one. The new file is read back below, so the writing run also
  // checks that wrapping and unwrapping agree.
  if (std::getenv("TORVO_WRITE_GOLDEN") != nullptr) {
    const file::Bytes payload = file::encodePayload(std::as_bytes(std::span(first)));
    test::writeFile(golden, std::string_view(reinterpret_cast<const char*>(payload.data.get()), payload.size));
  }
  const std::string saved = test::readFile(golden);
  auto bytes = std::make_shared<std::vector<std::byte>>(std::as_bytes(std::span(saved)).begin(), std::as_bytes(std::span(saved)).end());
  // The pointer shares ownership with the vector but points at its bytes, so the buffer lives as
  // long as anything holds the pointer.
  const file::Unwrapped unwrapped =
      file::unwrapPayload(golden.string(), std::shared_ptr<const std::byte>(bytes, bytes->data()), bytes->size());
  // Must stop the test here, since the string below cannot be built from a null pointer.
  ASSERT_NE(unwrapped.data, nullptr) << golden;
  EXPECT_TRUE(mapsMatch(std::string(reinterpret_cast<const char*>(unwrapped.data), unwrapped.size)));
}

TEST_F(Terrain, CavernsGetTypesAndWormsDigToTheEnd) {
  makeWorld(11);
  // Every cavern must end up with a real type, neither None nor Empty nor beyond Wind. The ten
  // worms share one action. The generator is kept in the global g so that it survives between the
  // frames below.
  EXPECT_EQ(lua(R"(
    terraform.assignCavernTypes(world, data)
    local untyped = 0
    for i = 1, #data.caverns.caverns do
      local t = data.caverns.caverns[i].type
      if t == CavernType.None or t == CavernType.Empty or t > CavernType.Wind then untyped = untyped + 1 end
    end
    local first = terraform.generateCaveEntrances(world, data)
    local worms = #data.caves
    g = WorldGenerator.new(world, data, first)
    return table.concat({ untyped, #first, first[1].name, tostring(first[1].hasBreakpoint), worms }, ' ')
  )"),
            "0 1 CaveWorm false 10");
  // The limit of 2000 frames turns digging that never ends into a failed test instead of a hang.
  for (int frame = 0; frame < 2000 && lua("return tostring(g:getDetails().isCompleted)") != "true"; ++frame)
    WorldGenerator::updateAll(WorldGenerator::Clock::now() + std::chrono::milliseconds(5));
  EXPECT_EQ(lua("return tostring(g:getDetails().isCompleted) .. ' ' .. #data.caves"), "true 0");
}

TEST_F(Terrain, WormsFirstStepGoesFiveCellsDown) {
  // A solid 64 x 64 block makes every carved cell show. The world has no backwall, so digging must
  // manage with the ground layer alone.
  lua(R"(
    local size = TileVector.new(64, 64)
    world = { size = size, map = { ground = TileMap.new(size, 1, 2, 3) } }
    world.map.ground:initialize()
    for y = 0, 63 do for x = 0, 63 do world.map.ground:setFast(TileVector.new(x, y), 1, 0, 1) end end
    data = { rng = Generator.new(3), caves = {} }
  )");
  // No worms: nothing happens, nothing is drawn.
  binding::Table(luaState().get<binding::Table>("data")).set("caves", std::make_shared<std::vector<PerlinWormCave>>());
  const std::vector<TerraformAction> none = digCaveWorm(luaState().get<binding::Table>("world"), luaState().get<binding::Table>("data"));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(lua("return data.rng:getRaw()"), std::to_string(Generator(3).getRaw()));
  // Puts the generator back to its seed, so the dig does not depend on the check above.
  lua("data.rng = Generator.new(3)");
  // One worm of one step at (20, 10): it moves to (20, 15) and carves columns 17 to 22 around row 15.
  lua("data.caves = nil");
  binding::Table data = luaState().get<binding::Table>("data");
  auto caves = std::make_shared<std::vector<PerlinWormCave>>();
  // One step at an angle of 3π/2, whose sine is -1. Rows grow downward, so that direction leads
  // down the map and five cells take row 10 to row 15.
  caves->push_back({{20, 10}, 1, static_cast<float>(3 * std::numbers::pi / 2)});
  data.set("caves", caves);
  // The worm's only step is used up, so no further action comes back.
  EXPECT_TRUE(digCaveWorm(luaState().get<binding::Table>("world"), data).empty());
  const TileMap& ground = map("ground");
  for (int32_t x = 17; x <= 22; ++x) EXPECT_TRUE(ground.get({x, 15}).isEmpty()) << x;
  EXPECT_FALSE(ground.get({16, 15}).isEmpty());
  EXPECT_FALSE(ground.get({23, 15}).isEmpty());
  EXPECT_FALSE(ground.get({20, 3}).isEmpty());  // r is at most 9: row 15 - 9 = 6 is the highest cell carved
  // The revision is the cell the worm started from, in pixels: 20 * 16 = 320 and 10 * 16 = 160.
  EXPECT_EQ(lua("return data.revision.x .. ' ' .. data.revision.y"), "320 160");
  // A recorded write may be in either list, so their sum is checked.
  EXPECT_EQ(ground.getChanged().size() + ground.getPendingChanged().size() > 0, true);  // recorded writes
}

// Open from row 0 down to the last row: the flood never steps outside the mask.
TEST(TerrainFlood, StaysInsideTheMapAndFillsSmallPockets) {
  TerrainInput in;
  in.width = 16;
  in.height = 8;
  in.surfaceLevel = 4;
  in.caveThreshold = 5;  // everything open
  in.regionsAcross = 1;
  in.surface.assign(16, 0);
  std::vector<uint8_t> mask;
  in.cavernThreshold = 16 * 7;  // exactly the open cells below row 0
  // Rows 1 to 7 hold 16 * 7 = 112 open cells, exactly the threshold, and a pocket of that size is
  // still kept.
  WorldCaverns kept = findCaverns(in, mask, {});
  ASSERT_EQ(kept.caverns.size(), 1u);
  EXPECT_EQ(kept.caverns[0].cells.size(), 16u * 7);
  EXPECT_EQ(kept.caverns[0].ceilingCells.size(), 0u);  // row 0 is open above row 1
  EXPECT_EQ(kept.caverns[0].floorCells.size(), 16u);   // the last row rests on the map's edge
  EXPECT_EQ(mask[0], 0);
  // Index 16 is the first cell of row 1. Cells of a kept cavern are marked 2, filled ones 1, and
  // the surface row stays 0.
  EXPECT_EQ(mask[16], 2);
  in.cavernThreshold = 16 * 7 + 1;  // one short: the pocket is filled
  // The same mask is passed again, so the 2s of the first call must be overwritten: with a
  // threshold of 113 the 112 cells become solid.
  EXPECT_TRUE(findCaverns(in, mask, {}).caverns.empty());
  EXPECT_EQ(mask[16], 1);
  EXPECT_EQ(mask[16 * 8 - 1], 1);
}

}  // namespace
}  // namespace torvo::terraform
