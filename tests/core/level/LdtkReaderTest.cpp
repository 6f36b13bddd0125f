/*
 * Checks how level files in the editor's JSON form become LdtkWorld data. A test builds JSON with
 * the fixture's helpers, reads it through read or readLevel, and compares the resulting levels,
 * layers, tiles and entities, or the text of the log or exception. Two grades of fault are kept
 * apart: a bad value is logged and replaced by a default or left out, while a structural fault
 * throws and no world is returned. Pixel sizes and positions turn into cells of 16 pixels. Many
 * tests pass only Type and Impact, the two level fields that the reader insists on.
 */
#include "LevelFixture.h"

#include "core/item/LootType.h"
#include "core/transport/TransportComponents.h"

#include <variant>

namespace torvo::test {
namespace {

TEST_F(LevelTest, ReadsWorldAndLevelProperties) {
  const LdtkWorld world = read(fileJson({levelJson(7, "Cave", levelFields(3, 1), json::array())}));
  // Grid sizes are stored in cells: the fixture's 256 and 512 pixels divided by 16 give 16 and 32.
  EXPECT_EQ(world.worldGridWidth, 16);
  EXPECT_EQ(world.worldGridHeight, 32);
  EXPECT_EQ(world.worldLayout, "Free");
  ASSERT_EQ(world.levels.size(), 1u);
  const LdtkLevel& level = *world.levels[0];
  EXPECT_EQ(level.identifier, "Cave");
  EXPECT_EQ(level.uid, 7);
  // The level is 128 by 136 pixels. 136 / 16 is 8.5, and the half cell is dropped.
  EXPECT_EQ(level.size, TileVector(8, 8));
  EXPECT_EQ(level.type, 3);
  EXPECT_EQ(level.impact, 1);
  // The listed biomes 2 and 8 are combined into one number, 10, so each biome value has to keep a
  // bit of its own.
  EXPECT_EQ(level.biomes, 10);
  EXPECT_EQ(level.quantity, IntRange(1, 3));
  // The fixture writes null for GroupID; on a level that reads as an empty text and is no error.
  EXPECT_EQ(level.groupID, "");
  EXPECT_TRUE(level.onSurface);
  EXPECT_TRUE(level.hasTag(HashString("boss")));
  EXPECT_FALSE(level.hasTag(HashString("village")));
}

// Biomes and Quantity are present but empty, while GroupID, Relationships, Tags and OnSurface are
// missing altogether. Neither form is an error, and both leave the member at its default.
TEST_F(LevelTest, AbsentOptionalFieldsKeepTheirDefaults) {
  const LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1),
                                     fieldJson("Biomes", "Array<Int>", json::array()),
                                     fieldJson("Quantity", "Array<Int>", json::array())});
  EXPECT_EQ(level.biomes, 0);
  EXPECT_EQ(level.quantity, IntRange(0, 0));
  EXPECT_FALSE(level.onSurface);
  EXPECT_TRUE(level.relationships.empty());
}

