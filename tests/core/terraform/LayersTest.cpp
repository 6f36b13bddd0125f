#include "core/terraform/Layers.h"

#include "base/LuaState.h"
#include "core/world/TileMap.h"
#include "support/LuaRun.h"

#include <gtest/gtest.h>

namespace torvo::terraform {
namespace {

std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

// A 13 × 4-region world of soil (id 1) under a flat surface at row 400, regions and biomes made.
class Layers : public ::testing::Test {
protected:
  void SetUp() override {
    lua(R"(
      local size = TileVector.new(13 * 192, 4 * 192)
      world = { size = size, map = { ground = TileMap.new(size, 1, 2, 3), backwall = TileMap.new(size, 1, 2, 3) } }
      world.map.ground:initialize() world.map.backwall:initialize()
      data = { regionSize = PixelVector.new(13, 4), rng = Generator.new(5), surfaceLevel = 480, soilID = 1 }
      terraform.setupRegions(world, data)
      terraform.assignRegionBiomes(world, data)
      local flat = {}
      for x = 1, 13 * 192 do flat[x] = 400 end
      data.flat = flat
      function tile(map, x, y) return world.map[map]:get(TileVector.new(x, y)).id end
    )");
    ground().setFast({0, 0}, 0, 0, 0);
    for (int32_t y = 400; y < 4 * 192; ++y)
      for (int32_t x = 0; x < 13 * 192; ++x) {
        ground().setFast({x, y}, 1, 0, 1);
        backwall().setFast({x, y}, 1, 0, 1);
      }
    ground().setFast({100, 402}, 0, 0, 0);  // an open cell under the surface
    auto surface = std::make_shared<std::vector<int32_t>>(13 * 192, 400);
    binding::Table(luaState().get<binding::Table>("data")).set("surface", surface);
  }
  void TearDown() override { lua("world = nil data = nil collectgarbage()"); }
  static TileMap& ground() { return *luaState().get<binding::Table>("world").get<binding::Table>("map").get<TileMap*>("ground"); }
  static TileMap& backwall() { return *luaState().get<binding::Table>("world").get<binding::Table>("map").get<TileMap*>("backwall"); }
};

TEST_F(Layers, SurfaceTileDomesOverTheBiomeAndDrawsFromTheWorldsGenerator) {
  // A biome no region has: nothing changes, nothing is drawn.
  EXPECT_EQ(lua("data.tileID = 9 data.biome = BiomeType.Sky + 1000 data.rng = Generator.new(5) "
                "terraform.applySurfaceTileToBiome(world, data) return tostring(data.rng:getRaw() == Generator.new(5):getRaw())"),
            "true");
  EXPECT_EQ(lua("data.rng = Generator.new(5) data.biome = BiomeType.Start terraform.applySurfaceTileToBiome(world, data)"), "");
  // The Start band is columns 5 to 7: 960 .. 1535. One cell deep at its first column, deepest mid-way.
  EXPECT_EQ(lua("return tile('ground', 960, 400) .. tile('ground', 960, 401) .. tile('ground', 959, 400) .. tile('ground', 1248, 460)"),
            "9119");
  // An open cell in the band stays open; the backwall behind it takes the tile.
  lua("data.biome = data.regions[27].biome terraform.applySurfaceTileToBiome(world, data)");
  EXPECT_EQ(lua("return tile('ground', 100, 402) .. tile('backwall', 100, 402)"), "09");
}

TEST_F(Layers, NoiseLayersPaintSoilOnTheirLayerOnly) {
  lua("data.tileID = 7 data.layer = TileLayerType.NONE data.frequency = 40 data.octaves = 3 data.threshold = 0.5 "
      "terraform.applyTileWithPerlinNoise(world, data)");
  int painted = 0, groundPainted = 0;
  for (int32_t y = 400; y < 4 * 192; ++y)
    for (int32_t x = 0; x < 13 * 192; x += 7) {
      painted += backwall().get({x, y}).id == 7;
      groundPainted += ground().get({x, y}).id == 7;
    }
  EXPECT_GT(painted, 100);
  EXPECT_EQ(groundPainted, 0);
  // Painted cells are no longer soil: a second pass with another tile never replaces them.
  lua("data.tileID = 8 terraform.applyTileWithPerlinNoise(world, data)");
  int kept = 0;
  for (int32_t y = 400; y < 4 * 192; ++y)
    for (int32_t x = 0; x < 13 * 192; x += 7) kept += backwall().get({x, y}).id == 7;
  EXPECT_EQ(kept, painted);
}

TEST_F(Layers, AdaptationsFillRegionsAndDitherTheirBorders) {
  lua("terraform.assignBiomeTileAdaptations(world, data)");
  const auto adaptation = [](int32_t x, int32_t y) { return ground().get({x, y}).adaptation; };
  // Region 32 (column 6, row 2) is Start: adaptation 1 well inside it.
  EXPECT_EQ(adaptation(6 * 192 + 96, 2 * 192 + 96), 1);
  EXPECT_EQ(adaptation(96, 96), 0);  // a region without a biome has none
  // Between the Start band (columns 5-7) and its right neighbour, a strip 16 columns each side.
  const int32_t border = 8 * 192;
  for (int32_t y = 2 * 192; y < 4 * 192; ++y) ASSERT_EQ(adaptation(border - 17, y), 1) << y;
  int mixed = 0;
  for (int32_t x = border - 16; x < border + 16; ++x) mixed += adaptation(x, 2 * 192 + 10) == 1;
  EXPECT_GT(mixed, 4);
  EXPECT_LT(mixed, 28);
}

}  // namespace
}  // namespace torvo::terraform
