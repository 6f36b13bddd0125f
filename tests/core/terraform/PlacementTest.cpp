#include "PopulateFixture.h"

#include "base/time/Time.h"
#include "core/terraform/ActionRunner.h"
#include "core/terraform/Placement.h"

#include <set>
#include <sstream>

namespace torvo::test {
namespace {

// The cells ("x,y") of the recorded calls of that kind.
std::vector<TileVector> calledCells(const std::string& kind) {
  std::vector<TileVector> cells;
  std::istringstream lines(PopulateTest::recordedCalls());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kind, 0) != 0) continue;
    const size_t space = line.rfind(' '), comma = line.rfind(',');
    cells.push_back({std::stoi(line.substr(space + 1, comma - space - 1)), std::stoi(line.substr(comma + 1))});
  }
  return cells;
}

using Populate = PopulateTest;

// 120 floor cells and amount 5 make 12 picks; every pick takes a cell of its own, also when the
// weights always choose the same prototype, and a cell of an occupied area is never offered.
TEST_F(Populate, EntitiesInCavernSpreadOverTheFloorAndAvoidOccupiedAreas) {
  const uint32_t a = prefab("test.crystal").id, b = prefab("test.rock").id;
  lua("data.regions[1]:addOccupied(TileRect.new(20, 40, 40, 5))");
  const std::string ids = lua("local ids = terraform.createEntitiesInCavern(world, data, 0, { " + std::to_string(a) + ", " +
                              std::to_string(b) + " }, { 1, 0 }, 5) "
                              "local live = 0 for _, id in ipairs(ids) do if EntityManager.has(id) then live = live + 1 end end "
                              "return #ids .. ' ' .. live");
  EXPECT_EQ(ids, "12 12");
  const std::vector<TileVector> cells = calledCells("calc 3 " + std::to_string(a) + " ");
  ASSERT_EQ(cells.size(), 12u) << recordedCalls();
  std::set<std::pair<int32_t, int32_t>> distinct;
  for (const TileVector& c : cells) {
    distinct.insert({c.x, c.y});
    EXPECT_EQ(c.y, 44);
    EXPECT_GE(c.x, 60) << "offered a cell of the occupied area";
    EXPECT_LT(c.x, 140);
  }
  EXPECT_EQ(distinct.size(), 12u) << recordedCalls();
}

TEST_F(Populate, ARefusedOrFailingPlacementPlacesNothingAndGoesOn) {
  const uint32_t a = prefab("test.crystal").id;
  lua("refuse = function(_, x) return x % 2 == 0 end");
  EXPECT_EQ(lua("return #terraform.createEntitiesInCavern(world, data, 1, { " + std::to_string(a) + " }, { 1 }, 5)"), "4");
  for (const TileVector& c : calledCells("calc")) EXPECT_GE(c.x, 220);

  lua("architect.calculateCreatePlacement = function() error('no room') end");
  EXPECT_EQ(lua("return #terraform.createEntitiesInCavern(world, data, 1, { " + std::to_string(a) + " }, { 1 }, 5)"), "0");
  EXPECT_TRUE(log.mentions("Error creating entity in cavern: ")) << log.texts().size();
  EXPECT_TRUE(log.mentions("no room"));
  EXPECT_NE(lua("return terraform.createEntitiesInCavern(world, data, 9, {}, {}, 5)").find("cavern 9 is not one of the 2 caverns"), std::string::npos);
}

// Foliage lands only on soil right under floor cells, only its foliage byte changes, and each pick
// takes a cell of its own.
TEST_F(Populate, FoliageGoesOnTheSoilUnderFloorCellsOnePickPerCell) {
  TileMap& ground = layer("ground");
  for (int32_t x = 20; x < 140; ++x) ground.set({x, 45}, x % 2 == 0 ? soil : stone, 7);
  ground.set({30, 43}, soil, 1);  // soil inside the cavern, not under a floor cell
  lua("terraform.placeFoliageInCavern(world, data, 0, { 9 }, { 1 }, 5)");
  int changed = 0;
  for (int32_t y = 0; y < ground.height; ++y) {
    for (int32_t x = 0; x < ground.width; ++x) {
      const Tile& t = ground.get({x, y});
      if (t.foliage == 0) continue;
      ++changed;
      EXPECT_EQ(y, 45);
      EXPECT_EQ(t.id, soil) << x;
      EXPECT_EQ(t.foliage, 9);
      EXPECT_EQ(t.quantity, 7);
    }
  }
  EXPECT_EQ(changed, 12);
}