// Each value as the editor writes it, with the field type it stands under.
TEST_F(LevelTest, ConvertsFieldValues) {
  // The expected variant alternative matters as much as the number: int32_t and float are
  // different alternatives, so an integer 2 would not equal 2.0f. Tile rectangles arrive in pixels
  // and are cut to whole cells (h 56 / 16 gives 3), whereas points already arrive in cells. Enum
  // names are looked up only under a LocalEnum or ExternEnum prefix; under the bare type "Biome"
  // the text "Fire" stays a text.
  struct Case {
    json value;
    const char* type;
    LdtkValue expected;
  };
  const Case cases[] = {
      {5, "Int", int32_t{5}},
      {-3, "Float", int32_t{-3}},  // a whole number is an integer whatever the type says
      {2.5, "Float", 2.5f},
      {true, "Bool", true},
      {json{{"x", 32}, {"y", 16}, {"w", 16}, {"h", 56}}, "Tile", TileRect(2, 1, 1, 3)},
      {json{{"cx", 3}, {"cy", -4}}, "Point", TileVector(3, -4)},
      {"#FF8000", "Color", LdtkColor{0xFF8000}},
      {"Fire", "LocalEnum.Biome", int32_t{2}},
      {"Water", "ExternEnum.Biome", int32_t{8}},
      {"Medium", "LocalEnum.PointOfInterestImpact", int32_t{2}},  // an engine enum, read behind its proxy
      {"Fire", "LocalEnum.Missing", int32_t{0}},
      {"Lava", "LocalEnum.Biome", int32_t{0}},
      {"hello", "String", std::string("hello")},
      {"Fire", "Biome", std::string("Fire")},
      {nullptr, "String", std::monostate{}},
      {json::object(), "String", std::monostate{}},
      {"#FF80", "Color", std::monostate{}},
  };
  for (const Case& c : cases) {
    // F is read by a generic lookup, with Type and Impact there only because the level would be
    // refused without them. The level is not const because getField may add an entry.
    LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1), fieldJson("F", c.type, c.value)});
    EXPECT_EQ(level.getField(HashString("F")).value, c.expected) << c.value.dump() << " as " << c.type;
    EXPECT_EQ(level.getField(HashString("F")).type, c.type);
  }
  // The log gathers messages over the whole loop, so it is searched once after it. An unknown
  // table or name gives 0 along with a message, and a malformed colour leaves the field without a
  // value.
  EXPECT_TRUE(log.mentions("there is no enum table Missing"));
  EXPECT_TRUE(log.mentions("enum Biome has no number for \"Lava\""));
  EXPECT_TRUE(log.mentions("Level file pois/test.ldtk, level \"Cave\", field \"F\": \"#FF80\" is no colour"));
}

TEST_F(LevelTest, EnumTablesAreReadWithoutRunningScripts) {
  // Any ordinary lookup in Trap would call __index, set the global flag and yield 5. The reader
  // must therefore do a raw lookup, which finds no "A" and gives 0, the same result as for an
  // unknown name.
  ASSERT_TRUE(luaState().run("called = false; Trap = setmetatable({}, {__index = function() called = true; return 5 end})").valid());
  LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1), fieldJson("F", "LocalEnum.Trap", "A")});
  EXPECT_EQ(level.getField(HashString("F")).value, LdtkValue(int32_t{0}));
  EXPECT_EQ(runLua(luaState(), "return called"), "false");
  // Clears both globals so that they do not stay behind in the Lua state.
  luaState().run("Trap = nil called = nil");
}

TEST_F(LevelTest, ArrayFieldsHoldTheirElementType) {
  LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1),
                               fieldJson("Points", "Array<Point>", {{{"cx", 1}, {"cy", 2}}, {{"cx", 3}, {"cy", 4}}})});
  const LdtkField& points = level.getField(HashString("Points"));
  // The Array<...> wrapper is stripped from the type, and the elements land in values, each
  // converted as a single Point would be.
  EXPECT_EQ(points.type, "Point");
  ASSERT_EQ(points.values.size(), 2u);
  EXPECT_EQ(points.values[1], LdtkValue(TileVector(3, 4)));
}

// Looking up an unknown name changes the level: an empty field is added and returned. The second
// lookup finds that same entry, so the list grows by one and not by two.
TEST_F(LevelTest, GetFieldOfAMissingNameAddsAnEmptyField) {
  LdtkLevel level = readLevel(levelFields());
  const size_t before = level.fields.size();
  LdtkField& missing = level.getField(HashString("Nothing"));
  EXPECT_TRUE(missing.isNone());
  EXPECT_TRUE(missing.identifier.empty());
  EXPECT_EQ(level.fields.size(), before + 1);
  EXPECT_EQ(&level.getField(HashString("Nothing")), &missing);
}

