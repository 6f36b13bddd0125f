/*
 * Builds small level files as JSON values and runs them through the level reader. The helper
 * functions nest: fields, grid tiles and entities go into layers, layers into a level, and levels
 * into a file, which LevelTest then turns into text and reads. LevelTest also sets up what such a
 * file refers to, namely the tile types, a foliage prefab and a Lua enum table. Changing a default
 * value here changes the results that the tests expect.
 */
#pragma once

#include "../world/TileFixture.h"

#include "core/level/Ldtk.h"
#include "core/level/Pois.h"
#include "support/CaptureLog.h"

#include <nlohmann/json.hpp>

#include <string>

namespace torvo::test {

using nlohmann::json;

// A prefab kind under the name foliage components will have: the level reader marks tiles of
// such prefabs as foliage.
struct FoliageMark : ComponentKind<FoliageMark, Saved::No> {
  static constexpr std::string_view TypeName = "foliage";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&FoliageMark::unused}; }
  int unused = 0;
};

// The type text steers the conversion: "Fire" under "LocalEnum.Biome" becomes 2, under "String" it
// stays a text.
inline json fieldJson(const std::string& identifier, const std::string& type, json value) {
  return {{"__identifier", identifier}, {"__type", type}, {"__value", std::move(value)}};
}

// Width and height count cells, not pixels. The tileset uid 1 must match the one tileset that
// fileJson defines, because tile numbers are looked up there.
inline json tilesLayer(const std::string& identifier, json gridTiles, int width = 8, int height = 8) {
  return {{"__identifier", identifier}, {"__type", "Tiles"},   {"__cWid", width},
          {"__cHei", height},           {"__tilesetDefUid", 1}, {"gridTiles", std::move(gridTiles)}};
}

// Values run row by row, so cell (x, y) is at y * width + x. Their count is not checked against
// the size, which lets a test pass a grid that is too short.
inline json intGridLayer(const std::string& identifier, json values, int width, int height) {
  return {{"__identifier", identifier}, {"__type", "IntGrid"}, {"__cWid", width}, {"__cHei", height},
          {"intGridCsv", std::move(values)}};
}

// t is the tile's number in the tileset, and px is in pixels: 48 means column 3.
inline json gridTile(int t, int x, int y) { return {{"t", t}, {"px", {x, y}}}; }

// Unlike gridTile, x and y are cells here. The 3 among the tags is not a text, and the reader
// drops it.
inline json entityJson(const std::string& identifier, int x, int y, json fields) {
  return {{"__identifier", identifier}, {"__grid", {x, y}}, {"__tags", {"loot", 3}}, {"fieldInstances", std::move(fields)}};
}

inline json entitiesLayer(json entities) {
  return {{"__identifier", "Entities"}, {"__type", "Entities"}, {"__cWid", 8}, {"__cHei", 8},
          {"entityInstances", std::move(entities)}};
}

// The fields every level of the game carries.
inline json levelFields(int type = 1, int impact = 2) {
  // The order counts: tests that damage a file reach these fields by index, so a new field belongs
  // at the end.
  return json::array({fieldJson("Type", "LocalEnum.PointOfInterestType", type),
                      fieldJson("Impact", "LocalEnum.PointOfInterestImpact", impact),
                      fieldJson("Biomes", "Array<LocalEnum.BiomeType>", {2, 8}),
                      fieldJson("GroupID", "String", nullptr), fieldJson("Quantity", "Array<Int>", {1, 3}),
                      fieldJson("Relationships", "Array<String>", {"Village [2, 5]"}),
                      fieldJson("Tags", "Array<String>", {"boss"}), fieldJson("OnSurface", "Bool", true)});
}

inline json levelJson(int uid, const std::string& identifier, json fields, json layers) {
  // 136 is no multiple of 16, which shows that the reader rounds the height down to 8 cells.
  return {{"identifier", identifier}, {"uid", uid},           {"pxWid", 128},
          {"pxHei", 136},             {"fieldInstances", std::move(fields)}, {"layerInstances", std::move(layers)}};
}

// A file in the editor's form: one tileset (uid 1) whose tiles 0 to 3 are a brick facing left, a
// preserved cell, moss (foliage) and a brick with no direction.
inline json fileJson(json levels) {
  json customData = json::array({{{"tileId", 0}, {"data", "tile.brick, left"}},
                                 {{"tileId", 1}, {"data", "preserve"}},
                                 {{"tileId", 2}, {"data", "tile.moss"}},
                                 {{"tileId", 3}, {"data", "tile.brick"}}});
  return {{"worldGridWidth", 256},
          {"worldGridHeight", 512},
          {"worldLayout", "Free"},
          {"defs", {{"tilesets", json::array({{{"uid", 1}, {"customData", customData}}})}}},
          {"levels", std::move(levels)}};
}

// Tile types "tile.brick" and "tile.moss" (a foliage prefab), a Lua enum table Biome and a
// captured log.
class LevelTest : public TileTest {
protected:
  void SetUp() override {
    TileTest::SetUp();
    // Registered after the base set-up and before any prefab receives the mark.
    manager().setCloneFunction(FoliageMark::Cid, &FoliageMark::clone);
    brick = defineTile("tile.brick");
    moss = defineTile("tile.moss");
    prefab("tile.moss").set(std::make_unique<FoliageMark>());
    ASSERT_TRUE(luaState().run("Biome = {Fire = 2, Water = 8}").valid());
    // Clears the level store before the test and again in TearDown, so that no test sees levels
    // loaded by another.
    pois::reset();
  }
  void TearDown() override {
    pois::reset();
    // The table is a Lua global and is removed while the base fixture is still set up.
    luaState().run("Biome = nil");
    TileTest::TearDown();
  }

  // Goes through text, so that the parser is tested too. The path is only a label here: it
  // reappears in the log messages that tests look for.
  LdtkWorld read(const json& file) { return readLdtk(file.dump(), "pois/test.ldtk"); }
  LdtkLevel readLevel(json fields, json layers = json::array()) {
    LdtkWorld world = read(fileJson({levelJson(7, "Cave", std::move(fields), std::move(layers))}));
    // Returns a copy, because the world that holds the level ends with this function. at(0) throws
    // if the reader gave no level.
    return *world.levels.at(0);
  }

  uint8_t brick = 0;
  uint8_t moss = 0;
  CaptureLog log;
};

}  // namespace torvo::test
