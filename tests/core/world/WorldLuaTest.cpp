#include "../ScriptWorld.h"
#include "TileFixture.h"

#include "system/world/TileMapManager.h"

namespace torvo::test {
namespace {

class WorldLua : public WithTileTypes<ScriptWorld> {
protected:
  void SetUp() override {
    WithTileTypes<ScriptWorld>::SetUp();
    defineTile("tiles.dirt", R"({ tags = { "soft" } })");
    defineTile("tiles.stone", "{ friction = 0.5 }");
    loadPrefabs();
    lua(R"(
      dirt = Prefab.get("tiles.dirt").tile.id
      stone = Prefab.get("tiles.stone").tile.id
      map = TileMap.new(TileVector.new(32, 32), 1, 2, 3)
      map:initialize()
      at = function(x, y) return TileVector.new(x, y) end
    )");
  }
  void TearDown() override {
    lua("map = nil collectgarbage()");
    WithTileTypes<ScriptWorld>::TearDown();
  }
};

TEST_F(WorldLua, ScriptBuildsEditsSavesAndLoadsAMap) {
  EXPECT_EQ(lua("return tostring(Prefab.get('tiles.stone').tile)"), "Tile<2>");
  EXPECT_EQ(lua(R"(
    map:set(at(1, 1), dirt, 5)
    map:set(at(2, 1), stone, 6)
    map:setFoliage(at(2, 1), dirt)
    map:destroy(at(1, 1))
    map:cleanup()
    local gone = map:getDestroyed()
    local stream = WriteStream.new()
    stream:writeHandles()
    map:serialize(stream)
    file.save("saves/world.sav", stream)
    local copy = TileMap.new(TileVector.new(32, 32), 1, 2, 3)
    copy:initialize()
    local input = file.load("saves/world.sav")
    input:readHandles()
    local ok = copy:deserialize(input)
    local t = copy:get(at(2, 1))
    return table.concat({ tostring(ok), #gone, gone[1].tile.id, t.id, t.quantity, t.foliage,
                          tostring(copy:isEmpty(at(1, 1))), copy:get(at(2, 1)):data().friction,
                          tostring(map:hasTag(at(2, 1), { "soft" })), tostring(map:isOpen(TileRect.new(0, 0, 1, 1))),
                          tostring(map:isOpen(Rect.new(0, 0, 16, 16))) }, " ")
  )"),
            "true 1 1 2 6 1 true 0.5 false true true");
}

TEST_F(WorldLua, TheRecordsReadAsTheyShould) {
  EXPECT_EQ(lua(R"(
    local outside = map:get(at(-1, 0))
    local data = Tile.get(stone)
    return table.concat({ outside.id, outside.frame, tostring(outside:isSolid()), tostring(map:isSolid(at(-1, 0))),
                          data.terrainSound, data.opacity, TileExtraData.OVERLAY, AutotilingType.ALWAYS,
                          TileDrawLayer.FOREGROUND, TileLayerType.TRANSPORT, data.autotiling, #data.frames }, " ")
  )"),
            "254 255 true false GENERIC 128 224 2 2 4 2 0");
  EXPECT_EQ(lua("local h = SpatialHash.new(Vector.new(320, 320), 32) h:add(7, Rect.new(10, 10, 100, 40)) "
                "local q = h:query(Rect.new(0, 0, 320, 320)) "
                "return table.concat({ h.width, #q, q[1], #h:queryCulled(Vector.new(10, 10), 0) }, ' ')"),
            "10 1 7 1");
}

TEST_F(WorldLua, ManagedMapsRotateEachFrameAndLeaveTheListWhenCollected) {
  EXPECT_EQ(lua(R"(
    TileMapManager.add(map)
    TileMapManager.add(map)
    map:set(at(1, 1), dirt, 0)
    TileMapManager.cleanup()
    local first = #map:getDestroyed()
    map:destroy(at(1, 1))
    TileMapManager.cleanup()
    local second = #map:getDestroyed()
    TileMapManager.cleanup()
    return first .. " " .. second .. " " .. #map:getDestroyed()
  )"),
            "0 1 0") << "one rotation a frame, even for a map added twice";
  EXPECT_EQ(TileMapManager::getMaps().size(), 1u);
  lua("map = nil collectgarbage() collectgarbage()");
  EXPECT_TRUE(TileMapManager::getMaps().empty()) << "a collected map leaves the list";
  TileMapManager::cleanup();
}

struct BadCall {
  const char* name;
  const char* code;
  const char* error;
};

class WorldLuaErrors : public WorldLua, public testing::WithParamInterface<BadCall> {};

TEST_P(WorldLuaErrors, RefusedWithAClearError) {
  const std::string result = lua(std::string("local ok, e = pcall(function() ") + GetParam().code + " end) return e");
  EXPECT_NE(result.find(GetParam().error), std::string::npos) << result;
  EXPECT_EQ(lua("return map:get(at(0, 0)).id"), "0") << "nothing was written";
}

INSTANTIATE_TEST_SUITE_P(
    TileMap, WorldLuaErrors,
    testing::Values(BadCall{"SetLeft", "map:set(at(-1, 0), dirt, 0)", "lies outside the map"},
                    BadCall{"SetBelow", "map:set(at(0, 32), dirt, 0)", "lies outside the map"},
                    BadCall{"SetId255", "map:set(at(0, 0), 255, 0)", "tile type 255 is not a slot"},
                    BadCall{"SetId256", "map:set(at(0, 0), 256, 0)", "tile type 256 is not a slot"},
                    BadCall{"SetNegativeId", "map:set(at(0, 0), -1, 0)", "tile type -1 is not a slot"},
                    BadCall{"SetFastFoliage255", "map:setFast(at(0, 0), 1, 255, 0)", "tile type 255"},
                    BadCall{"SetFoliage255", "map:setFoliage(at(0, 0), 255)", "tile type 255"},
                    BadCall{"SetFoliageOutside", "map:setFoliage(at(40, 0), 1)", "lies outside the map"},
                    BadCall{"DestroyOutside", "map:destroy(at(0, -5))", "lies outside the map"},
                    BadCall{"QuantityOutside", "map:setQuantity(at(32, 32), 1)", "lies outside the map"},
                    BadCall{"SupportOutside", "map:setSupportTiles({ at(0, 0), at(99, 0) }, true, false)", "lies outside"},
                    BadCall{"TypeOfSlot255", "Tile.get(255)", "tile type 255 is not a slot"},
                    BadCall{"HashCellSize0", "SpatialHash.new(Vector.new(10, 10), 0)", "cell size must be at least 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvo::test