TEST_F(LevelTest, ReadsRelationshipsByTheFirstMatch) {
  // The pattern needs one word, a space, and two numbers parted by a comma and a space. It may
  // start anywhere in the text, so "Old Village [2, 5]" yields only "Village", and only the first
  // match counts: "Fort" is dropped after "Camp". Without the space after the comma nothing
  // matches. A number too large for 32 bits discards the relationship and is logged.
  struct Case {
    const char* text;
    bool found;
    const char* name;
    IntRange distance;
  };
  const Case cases[] = {
      {"Village [2, 5]", true, "Village", {2, 5}},
      {"Old Village [2, 5]", true, "Village", {2, 5}},
      {"Village [2, 5] x", true, "Village", {2, 5}},
      {"Village [2,5]", false, "", {}},
      {"[2, 5]", false, "", {}},
      {"Village [99999999999, 5]", false, "", {}},
      {"Camp [0, 12] and Fort [1, 2]", true, "Camp", {0, 12}},
  };
  for (const Case& c : cases) {
    const LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1),
                                       fieldJson("Relationships", "Array<String>", {c.text})});
    ASSERT_EQ(level.relationships.size(), c.found ? 1u : 0u) << c.text;
    // Without a match the list is empty, so there is no element 0 to look at.
    if (!c.found) continue;
    EXPECT_EQ(level.relationships[0].name, c.name) << c.text;
    EXPECT_EQ(level.relationships[0].distance, c.distance) << c.text;
  }
  EXPECT_TRUE(log.mentions("has a distance beyond 32 bits"));
}

// The regular-expression matcher recurses per character: a huge text must not reach it.
TEST_F(LevelTest, HugeRelationshipTextIsIgnored) {
  // 200000 letters plus the 7 characters of " [1, 2]" make the 200007 bytes named in the message.
  // The text would match if it were tried, so only the length limit of 256 can keep it out.
  const std::string huge = std::string(200000, 'a') + " [1, 2]";
  const LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1),
                                     fieldJson("Relationships", "Array<String>", {huge, "Town [1, 2]"})});
  // An overlong text is skipped on its own; the next one in the same field is still read.
  ASSERT_EQ(level.relationships.size(), 1u);
  EXPECT_EQ(level.relationships[0].name, "Town");
  EXPECT_TRUE(log.mentions("field \"Relationships\": a text of 200007 bytes is longer than 256; ignored"));
}

// A range needs both ends. With one number the reader does not guess the other but logs the field
// and keeps {0, 0}, and the level itself is still read.
TEST_F(LevelTest, QuantityWithOneElementIsLoggedAndLeftEmpty) {
  const LdtkLevel level = readLevel({fieldJson("Type", "Int", 1), fieldJson("Impact", "Int", 1),
                                     fieldJson("Quantity", "Array<Int>", {4})});
  EXPECT_EQ(level.quantity, IntRange(0, 0));
  EXPECT_TRUE(log.mentions("Level file pois/test.ldtk, level \"Cave\", field \"Quantity\": needs two numbers"));
}

// A tile's number picks a custom data entry of the tileset, and that entry decides what the cell
// becomes. Tile 1 is "preserve", so its cell goes into the preserved set and not into tiles: four
// grid tiles give three tiles and one preserved cell, (48 / 16, 0) = (3, 0).
TEST_F(LevelTest, TilesFollowTheTilesetCustomData) {
  const LdtkLevel level = readLevel(
      levelFields(), {tilesLayer("Ground", {gridTile(0, 16, 32), gridTile(1, 48, 0), gridTile(2, -8, 40), gridTile(3, 0, 0)})});
  const LdtkLayer& ground = level.ground;
  ASSERT_EQ(ground.tiles.size(), 3u);
  EXPECT_EQ(ground.tiles[0].id, brick);
  EXPECT_EQ(ground.tiles[0].direction, 3);
  EXPECT_EQ(ground.tiles[0].position, TileVector(1, 2));
  EXPECT_EQ(ground.tiles[0].quantity, IntRange(1, 1));
  EXPECT_FALSE(ground.tiles[0].isFoliage);
  EXPECT_EQ(ground.tiles[1].id, moss);
  EXPECT_TRUE(ground.tiles[1].isFoliage);
  EXPECT_EQ(ground.tiles[1].position, TileVector(0, 2));  // -8 / 16 truncates to 0
  // 4 stands for no direction, since this entry has no comma.
  EXPECT_EQ(ground.tiles[2].direction, 4);
  EXPECT_TRUE(ground.preserved.contains(TileVector(3, 0)));
  EXPECT_EQ(ground.preserved.size(), 1u);
}

