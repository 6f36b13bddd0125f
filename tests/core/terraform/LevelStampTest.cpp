/*
 * Builds small levels as JSON, loads them into the `pois` registry, stamps them into a Lua-held
 * world and checks what the stamp left behind. Level cells are relative, so expectations add the
 * stamp offset to them. Results are read from several places: the tile maps, the areas and uids
 * booked in `data.regions`, the log, and the entities in the manager. Script calls go into the Lua
 * table `calls`, which lets one string comparison check both their arguments and their order. A
 * level must be loaded before it is stamped, and tiles that should survive or vanish must be set
 * before the stamp too.
 */
#include "PopulateFixture.h"

#include "../level/LevelFixture.h"

#include "core/LuaComponent.h"
#include "core/item/ItemComponents.h"
#include "core/item/LootType.h"
#include "core/level/Pois.h"
#include "core/overlay/OverlayComponents.h"
#include "core/plant/PlantComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/terraform/LevelStamp.h"
#include "core/world/PlacementComponent.h"

namespace torvo::test {
namespace {

// The pot prefab's Loot component, its clone function and the final lookup on the placed pot share
// this id; they must agree for the lookup to find the component.
constexpr uint32_t LootCid = hash_str32("loot");
// Both the level's own uid and the value `stamp` puts in `data.poi`, so the two must stay equal.
// It is also what appears in a region's `pois` list.
constexpr int32_t Uid = 7;

int kind(PrefabType type) { return static_cast<int>(type); }
int item(ItemType type) { return static_cast<int>(type); }

// Adds GroupID even when the group is blank, but leaves the Prefab field out for an empty list.
// That is how the entity "Nothing" comes to name no prefab.
json entity(const std::string& name, int x, int y, std::vector<int> prefabs, json fields, const std::string& group = "") {
  fields.push_back(fieldJson("GroupID", "String", group));
  if (!prefabs.empty()) fields.push_back(fieldJson("Prefab", "Array<LocalEnum.PrefabType>", prefabs));
  return entityJson(name, x, y, std::move(fields));
}

// A game-shaped level of 8 × 8 tiles: ground, foliage, backwall and transport tiles with preserved
// cells, and entities of every kind the game draws, placed or created, with the settings the level
// editor gives them, among them entities whose values index nothing.
json gameLevel(json fields) {
  // Positions are in pixels, 16 to a cell: (32, 0) is cell (2, 0), which lands on column 188 when
  // stamped at column 186. The first number is the tile kind: 3 becomes brick, 2 becomes moss and
  // 1 marks a preserved cell.
  json tiles = json::array({tilesLayer("Ground", {gridTile(3, 0, 0), gridTile(1, 16, 0), gridTile(2, 32, 0)}),
                            tilesLayer("Foliage", {gridTile(2, 48, 0)}),
                            tilesLayer("Backwall", {gridTile(3, 0, 16), gridTile(1, 16, 16)}),
                            tilesLayer("Transport", {gridTile(3, 64, 0)})});
  // The valid entities differ in the path they take: a forced chest, three seats sharing a group,
  // and an unforced pot with loot and a recipe. The pot lists one item with an empty Quantities
  // list and is still placed, whereas "Short", with two items and one quantity, is refused.
  json entities = json::array({
      entity("Chest", 1, 2, {kind(PrefabType::WoodChest)},
             {fieldJson("State", "Int", 1), fieldJson("Forced_Placement", "Bool", true), fieldJson("Direction", "Int", 3),
              fieldJson("Items", "Array<LocalEnum.ItemType>", {item(ItemType::Wood), item(ItemType::Stone)}),
              fieldJson("Quantities", "Array<Int>", {5, 7})}),
      entity("Seat A", 4, 4, {kind(PrefabType::OldWoodStool), kind(PrefabType::OldWoodTable)},
             {fieldJson("State", "Int", 1), fieldJson("Direction", "Int", 1)}, "set"),
      entity("Seat B", 5, 4, {kind(PrefabType::OldWoodStool), kind(PrefabType::OldWoodTable)},
             {fieldJson("State", "Int", 1), fieldJson("Direction", "Int", 1)}, "set"),
      entity("Seat C", 6, 4, {kind(PrefabType::OldWoodStool), kind(PrefabType::OldWoodTable)},
             {fieldJson("State", "Int", 0), fieldJson("Direction", "Int", 1)}, "set"),
      entity("Pot", 2, 5, {kind(PrefabType::ClayPot)},
             {fieldJson("State", "Int", 0), fieldJson("Forced_Placement", "Bool", false), fieldJson("Direction", "Int", 1),
              fieldJson("Loot", "LocalEnum.LootType", 3), fieldJson("Atlas", "String", "open"),
              fieldJson("Recipe", "String", "pot_recipe"), fieldJson("Items", "Array<Int>", {item(ItemType::Wood)}),
              fieldJson("Quantities", "Array<Int>", json::array())}),
      entity("Bad item", 3, 6, {kind(PrefabType::ClayPot)},
             {fieldJson("State", "Int", 0), fieldJson("Items", "Array<Int>", {500}), fieldJson("Quantities", "Array<Int>", {1})}),
      entity("Short", 4, 6, {kind(PrefabType::ClayPot)},
             {fieldJson("State", "Int", 0), fieldJson("Items", "Array<Int>", {1, 2}), fieldJson("Quantities", "Array<Int>", {1})}),
      entity("Bad loot", 5, 6, {kind(PrefabType::ClayPot)}, {fieldJson("State", "Int", 0), fieldJson("Loot", "Int", 999)}),
      entity("Nothing", 6, 6, {}, {fieldJson("State", "Int", 0)}),
  });
  tiles.push_back(entitiesLayer(std::move(entities)));
  return fileJson({levelJson(Uid, "Camp", std::move(fields), std::move(tiles))});
}

// Margins in tiles, added on both sides of the level when its area is booked. With (2, 1), an 8 x
// 8 level at (186, 20) books x 184, y 19, width 8 + 2 * 2 = 12 and height 8 + 2 * 1 = 10.
json occupies(int x, int y) {
  json fields = levelFields();
  fields.push_back(fieldJson("OccupiesX", "Int", x));
  fields.push_back(fieldJson("OccupiesY", "Int", y));
  return fields;
}

// The populate world with the level's tile types and prefabs, and stand-ins for the scripts the
// stamp calls: each records what it was given in `calls`.
class LevelStamp : public PopulateTest {
protected:
  // The base fixture goes first, because the prefabs, tiles and Lua globals below are added to
  // what it sets up.
  void SetUp() override {
    PopulateTest::SetUp();
    manager().setCloneFunction(FoliageMark::Cid, &FoliageMark::clone);
    manager().setCloneFunction(LootCid, &LuaComponent::clone);
    brick = defineTile("tile.brick");
    moss = defineTile("tile.moss");
    // Among the two tile kinds only moss gets this mark, so the test can tell a foliage ground
    // tile from a plain one such as brick.
    prefab("tile.moss").set(std::make_unique<FoliageMark>());
    // `at` finds entities by their transform, so without this component the placed ones could not
    // be looked up.
    for (PrefabType type : {PrefabType::WoodChest, PrefabType::OldWoodStool, PrefabType::OldWoodTable, PrefabType::ClayPot})
      prefab(name(type)).set(std::make_unique<TransformComponent>());
    // Different hp values make the stool and the table distinguishable after placement, which is
    // how the group test recognises the prototype that was picked.
    prefab(name(PrefabType::OldWoodStool)).set(std::make_unique<StatsComponent>()).hp = 1;
    prefab(name(PrefabType::OldWoodTable)).set(std::make_unique<StatsComponent>()).hp = 2;
    // Stools and tables get no placement component. In the recorded calls they show up only as
    // moves, while the chest and the pot appear with a "force" or "calc" line naming their cell.
    for (PrefabType type : {PrefabType::WoodChest, PrefabType::ClayPot}) prefab(name(type)).set(std::make_unique<PlacementComponent>());
    prefab(name(PrefabType::ClayPot))
        .set(std::make_unique<LuaComponent>("Loot", LootCid, LuaComponent::NotSaved, luaValue("{ key = '' }").as<binding::Table>()));
    // The chest needs an inventory for its items to arrive in. The stack limits of 50 and 20 leave
    // room for the 5 wood and 7 stone that the level asks for.
    lua("Prefab.get('" + std::string(name(PrefabType::WoodChest)) + "'):addInventory({ inventories = { { name = 'storage', size = 8, features = 127 } } }) "
        "Prefab.get('material.wood'):addItem({ stack = 50 }) Prefab.get('material.stone'):addItem({ stack = 20 })");
    pois::reset();
    // `record` looks up the global `calls` each time it runs, so a test may replace that table. A
    // missing recipe is recorded as "nil" instead of raising an error, and `placementPivot` also
    // asserts that it receives a placement and the very world being stamped.
    lua(R"(
      local function record(text) calls[#calls + 1] = text end
      breakItem = function(e) record('break ' .. e.id) end
      placementPivot = function(placement, d, e, w) assert(placement ~= nil and w == world) record('pivot ' .. d .. ' ' .. e.id) end
      World = { move = function(self, e, id) record('move ' .. e.id .. ' ' .. id) end }
      CraftManager = { recipes = { get = function(self, name) record('recipe ' .. name) return { name = name } end } }
      FabricatorSystem = { setRecipe = function(self, e, recipe) record('set ' .. e.id .. ' ' .. tostring(recipe and recipe.name)) end }
    )");
  }
  // Undoes this class's own globals and registry entries before handing over to the base, the
  // reverse of SetUp, so that later tests don't find them.
  void TearDown() override {
    lua("breakItem = nil placementPivot = nil World = nil CraftManager = nil FabricatorSystem = nil");
    pois::reset();
    PopulateTest::TearDown();
  }

  static const char* name(PrefabType type) { return prefabTypeNames[static_cast<size_t>(type)].str(); }
  // The stream is given a pointer into `text`, so the string has to stay alive until loading ends.
  // The path serves as a name here; the content comes from the stream. A later load with the same
  // uid takes the place of the earlier level.
  void load(const json& file) {
    const std::string text = file.dump();
    ReadStream stream(text.data(), text.size());
    pois::loadWorld("pois/camp.ldtk", stream);
  }
  // Gives "0" when the stamp succeeds, the length of the table it returns. When the stamp refuses,
  // the text holds the error message, so callers either compare with "0" or search for a phrase.
  std::string stamp(int x, int y) {
    return lua("data.poi = " + std::to_string(Uid) + " data.poiOffset = TileVector.new(" + std::to_string(x) + ", " + std::to_string(y) +
               ") local result = terraform.applyLdtkLevel(world, data) return #result");
  }
  // The live entity at the cell (by its transform), or null.
  Entity* at(int32_t x, int32_t y) {
    // Slots can be null and are skipped. Comparing floats exactly works because whole multiples of
    // 16 of this size have exact float values: cell (187, 22) is position (2992, 352). If two
    // entities shared a cell, the lower index would be returned.
    for (uint32_t index = manager().offset(); index < manager().count(); ++index) {
      Entity* e = manager().entities[index].get();
      if (e != nullptr && e->has<TransformComponent>() && e->get<TransformComponent>().position == Vector(static_cast<float>(x * 16), static_cast<float>(y * 16)))
        return e;
    }
    return nullptr;
  }
  // Takes Lua's 1-based index, so region 0 is asked for as 1. Areas come out as "x,y,width,height"
  // separated by spaces, and a region without any gives an empty text.
  std::string regionAreas(int region) {
    return lua("local out, list = {}, data.regions[" + std::to_string(region) + "].occupiedAreas for i = 1, #list do local r = list[i] "
               "out[#out + 1] = r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height end return table.concat(out, ' ')");
  }

  uint8_t brick = 0, moss = 0;
};

TEST_F(LevelStamp, GameShapedLevelBooksClearsWritesAndPlacesItsEntities) {
  load(gameLevel(occupies(2, 1)));
  TileMap& ground = layer("ground");
  TileMap& backwall = layer("backwall");
  ground.set({187, 20}, stone, 9);  // under the preserved ground cell (1, 0)
  // Lies under no tile of the level, so it shows that the whole rectangle is cleared and not just
  // the cells that the level paints.
  ground.set({190, 25}, stone, 9);
  backwall.set({187, 21}, stone, 4);  // under the preserved backwall cell (1, 1)
  // This cell is preserved in the ground layer only. Its backwall must be cleared all the same,
  // which shows that each layer follows its own preserved cells.
  backwall.set({187, 20}, stone, 4);

  ASSERT_EQ(stamp(186, 20), "0");
  // The level with its margins is booked in region 0 and, across the border at 192, in region 1;
  // its uid goes to region 0 only.
  EXPECT_EQ(regionAreas(1), "184,19,12,10");
  // Both regions hold the full rectangle, not the part clipped to their own side of column 192.
  EXPECT_EQ(regionAreas(2), "184,19,12,10");
  EXPECT_EQ(lua("local p = data.regions[1].pois return #p .. ' ' .. p[1] .. ' ' .. #data.regions[2].pois"), "1 7 0");
  EXPECT_TRUE(log.mentions("Placing POI Camp at (186, 20, 8, 8)"));

  EXPECT_EQ(ground.get({186, 20}).id, brick);
  EXPECT_EQ(ground.get({187, 20}).id, stone) << "a preserved cell keeps its tile";
  EXPECT_EQ(ground.get({187, 20}).quantity, 9);
  EXPECT_EQ(ground.get({188, 20}).id, moss);
  EXPECT_EQ(ground.get({188, 20}).foliage, moss) << "a foliage ground tile is its own foliage";
  EXPECT_EQ(ground.get({189, 20}).foliage, moss);
  EXPECT_EQ(ground.get({190, 25}).id, 0) << "cleared";
  EXPECT_EQ(backwall.get({186, 21}).id, brick);
  EXPECT_EQ(backwall.get({187, 21}).id, stone);
  EXPECT_EQ(backwall.get({187, 20}).id, 0);
  EXPECT_TRUE(log.mentions("level \"Camp\" has transport tiles, but the world has no transport; they are left out"));

  const uint32_t chestPrototype = prefab(name(PrefabType::WoodChest)).id, pot = prefab(name(PrefabType::ClayPot)).id;
  Entity* chest = at(187, 22);
  ASSERT_NE(chest, nullptr);
  Entity* placedPot = at(188, 25);
  ASSERT_NE(placedPot, nullptr);
  // The seats' cells (4, 4) to (6, 4) become columns 190 to 192, so the last one stands beyond the
  // region border.
  Entity* seats[3] = {at(190, 24), at(191, 24), at(192, 24)};
  for (Entity* seat : seats) ASSERT_NE(seat, nullptr);
  // Either prefab may be drawn, so the first seat's hp serves as the reference instead of a fixed
  // 1 or 2.
  const int32_t seat = seats[0]->get<StatsComponent>().hp;
  for (Entity* s : seats) EXPECT_EQ(s->get<StatsComponent>().hp, seat) << "one group, one prototype";

  const std::string chestId = std::to_string(chest->id), potId = std::to_string(placedPot->id);
  // Lines follow the order of entities in the level. Since the whole text is compared, it also
  // proves that the entities left out made no recorded script call.
  EXPECT_EQ(recordedCalls(), "force " + std::to_string(chestPrototype) + " 187,22\n"
                             "break " + chestId + "\n"
                             "pivot 3 " + chestId + "\n"
                             "move " + std::to_string(seats[0]->id) + " 3\n"
                             "move " + std::to_string(seats[1]->id) + " 3\n"
                             "move " + std::to_string(seats[2]->id) + " 3\n"
                             "calc 3 " + std::to_string(pot) + " 188,25\n"
                             "recipe pot_recipe\n"
                             "set " + potId + " pot_recipe");
  const InventoryComponent& inventory = chest->get<InventoryComponent>();
  EXPECT_TRUE(inventory.has(Item::create(HashString("material.wood"), 5)));
  EXPECT_TRUE(inventory.has(Item::create(HashString("material.stone"), 7)));
  EXPECT_EQ(placedPot->getScript(LootCid).as<binding::Table>().get<std::string>("key"), lootKeys[3]);

  // The entities whose values index nothing are left out, each with a line naming the level.
  EXPECT_TRUE(log.mentions("level \"Camp\", entity \"Bad item\" at (3, 6): item 500 is not an item kind (0 to 181); the entity is left out"));
  EXPECT_TRUE(log.mentions("entity \"Short\" at (4, 6): it lists 2 items but only 1 quantities"));
  EXPECT_TRUE(log.mentions("entity \"Bad loot\" at (5, 6): loot 999 is not a loot table (0 to 146)"));
  EXPECT_TRUE(log.mentions("entity \"Nothing\" at (6, 6): it names no prefab"));
  EXPECT_EQ(at(189, 26), nullptr);
}

// Margins that leave no area book nothing, while the uid still joins the region.
TEST_F(LevelStamp, MarginsThatLeaveNoAreaBookNothing) {
  // A margin of -4 on both sides leaves a width of 8 - 2 * 4 = 0.
  load(gameLevel(occupies(-4, 0)));
  ASSERT_EQ(stamp(20, 20), "0");
  EXPECT_EQ(regionAreas(1), "");
  EXPECT_EQ(lua("return #data.regions[1].pois"), "1");
}

// A level that does not fit, or lacks its margins, is refused before anything changes; a corner
// past the grid's right edge books no region of the next row.
TEST_F(LevelStamp, LevelsOutsideTheWorldAreRefusedAndCornersNeverWrap) {
  load(gameLevel(levelFields()));
  TileMap& ground = layer("ground");
  ground.set({20, 20}, stone, 1);
  // The stone at (20, 20) would have turned to brick had any tile been written before the margins
  // were checked.
  EXPECT_NE(stamp(20, 20).find("level \"Camp\": field \"OccupiesX\" must hold an integer"), std::string::npos);
  EXPECT_EQ(ground.get({20, 20}).id, stone);

  load(gameLevel(occupies(0, 0)));
  // Columns 380 to 387 would be needed, but the last one is 383.
  EXPECT_NE(stamp(380, 20).find("its 8 x 8 tiles at (380, 20) do not fit the world of 384 x 192 tiles"), std::string::npos);
  EXPECT_NE(stamp(-1, 20).find("do not fit"), std::string::npos);
  EXPECT_EQ(lua("return #data.regions[1].pois + #data.regions[2].pois"), "0");

  // A second row of regions is needed to expose a wrap; the fixture's world has just one.
  lua(R"(
    local size = TileVector.new(384, 384)
    world = { id = 3, size = size, map = { ground = TileMap.new(size, 1, 2, 3), backwall = TileMap.new(size, 1, 2, 3) } }
    world.map.ground:initialize() world.map.backwall:initialize()
    data = { rng = Generator.new(5), regionSize = PixelVector.new(2, 2) }
    terraform.setupRegions(world, data)
  )");
  // The level ends exactly at the edge: 376 + 8 = 384, which still fits. Its far corner at column
  // 384 gives region column 384 / 192 = 2, and in a grid two wide that index would be the first
  // region of the next row, `data.regions[3]`.
  ASSERT_EQ(stamp(376, 10), "0");
  EXPECT_EQ(regionAreas(2), "376,10,8,8");
  EXPECT_EQ(regionAreas(3), "") << "the right edge of the grid wrapped into the next row";
}

// An indicator standing over a vein finds it through diagonal neighbours and names its prototype;
// backwall of quantity 1 at most gives nothing.
TEST_F(LevelStamp, IndicatorFindsTheVeinThroughDiagonalsAndNothingOverThinBackwall) {
  TileMap backwall({32, 32}, 1, 2, 3);
  backwall.initialize();
  // `setFast` takes the quantity as its last argument. This cell has only 1, so it is absent from
  // the expected cells although the search is centred on it.
  backwall.setFast({10, 10}, stone, 0, 1);
  backwall.setFast({11, 12}, stone, 0, 5);
  backwall.setFast({12, 13}, stone, 0, 5);
  backwall.setFast({14, 13}, stone, 0, 5);  // a gap of one: not joined
  const terraform::IndicatorFind found = terraform::findIndicatorResource(backwall, {10, 10});
  EXPECT_EQ(found.resource, prefab("material.stone").id);
  EXPECT_EQ(found.cells, (std::vector<TileVector>{{11, 12}, {12, 13}}));

  TileMap thin({8, 8}, 1, 2, 3);
  thin.initialize();
  thin.setFast({1, 1}, stone, 0, 1);
  // The search starts in the map's corner, so it must also cope with neighbours outside the map. A
  // resource of 0 means that nothing was found.
  const terraform::IndicatorFind none = terraform::findIndicatorResource(thin, {0, 0});
  EXPECT_EQ(none.resource, 0u);
  EXPECT_TRUE(none.cells.empty());
}

// A plant starts in a stage that fits the axis it was placed on (one of three here, so the pick is
// certain). An indicator takes the vein in the backwall around it, joined through diagonals, and
// nothing where the level cleared the backwall.
TEST_F(LevelStamp, PlantsStartOnAFittingStageAndIndicatorsMarkTheirVein) {
  const char* sprig = name(PrefabType::Aethersprig);
  const char* device = name(PrefabType::AncientDevice);
  prefab(sprig).set(std::make_unique<TransformComponent>());
  prefab(sprig).set(std::make_unique<RenderComponent>());
  prefab(sprig).set(std::make_unique<PlacementComponent>()).axis.type = PlacementAxisType::Ceiling;
  // The ceiling stage sits in the middle, so index 1 can't be confused with a default of 0 or with
  // simply taking the last stage.
  lua("Prefab.get('" + std::string(sprig) + "'):addPlant({stages = {PlantStageAxis.new('floor', PlacementAxisType.Floor, -1, 0, {}), "
      "PlantStageAxis.new('ceiling', PlacementAxisType.Ceiling, -1, 0, {}), PlantStageAxis.new('wall', PlacementAxisType.RightWall, -1, 0, {})}})");
  prefab(device).set(std::make_unique<TransformComponent>());
  prefab(device).set(std::make_unique<IndicatorComponent>());

  const json still = {fieldJson("State", "Int", 0), fieldJson("Direction", "Int", 1), fieldJson("Forced_Placement", "Bool", false)};
  json entities = json::array({entity("Hanging", 1, 1, {kind(PrefabType::Aethersprig)}, still),
                               entity("Bare", 4, 1, {kind(PrefabType::AncientDevice)}, still),
                               entity("Edge", 7, 7, {kind(PrefabType::AncientDevice)}, still)});
  load(fileJson({levelJson(Uid, "Camp", occupies(0, 0), json::array({entitiesLayer(std::move(entities))}))}));
  TileMap& backwall = layer("backwall");
  // Touches the "Bare" device at (44, 41) diagonally, so it would be found if clearing came after
  // the entities. The level has no tile layers, yet its area is cleared.
  backwall.set({45, 42}, stone, 5);  // inside the level: cleared before the entities come
  // The level covers 40 to 47 on both axes, so clearing leaves this cell and the next alone,
  // within reach of "Edge" at (47, 47).
  backwall.set({48, 48}, stone, 5);  // outside, below and right of the level's last cell
  backwall.set({49, 49}, stone, 5);
  ASSERT_EQ(stamp(40, 40), "0");

  Entity* hanging = at(41, 41);
  ASSERT_NE(hanging, nullptr);
  EXPECT_EQ(hanging->get<PlantComponent>().stageIndex, 1);
  Entity* bare = at(44, 41);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->get<IndicatorComponent>().resource, 0u);
  EXPECT_TRUE(bare->get<IndicatorComponent>().tiles.empty());
  Entity* edge = at(47, 47);
  ASSERT_NE(edge, nullptr);
  const IndicatorComponent& indicator = edge->get<IndicatorComponent>();
  EXPECT_EQ(indicator.resource, prefab("material.stone").id);
  EXPECT_EQ(indicator.tiles.size(), 2u);
  EXPECT_TRUE(indicator.tiles.contains(indicatorTileKey(49, 49)));
}

}  // namespace
}  // namespace torvo::test