// A foliage fast-forward grows the placed moss over the soil and hands the game clock back as it
// found it; the time it stood for goes onto the generation's own clock.
TEST_F(Populate, SimulateFoliageGrowsWithoutMovingTheGameClock) {
  const uint8_t moss = foliage("garden.moss", "type = FoliageType.Overlay, growChance = 99, compatibilities = { Prefab.getID('tile.soil') }");
  TileMap& ground = layer("ground");
  for (int32_t x = 0; x < 60; ++x) ground.setFast({x, 50}, soil, 0, 1);
  ground.setFoliage({30, 50}, tileOf(moss));
  lua("world.foliage = FoliageHandler.new(world.map.ground, world.map.backwall) world.foliage:setGenerator(data.rng)");
  SetGameTicks(5000);
  const uint64_t simulated = terraform::simulatedTicks();
  EXPECT_EQ(lua("return #terraform.simulateFoliage(world, data)"), "0");
  EXPECT_EQ(GetGameTicks(), 5000u);
  EXPECT_EQ(terraform::simulatedTicks() - simulated, 200u * 120000u);
  int covered = 0;
  for (int32_t x = 0; x < 60; ++x) covered += ground.get({x, 50}).foliage == tileOf(moss);
  EXPECT_EQ(covered, 60);
  // Without a handler nothing is simulated.
  EXPECT_EQ(lua("world.foliage = nil return #terraform.simulateFoliage(world, data)"), "0");
}

TEST_F(Populate, SpawnerInTheStartRegionOnTheSurfaceOnlyTriesTheSurface) {
  const uint32_t spawner = prefab("monster.test_spawner").id;
  table("data").set("surface", std::make_shared<std::vector<int32_t>>(384, 30));
  lua("data.regions[1].isSurface = true data.startRegionID = 0 refuse = function() return true end");
  lua("terraform.spreadMonsterSpawner(world, data, 0, " + std::to_string(spawner) + ")");
  const std::vector<TileVector> forced = calledCells("force");
  EXPECT_EQ(forced.size(), 5u) << recordedCalls();
  EXPECT_TRUE(calledCells("calc").empty()) << recordedCalls();
  for (const TileVector& c : forced) {
    EXPECT_GE(c.x, 16);
    EXPECT_LE(c.x, 176);
    EXPECT_EQ(c.y, 30);
  }

  // Below the surface the spawner goes into a cavern, inside the region's inset area; one success
  // ends the tries.
  lua("calls = {} refuse = nil");
  lua("terraform.spreadMonsterSpawner(world, data, 1, " + std::to_string(spawner) + ")");
  const std::vector<TileVector> tried = calledCells("calc");
  ASSERT_EQ(tried.size(), 1u) << recordedCalls();
  EXPECT_TRUE(TileRect(208, 16, 160, 160).contains(tried[0].x, tried[0].y));
  EXPECT_NE(lua("terraform.spreadMonsterSpawner(world, data, 2, " + std::to_string(spawner) + ")").find("region 2 is not one of the 2"),
            std::string::npos);
}

TEST_F(Populate, AncientTechGoesIntoOneCavernOfEveryRegionWithCaverns) {
  const uint32_t tech = prefab("environment.ancient_tech_entangled").id;
  // Region 0 refuses its cells left of column 60: the rule offers cells until one takes it.
  lua("refuse = function(_, x) return x < 60 end");
  EXPECT_EQ(lua("return #terraform.spreadAncientTech(world, data)"), "0");
  std::vector<TileVector> inRegion[2];
  for (const TileVector& c : calledCells("calc 3 " + std::to_string(tech) + " ")) inRegion[c.x / 192].push_back(c);
  ASSERT_FALSE(inRegion[0].empty());
  for (size_t i = 0; i + 1 < inRegion[0].size(); ++i) EXPECT_LT(inRegion[0][i].x, 60);
  EXPECT_GE(inRegion[0].back().x, 60);
  ASSERT_EQ(inRegion[1].size(), 1u) << recordedCalls();
  EXPECT_TRUE(TileRect(208, 16, 160, 160).contains(inRegion[1][0].x, inRegion[1][0].y));
  EXPECT_EQ(lua("return #calls"), std::to_string(inRegion[0].size() + 1));
}

}  // namespace
}  // namespace torvo::test