TEST_F(LevelTest, DirectionNamesStartTwoCharactersAfterTheComma) {
  // The reader skips the comma and one more character without checking that it is a space.
  // "tile.brick,left" is thus compared as "eft", which is no direction and gives 4. "vertical"
  // shares 0 with "up", and "horizontal" shares 1 with "right". An unknown direction never affects
  // the tile id.
  struct Case {
    const char* data;
    uint8_t direction;
  };
  const Case cases[] = {{"tile.brick, left", 3}, {"tile.brick,left", 4},     {"tile.brick, up", 0},
                        {"tile.brick, down", 2}, {"tile.brick, vertical", 0}, {"tile.brick, horizontal", 1},
                        {"tile.brick, right", 1}, {"tile.brick,", 4},         {"tile.brick, sideways", 4}};
  for (const Case& c : cases) {
    json file = fileJson({levelJson(7, "Cave", levelFields(), {tilesLayer("Ground", {gridTile(0, 0, 0)})})});
    // Entry 0 belongs to tile 0, the one tile placed in the layer, so each case changes just the
    // text under test.
    file["defs"]["tilesets"][0]["customData"][0]["data"] = c.data;
    const LdtkWorld world = read(file);
    ASSERT_EQ(world.levels[0]->ground.tiles.size(), 1u) << c.data;
    EXPECT_EQ(world.levels[0]->ground.tiles[0].id, brick) << c.data;
    EXPECT_EQ(world.levels[0]->ground.tiles[0].direction, c.direction) << c.data;
  }
}

// Conveyors and pipes are prefabs with a transport component and no tile type: their cells carry
// the transport tile id. A prefab with a tile type keeps that; one with neither names nothing.
TEST_F(LevelTest, TransportPrefabsRecordTheirTransportId) {
  // The id set here is what the reader must copy into the tile; 5 and 9 differ so that a mix-up
  // between the two prefabs shows.
  prefab("transport.conveyor").set(std::make_unique<TransportComponent>()).id = 5;
  prefab("transport.pipe").set(std::make_unique<TransportComponent>()).id = 9;
  // This prefab has both a tile type and a transport id. The reader must prefer the tile type, so
  // 7 must not appear in the result.
  prefab("tile.brick").set(std::make_unique<TransportComponent>()).id = 7;
  prefab("decor.lamp");
  json file = fileJson({levelJson(7, "Cave", levelFields(),
                                  {tilesLayer("Transport", {gridTile(4, 0, 0), gridTile(5, 16, 0), gridTile(6, 32, 0)})})});
  json& customData = file["defs"]["tilesets"][0]["customData"];
  customData.push_back({{"tileId", 4}, {"data", "transport.conveyor, right"}});
  customData.push_back({{"tileId", 5}, {"data", "transport.pipe"}});
  customData.push_back({{"tileId", 6}, {"data", "tile.brick, down"}});
  customData.push_back({{"tileId", 7}, {"data", "decor.lamp"}});
  const LdtkWorld world = read(file);
  const std::vector<LdtkTile>& tiles = world.levels.at(0)->transport.tiles;
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].id, 5);
  EXPECT_EQ(tiles[0].direction, 1);
  EXPECT_EQ(tiles[0].position, TileVector(0, 0));
  EXPECT_FALSE(tiles[0].isFoliage);
  EXPECT_EQ(tiles[1].id, 9);
  EXPECT_EQ(tiles[1].direction, 4);
  EXPECT_EQ(tiles[2].id, brick) << "the tile type comes first";
  EXPECT_EQ(tiles[2].direction, 2);

  // The lamp's entry has been in the custom data all along and did no harm while no cell used it.
  // Placing tile 7 makes the read fail, with the same message as a tile that has no entry.
  file["levels"][0]["layerInstances"][0]["gridTiles"].push_back(gridTile(7, 48, 0));
  try {
    read(file);
    ADD_FAILURE() << "a prefab with neither kind gave the tile an entry";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("tile 7 of tileset 1 has no custom data"), std::string::npos) << error.what();
  }
}

