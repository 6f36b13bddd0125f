#include "PopulateFixture.h"

#include "core/render/TransformComponent.h"
#include "core/terraform/Resources.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"

#include <algorithm>
#include <cmath>

namespace torvo::test {
namespace {

using terraform::boundingRect;
using terraform::ResourceDistance;
using terraform::WorldRegion;

// Tile types for the hosts and an ore; a wellspring of water that also carries a conduit; the
// resource inputs of the data table.
class RegionResources : public PopulateTest {
protected:
  void SetUp() override {
    PopulateTest::SetUp();
    sand = defineTile("material.sand");
    sandstone = defineTile("tile.sandstone");
    ore = defineTile("material.iron_ore");
    Entity& well = prefab("environment.water_wellspring");
    well.set(std::make_unique<TransformComponent>());
    well.set(std::make_unique<WellspringComponent>()).type = FluidType::Water;
    well.set(std::make_unique<ConduitComponent>());
    wellspring = well.id;
    oreId = prefab("material.iron_ore").id;
    table("data").set("surface", std::make_shared<std::vector<int32_t>>(384, 30));
    lua(R"(
      data.densityMultiplier, data.densityVariance, data.nodeAmount = 50, 0, IntRange.new(400, 400)
      data.quantityBase, data.quantityScale, data.quantityVariance = 500, 0, 0
      data.generationBase, data.generationScale, data.generationVariance = 100, 10, 0.5
    )");
  }

  void fillBackwall(int32_t x0, int32_t x1) {
    TileMap& backwall = layer("backwall");
    for (int32_t y = 0; y < backwall.height; ++y)
      for (int32_t x = x0; x < x1; ++x) backwall.setFast({x, y}, soil, 0, 1);
  }
  const std::vector<terraform::ResourceNode>& nodes() {
    return *table("data").get<std::shared_ptr<std::vector<terraform::ResourceNode>>>("resourceNodes");
  }

  uint8_t sand = 0, sandstone = 0, ore = 0;
  uint32_t wellspring = 0, oreId = 0;
};

TEST(BoundingRect, HoldsEveryCellHalfOpenAndNothingForNoCells) {
  const std::vector<TileVector> cells = {{5, 9}, {7, 4}, {6, 6}};
  const TileRect r = boundingRect(cells);
  EXPECT_EQ(r, TileRect(5, 4, 3, 6));
  WorldRegion region;
  region.addOccupied(r);
  for (const TileVector& c : cells) EXPECT_TRUE(region.isOccupied(c)) << c.x << ", " << c.y;
  EXPECT_FALSE(region.isOccupied({8, 4}));
  EXPECT_EQ(boundingRect({{3, 3}}), TileRect(3, 3, 1, 1));
  const TileRect none = boundingRect({});
  EXPECT_EQ(none.width * none.height, 0);
}

// A vein of size 10 writes the ore into its first 10 cells and host rock into 15 more; a seed
// without soil or stone around it grows no further.
TEST_F(RegionResources, VeinTakesItsSizeInOreThenHostRock) {
  fillBackwall(0, 384);
  TileMap& backwall = layer("backwall");
  Generator rng(3);
  const terraform::VeinGrowth growth{rng, backwall, soil, stone};
  const std::vector<TileVector> cells = terraform::growResourceNode(growth, ore, sand, IntRange(40, 40), 10, {100, 100});
  ASSERT_EQ(cells.size(), 25u);
  EXPECT_EQ(cells[0], TileVector(100, 100));
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(backwall.get(cells[i]).id, i < 10 ? ore : sand) << i;
    EXPECT_EQ(backwall.get(cells[i]).quantity, 40);
  }
  backwall.setFast({300, 10}, 0, 0, 0);
  backwall.setFast({300, 9}, ore, 0, 1);
  backwall.setFast({300, 11}, ore, 0, 1);
  backwall.setFast({299, 10}, ore, 0, 1);
  backwall.setFast({301, 10}, ore, 0, 1);
  EXPECT_EQ(terraform::growResourceNode(growth, ore, sand, IntRange(1, 1), 10, {300, 10}).size(), 1u);
}

// Amount 2 at density 50 is one node taking the whole total of 100 cells of ore (and 150 of
// stone), seeded in the start region's strip 25 rows below the surface.
TEST_F(RegionResources, OneNodeTakesTheWholeTotalAndTheStartRegionUsesItsStrip) {
  fillBackwall(0, 384);
  lua("data.startRegionID = 0 data.regions[1].requiredResources = { items = { [" + std::to_string(oreId) + "] = 2 } }");
  EXPECT_EQ(lua("return #terraform.spreadRegionResources(world, data)"), "0");
  ASSERT_EQ(nodes().size(), 1u);
  const terraform::ResourceNode& node = nodes()[0];
  EXPECT_EQ(node.resource, oreId);
  EXPECT_TRUE(TileRect(80, 55, 32, 8).contains(node.seed.x, node.seed.y)) << node.seed.x << ", " << node.seed.y;
  ASSERT_EQ(node.tiles.size(), 250u);
  const TileMap& backwall = layer("backwall");
  const auto count = [&](uint8_t id) { return std::count_if(node.tiles.begin(), node.tiles.end(), [&](const TileVector& c) { return backwall.get(c).id == id; }); };
  EXPECT_EQ(count(ore), 100);
  EXPECT_EQ(count(stone), 150);
  // The vein is booked in its region, reported per resource and region, and every cell of it is occupied.
  EXPECT_EQ(lua("local veins = data.resources[" + std::to_string(oreId) + "][0] return #veins .. ' ' .. #veins[1] .. ' ' .. #data.regions[1].occupiedAreas"), "1 250 1");
  for (const TileVector& c : node.tiles) ASSERT_TRUE(lua("return tostring(data.regions[1]:isOccupied(TileVector.new(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")))") == "true");
}