// Every layer stays in layers in file order, and those with a known name are also copied to their
// own member. The second "Ground" replaces the first and is not merged with it: ground holds 2
// tiles, not 3. An empty layer is copied too, and an AutoLayer is kept without tiles.
TEST_F(LevelTest, NamedTilesLayersAreCopiedAndTheLastOfANameWins) {
  const LdtkLevel level = readLevel(levelFields(), {tilesLayer("Ground", {gridTile(0, 0, 0)}),
                                                    tilesLayer("Foliage", {gridTile(2, 16, 0)}),
                                                    tilesLayer("Ground", {gridTile(3, 32, 0), gridTile(3, 48, 0)}),
                                                    tilesLayer("Transport", json::array()),
                                                    {{"__identifier", "Auto"}, {"__type", "AutoLayer"}, {"__cWid", 2}, {"__cHei", 2}}});
  ASSERT_EQ(level.layers.size(), 5u);
  EXPECT_EQ(level.layers[0].tiles.size(), 1u);
  EXPECT_EQ(level.layers[2].tiles.size(), 2u);
  EXPECT_EQ(level.ground.tiles.size(), 2u);
  EXPECT_EQ(level.foliage.tiles.size(), 1u);
  EXPECT_EQ(level.transport.identifier, "Transport");
  EXPECT_EQ(level.layers[4].type, "AutoLayer");
  EXPECT_TRUE(level.layers[4].tiles.empty());
}

TEST_F(LevelTest, BackwallDensityGivesBackwallTilesTheirQuantity) {
  // The four tiles fill a 2 by 2 square in the row order of the density grid, so tile i meets grid
  // value i. Value 0 leaves the quantity at {1, 1}.
  const json backwall = tilesLayer("Backwall", {gridTile(0, 0, 0), gridTile(0, 16, 0), gridTile(0, 0, 16), gridTile(0, 16, 16)});
  const LdtkLevel after = readLevel(levelFields(), {backwall, intGridLayer("BackwallDensity", {0, 1, 2, 3}, 2, 2)});
  ASSERT_EQ(after.backwall.tiles.size(), 4u);
  EXPECT_EQ(after.backwall.tiles[0].quantity, IntRange(1, 1));
  EXPECT_EQ(after.backwall.tiles[1].quantity, IntRange(300, 500));
  EXPECT_EQ(after.backwall.tiles[2].quantity, IntRange(750, 1000));
  EXPECT_EQ(after.backwall.tiles[3].quantity, IntRange(1500, 2000));
  EXPECT_EQ(after.layers[1].grid, (std::vector<int32_t>{0, 1, 2, 3}));

  // Layers are handled in file order. A density layer that comes first finds no backwall tiles to
  // change, and its values are not applied later.
  const LdtkLevel before = readLevel(levelFields(), {intGridLayer("BackwallDensity", {3, 3, 3, 3}, 2, 2), backwall});
  for (const LdtkTile& tile : before.backwall.tiles) EXPECT_EQ(tile.quantity, IntRange(1, 1));
}

// Values from the file index the density table and the grid: a bad one leaves that tile at {1, 1}.
TEST_F(LevelTest, BadBackwallDensityIsLoggedPerTile) {
  // Against a grid declared as 3 x 2 but holding only 3 values, the tiles test in turn a value
  // outside the table (9), a good value (2), a column past the width (64 / 16 = 4), and a cell
  // inside the grid whose index 1 * 3 + 0 = 3 lies past the last value. The -1 belongs to cell (2,
  // 0), where no tile stands.
  const json backwall = tilesLayer("Backwall", {gridTile(0, 0, 0), gridTile(0, 16, 0), gridTile(0, 64, 0), gridTile(0, 0, 16)});
  const LdtkLevel level = readLevel(levelFields(), {backwall, intGridLayer("BackwallDensity", {9, 2, -1}, 3, 2)});
  ASSERT_EQ(level.backwall.tiles.size(), 4u);
  EXPECT_EQ(level.backwall.tiles[0].quantity, IntRange(1, 1));
  EXPECT_EQ(level.backwall.tiles[1].quantity, IntRange(750, 1000));
  EXPECT_EQ(level.backwall.tiles[2].quantity, IntRange(1, 1));
  EXPECT_EQ(level.backwall.tiles[3].quantity, IntRange(1, 1));
  EXPECT_TRUE(log.mentions("field \"BackwallDensity\": value 9 at (0, 0) is not 0 to 3"));
  EXPECT_TRUE(log.mentions("field \"BackwallDensity\": backwall tile (4, 0) lies outside the 3 x 2 grid"));
  EXPECT_TRUE(log.mentions("backwall tile (0, 1) lies outside the 3 x 2 grid of 3 values"));
}

TEST_F(LevelTest, EntitiesNamePrefabsByKind) {
  prefab("structure.wood_chest");
  const size_t chest = static_cast<size_t>(PrefabType::WoodChest);
  // The file gives a prefab kind as a number that indexes prefabTypeNames. If the enum and the
  // table disagreed, the checks below would mean nothing, so the test stops here.
  ASSERT_EQ(std::string(prefabTypeNames[chest].str()), "structure.wood_chest");
  const json entities = entitiesLayer({entityJson("Chest", 2, 3,
                                                  {fieldJson("GroupID", "String", "camp"),
                                                   fieldJson("Prefab", "Array<LocalEnum.PrefabType>", {chest, 0})}),
                                       entityJson("Marker", 4, 5, {fieldJson("GroupID", "String", "")})});
  const LdtkLevel level = readLevel(levelFields(), {entities});
  ASSERT_EQ(level.layers.size(), 1u);
  // Entities are found only in level.entities; the copy of the layer in layers has none.
  EXPECT_TRUE(level.layers[0].entities.empty());
  const std::vector<LdtkEntity>& list = level.entities.entities;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].identifier, "Chest");
  EXPECT_EQ(list[0].position, TileVector(2, 3));
  EXPECT_EQ(list[0].groupID, HashString("camp"));
  // The fixture writes the tags as "loot" and the number 3; what is not a text is skipped without
  // failing the entity.
  EXPECT_EQ(list[0].tags, (std::vector<std::string>{"loot"}));
  ASSERT_EQ(list[0].prefabIDs.size(), 2u);
  EXPECT_EQ(list[0].prefabIDs[0], Prefab::getID(HashString("structure.wood_chest")));
  EXPECT_TRUE(list[1].groupID.isEmpty());
  // Kind 0 is inside the table, but no prefab is registered under its name. The entity keeps the
  // id computed from that name, and the log reports it.
  const HashedString unknown = prefabTypeNames[0];
  EXPECT_EQ(list[0].prefabIDs[1], Prefab::getID(unknown));
  EXPECT_TRUE(log.contains("Invalid entity (\"{" + std::string(unknown.str()) + ":" + std::to_string(unknown.hash) +
                           "}\") specified in Cave at (2, 3)"));
}

// A kind indexes a table, so both ends of the range are tested: 255 is one past the last kind, and
// -1 must not wrap round to a large index. The faulty entities are dropped with a message, and the
// one after them is still read.
TEST_F(LevelTest, PrefabKindOutsideTheTableLeavesOutOnlyThatEntity) {
  const json entities = entitiesLayer(
      {entityJson("Bad", 1, 1, {fieldJson("GroupID", "String", ""), fieldJson("Prefab", "Array<Int>", {255})}),
       entityJson("Negative", 1, 2, {fieldJson("GroupID", "String", ""), fieldJson("Prefab", "Array<Int>", {-1})}),
       entityJson("Good", 2, 2, {fieldJson("GroupID", "String", "")})});
  const LdtkLevel level = readLevel(levelFields(), {entities});
  ASSERT_EQ(level.entities.entities.size(), 1u);
  EXPECT_EQ(level.entities.entities[0].identifier, "Good");
  EXPECT_TRUE(log.mentions("Level file pois/test.ldtk, level \"Cave\", entity \"Bad\" at (1, 1), field \"Prefab\": "
                           "255 is no prefab kind (0 to 254); the entity is left out"));
  EXPECT_TRUE(log.mentions("entity \"Negative\" at (1, 2), field \"Prefab\": -1 is no prefab kind"));
}