// An area without a single soil cell no longer searches for ever: it is logged and skipped.
TEST_F(RegionResources, AnAreaWithoutSoilIsLoggedAndSkipped) {
  fillBackwall(192, 384);  // soil only in region 1
  lua("data.regions[1].requiredResources = { items = { [" + std::to_string(oreId) + "] = 2 } } "
      "data.regions[2].requiredResources = { items = { [" + std::to_string(oreId) + "] = 2 } }");
  EXPECT_EQ(lua("return #terraform.spreadRegionResources(world, data)"), "0");
  EXPECT_TRUE(log.mentions("the area (16, 16, 160, 160) of region 0 has no soil to seed resource " + std::to_string(oreId)));
  ASSERT_EQ(nodes().size(), 1u);
  EXPECT_GE(nodes()[0].seed.x, 192);
  caverns->byRegion.erase(0);
  const std::string error = lua("return terraform.spreadRegionResources(world, data)");
  EXPECT_NE(error.find("region 0 requires resources but has no cavern"), std::string::npos) << error;
}

// Wellsprings go into the region's caverns, as many as the amount draws, the cavern that takes
// them becomes a water cavern, their generation varies around the region's; the conduit goes on
// the surface.
TEST_F(RegionResources, WellspringsFillTheRegionsCavernsAndTypeThem) {
  caverns->caverns.push_back(cavern(2, 300, 120, 30, 5));
  caverns->byRegion[1] = {1, 2};
  lua("data.regions[2].requiredResources = { items = { [" + std::to_string(wellspring) + "] = 3 } }");
  Generator replica(5);
  replica.getBool();
  replica.getInt(2);
  const int32_t count = std::max(1, static_cast<int32_t>(std::round(replica.get(1.5f) + 3 / 1.5f)));
  EXPECT_EQ(lua("return #terraform.spreadRegionResources(world, data)"), "0");

  EXPECT_EQ(lua("local n = 0 for _, c in ipairs(calls) do if c:find('^calc') then n = n + 1 end end return n"), std::to_string(count));
  int water = 0;
  for (const terraform::WorldCavern& c : caverns->caverns) water += c.type == terraform::CavernType::Water;
  EXPECT_EQ(water, 1);
  for (uint32_t index = manager().offset(); index < manager().count(); ++index) {
    const Entity* e = manager().entities[index].get();
    // The conduit's stand-in placement on the surface (row 30) is a clone of the same prototype.
    if (e == nullptr || !e->has<WellspringComponent>() || e->get<TransformComponent>().position.y == 30 * 16) continue;
    EXPECT_GE(e->get<WellspringComponent>().generation, 60);
    EXPECT_LE(e->get<WellspringComponent>().generation, 180);
    EXPECT_TRUE(lua("return tostring(data.regions[2]:isOccupied(TileVector.new(" + std::to_string(static_cast<int>(e->get<TransformComponent>().position.x / 16)) + ", " +
                    std::to_string(static_cast<int>(e->get<TransformComponent>().position.y / 16)) + ")))") == "true");
  }
  const std::string conduit = lua("for _, c in ipairs(calls) do if c:find('^force') then return c end end");
  EXPECT_EQ(conduit.rfind("force " + std::to_string(wellspring) + " ", 0), 0u) << conduit;
  EXPECT_EQ(conduit.substr(conduit.size() - 3), ",30");

  // No cavern takes one: the region goes without, and the log says so.
  lua("calls = {} refuse = function() return true end");
  lua("terraform.spreadRegionResources(world, data)");
  EXPECT_TRUE(log.mentions("no cavern of region 1 took ")) << recordedCalls();
}

TEST_F(RegionResources, DisallowedByDistanceAndBiome) {
  lua("w2 = { size = TileVector.new(13 * 192, 4 * 192) } d2 = { regionSize = PixelVector.new(13, 4) } "
      "terraform.setupRegions(w2, d2) d2.regions[30].biome = BiomeType.Fire");
  const auto fireOrWater = static_cast<BiomeType>(static_cast<uint32_t>(BiomeType::Fire) | static_cast<uint32_t>(BiomeType::Water));
  table("d2").set("resourceDistances", std::make_shared<std::vector<ResourceDistance>>(std::vector<ResourceDistance>{
                                           {10, 4, BiomeType::All}, {11, 3, BiomeType::Fire}, {12, 3, BiomeType::Water}, {13, 0, fireOrWater}}));
  lua("terraform.disallowResources(w2, d2)");
  const auto listed = [](int region) {
    return lua("local out = {} local list = d2.regions[" + std::to_string(region) + "].disallowedResources for i = 1, #list do out[#out + 1] = list[i] end return table.concat(out, ' ')");
  };
  EXPECT_EQ(lua("return d2.regions[30].distance.x + d2.regions[30].distance.y"), "3");
  EXPECT_EQ(listed(30), "10 12");
  EXPECT_EQ(listed(33), "10 11 12");  // the start region: biome None admits every biome, distance 0 only the last
  lua("w2 = nil d2 = nil");
}

}  // namespace
}  // namespace torvo::test