// Structural faults fail the whole file with the JSON library's error or one naming the level.
TEST_F(LevelTest, StructuralFaultsFailTheFile) {
  struct Case {
    const char* name;
    std::function<void(json&)> damage;
    const char* message;
  };
  // The json& return types are needed: without them the lambdas would return copies, and the
  // damage would never reach the file. Fields are reached by their place in levelFields: 0 Type, 1
  // Impact, 2 Biomes, 6 Tags, 7 OnSurface.
  const auto level = [](json& file) -> json& { return file["levels"][0]; };
  const auto fields = [&](json& file) -> json& { return level(file)["fieldInstances"]; };
  const Case cases[] = {
      {"no Type", [&](json& f) { fields(f).erase(0); }, "field \"Type\" must hold an integer"},
      {"text Impact", [&](json& f) { fields(f)[1] = fieldJson("Impact", "String", "High"); }, "field \"Impact\" must hold an integer"},
      {"text in Biomes", [&](json& f) { fields(f)[2] = fieldJson("Biomes", "Array<String>", {"Fire"}); }, "field \"Biomes\" must hold integers"},
      {"number in Tags", [&](json& f) { fields(f)[6]["__value"] = {1}; }, "field \"Tags\" must hold texts"},
      {"text OnSurface", [&](json& f) { fields(f)[7]["__value"] = "yes"; }, "field \"OnSurface\" must hold a boolean"},
      {"null Point", [&](json& f) { fields(f).push_back(fieldJson("Spot", "Point", nullptr)); }, "field \"Spot\" must hold a point"},
      {"null Tile", [&](json& f) { fields(f).push_back(fieldJson("Icon", "Tile", nullptr)); }, "field \"Icon\" must hold a tile"},
      {"list of a plain type", [&](json& f) { fields(f).push_back(fieldJson("L", "Int", {1})); }, "holds a list"},
      {"entity without GroupID",
       [&](json& f) { level(f)["layerInstances"] = {entitiesLayer({entityJson("E", 0, 0, json::array())})}; },
       "entity \"E\" at (0, 0): field \"GroupID\" must hold a text"},
      {"tile without custom data", [&](json& f) { level(f)["layerInstances"] = {tilesLayer("Ground", {gridTile(9, 0, 0)})}; },
       "tile 9 of tileset 1 has no custom data"},
      {"missing uid", [&](json& f) { level(f).erase("uid"); }, "key 'uid' not found"},
      {"text uid", [&](json& f) { level(f)["uid"] = "7"; }, "type must be number"},
      {"huge uid", [&](json& f) { level(f)["uid"] = 1e300; }, "number 1e+300 does not fit 32 bits"},
      {"text in a grid",
       [&](json& f) { level(f)["layerInstances"] = {intGridLayer("G", {1, "2"}, 2, 1)}; }, "type must be number"},
      {"short grid", [&](json& f) { level(f)["layerInstances"] = {entitiesLayer({{{"__identifier", "E"}, {"__grid", {1}}}})}; }, "out of range"},
      {"cut short", [&](json& f) { f = json::parse("{}"); }, "key 'defs' not found"},
      {"levels in separate files",
       [&](json& f) {
         // The path decides which message appears: null layers with it mean a level saved
         // elsewhere, and null layers alone, as in the next case, are reported as missing.
         level(f)["layerInstances"] = nullptr;
         level(f)["externalRelPath"] = "test/Cave.ldtkl";
       },
       "its levels are saved in separate level files, which are not read (the first is \"test/Cave.ldtkl\")"},
      {"null layers", [&](json& f) { level(f)["layerInstances"] = nullptr; }, "level \"Cave\" has no layer instances (null)"},
      {"several worlds",
       [&](json& f) {
         // The levels must be copied into the world before the outer list is emptied. An empty
         // outer list alone would read as a world without levels, so the reader has to look at
         // "worlds" to report this.
         f["worlds"] = {{{"identifier", "Overworld"}, {"levels", f["levels"]}}};
         f["levels"] = json::array();
       },
       "its levels are in a project of several worlds, which is not read (the first is \"Overworld\")"},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so that one case's damage does not carry over to the next.
    json file = fileJson({levelJson(7, "Cave", levelFields(), json::array())});
    c.damage(file);
    try {
      read(file);
      ADD_FAILURE() << c.name << ": read without an error";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
    }
  }
  // Text that is not complete JSON fails in the parser, before any key is looked up. "{}" above is
  // valid JSON and fails later, at the missing "defs".
  EXPECT_THROW(readLdtk("{\"levels\": [", "pois/cut.ldtk"), nlohmann::json::parse_error);
}

TEST_F(LevelTest, LevelsThatAreNotAListGiveAnEmptyWorld) {
  // "levels" is an object here and not an array; the reader takes that as no levels and does not
  // throw.
  json file = fileJson(json::object());
  EXPECT_TRUE(read(file).levels.empty());
}

}  // namespace
}  // namespace torvo::test
