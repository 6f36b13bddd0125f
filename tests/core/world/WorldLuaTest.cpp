/*
 * Drives the world code from Lua: tile maps and tile types, the spatial hash, the managed map
 * list, tile prefabs and the collision table. The tests run short scripts with lua(), which
 * returns the result or the error message as text, and compare that text with what the engine
 * should answer. Script globals last from one lua() call to the next, so a fixture can prepare
 * types, a map and helper functions that the test bodies go on to use. Objects held by those
 * globals have to be released before the fixture takes the world down.
 */
#include "../ScriptWorld.h"
#include "TileFixture.h"

#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/world/TileMapManager.h"

namespace torvo::test {
namespace {

class WorldLua : public WithTileTypes<ScriptWorld> {
protected:
  // Dirt and stone take slots 1 and 2, the numbers that appear in the expected strings. The script
  // then keeps both slots, a 32 x 32 map and a shorthand for cell positions as globals.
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
    // Lets go of the script's map and collects it while the tile types and the world still exist;
    // the base class clears them next.
    lua("map = nil collectgarbage()");
    WithTileTypes<ScriptWorld>::TearDown();
  }
};

TEST_F(WorldLua, ScriptBuildsEditsSavesAndLoadsAMap) {
  EXPECT_EQ(lua("return tostring(Prefab.get('tiles.stone').tile)"), "Tile<2>");
  // The order inside the script matters. Foliage is set after the tile because set clears it, and
  // the destroyed list is read after cleanup because the record is pending until then. The handles
  // are written and read ahead of the map. The tag query gives false although the foliage on that
  // cell is dirt, which has the tag "soft": only the tile's own type is asked. The final open
  // checks pass because the dirt at (1, 1) has been destroyed.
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
  // The first four values repeat the boundary rule for scripts: the tile outside is type 254 and
  // solid, while the map's isSolid says false. Enum values arrive as plain numbers, so renumbering
  // an enum would break scripts that store or compare them. The last 0 is the frame count of a
  // type defined without an atlas region.
  EXPECT_EQ(lua(R"(
    local outside = map:get(at(-1, 0))
    local data = Tile.get(stone)
    return table.concat({ outside.id, outside.frame, tostring(outside:isSolid()), tostring(map:isSolid(at(-1, 0))),
                          data.terrainSound, data.opacity, TileExtraData.OVERLAY, AutotilingType.ALWAYS,
                          TileDrawLayer.FOREGROUND, TileLayerType.TRANSPORT, data.autotiling, #data.frames }, " ")
  )"),
            "254 255 true false GENERIC 128 224 2 2 4 2 0");
  // 320 / 32 gives a width of 10 cells. The box reaches over several of them, yet a query lists
  // its id once.
  EXPECT_EQ(lua("local h = SpatialHash.new(Vector.new(320, 320), 32) h:add(7, Rect.new(10, 10, 100, 40)) "
                "local q = h:query(Rect.new(0, 0, 320, 320)) "
                "return table.concat({ h.width, #q, q[1], #h:queryCulled(Vector.new(10, 10), 0) }, ' ')"),
            "10 1 7 1");
}

// Entities go into a script's hash by their box: (position - origin) of the transform, sized by the
// render bounds. Each case lists what the culled query of a 1-pixel probe finds.
TEST_F(WorldLua, SpatialHashTakesEntitiesByTheirBox) {
  Entity& proto = prefab("crate");
  TransformComponent& transform = proto.set(std::make_unique<TransformComponent>());
  transform.origin = Vector(8, 8);
  // Just the size of the bounds enters the hash. The position 500, 500 lies far outside it, so a
  // box that used it would not be found.
  proto.set(std::make_unique<RenderComponent>()).bounds = Rect(500, 500, 20, 10);
  // The box starts at (100 - 8, 60 - 8) = (92, 52) and ends at (112, 62).
  const uint32_t a = manager().create(proto, 0, Vector(100, 60), false)->id;  // box (92, 52, 20, 10)
  const uint32_t b = manager().create(proto, 0, Vector(200, 200), false)->id;
  // Has a transform but no render component, so there are no bounds to take a size from; the error
  // cases below rely on that.
  Entity& bare = prefab("marker");
  bare.set(std::make_unique<TransformComponent>());
  const uint32_t c = manager().create(bare, 0, Vector(10, 10), false)->id;
  lua("a, b, c = " + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) +
      " h = SpatialHash.new(Vector.new(320, 320), 32) "
      "function probe(x, y) return table.concat(h:queryCulled(Rect.new(x, y, 1, 1)), ',') end "
      "function all() return table.concat(h:query(Rect.new(0, 0, 320, 320)), ',') end");
  const std::string ids = std::to_string(a) + "," + std::to_string(b);
  struct Case {
    const char* code;
    std::string expected;
  };
  // The cases share one hash and run in this order, each starting from what the one before left.
  // The probe at 111, 61 hits the last pixel of the box, while those at 112 and 91 merely touch
  // its edges and find nothing. populate skips 4000, which names no entity, and adds to what is
  // there, so b is listed twice after the second call. populateAndClear starts from an empty hash,
  // which brings b back to one entry.
  const Case cases[] = {
      {"h:add(EntityManager.get(a)) return probe(92, 52) .. '|' .. probe(111, 61) .. '|' .. probe(112, 52) .. '|' .. "
       "probe(91, 52)",
       std::to_string(a) + "|" + std::to_string(a) + "||"},
      {"h:remove(EntityManager.get(a)) return all()", ""},
      {"h:populate({a, b, 4000}) h:populate({b}) return all()", ids + "," + std::to_string(b)},
      {"h:populateAndClear({b, a}) return all()", ids},
      {"h:add(7, Rect.new(0, 0, 4, 4)) return probe(1, 1)", "7"},
  };
  for (const Case& test : cases) EXPECT_EQ(lua(test.code), test.expected) << test.code;
  // One entity without render bounds is enough to make a whole call fail, also when it comes
  // second in a list. The error reaches the script as a message.
  for (const char* use : {"h:add(EntityManager.get(c))", "h:remove(EntityManager.get(c))", "h:populate({c})",
                          "h:populateAndClear({a, c})"}) {
    EXPECT_NE(lua(use).find("phmap at(): lookup non-existent key"), std::string::npos) << use << ": " << lua(use);
  }
  // Releases the hash and the helper functions that use it, so that the collection in TearDown can
  // free it.
  lua("h = nil probe = nil all = nil a = nil b = nil c = nil");
}

TEST_F(WorldLua, ManagedMapsRotateEachFrameAndLeaveTheListWhenCollected) {
  // Setting a tile leaves no destroyed record, hence the first 0. The record of destroy shows
  // after one cleanup and is gone after the next; a map rotated twice in a frame would already
  // show 0 in the middle.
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
  // Lua runs the finalizer of an object in one collection and frees its memory in a later one, so
  // two are asked for.
  lua("map = nil collectgarbage() collectgarbage()");
  EXPECT_TRUE(TileMapManager::getMaps().empty()) << "a collected map leaves the list";
  // Runs with the list empty; a pointer left behind to the collected map would be used here.
  TileMapManager::cleanup();
}

struct BadCall {
  const char* name;
  // Statements run inside a pcall. They must raise an error, since without one the returned value
  // is nil and the search for the message fails.
  const char* code;
  const char* error;
};

class WorldLuaErrors : public WorldLua, public testing::WithParamInterface<BadCall> {};

TEST_P(WorldLuaErrors, RefusedWithAClearError) {
  const std::string result = lua(std::string("local ok, e = pcall(function() ") + GetParam().code + " end) return e");
  EXPECT_NE(result.find(GetParam().error), std::string::npos) << result;
  // Several cases name the valid cell (0, 0) together with a bad type or a bad second cell, so a
  // write made before the check would show here.
  EXPECT_EQ(lua("return map:get(at(0, 0)).id"), "0") << "nothing was written";
}

// Type numbers are checked at their full width, before they are cut to 8 bits: 256 would otherwise
// become the empty type 0 and -1 would become 255. The message therefore shows the number the
// script passed.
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

namespace torvo::test {
namespace {

// Prefab scripts make tile types with Entity:addTile; the art comes from the render component.
class TilePrefabs : public WithTileTypes<ScriptWorld> {};

TEST_F(TilePrefabs, AddTileRegistersThePrefabAsATileType) {
  // The render component comes first because addTile takes the art from it and fails without one,
  // as the second prefab shows.
  script("prefabs/tiles/brick.lua", R"(
    local brick = Prefab.getCurrent()
    brick:addRender("brick_art")
    brick:addTile({ friction = 0.25, priority = 3, frameSize = PixelVector.new(16, 16) })
  )");
  // The pcall keeps the error inside the script so that the prefab still loads, and a global
  // carries the message to the check at the end.
  script("prefabs/tiles/bare.lua", R"(
    local ok, e = pcall(function() Prefab.getCurrent():addTile({}) end)
    bareError = e
  )");
  loadPrefabs();
  // 0.25 has an exact binary form, so the value stored as a float prints the same in Lua; a number
  // such as 0.1 would come back with extra digits. The nil shows that the failed addTile left no
  // tile component on the prefab.
  EXPECT_EQ(lua(R"(
    local id = Prefab.get("tiles.brick").tile.id
    local data = Tile.get(id)
    return table.concat({ id, data.friction, data.priority, data.entityID == Prefab.getID("tiles.brick") and "own" or "other",
                          tostring(Prefab.get("tiles.bare").tile) }, " ")
  )"),
            "1 0.25 3 own nil");
  EXPECT_NE(lua("return bareError").find("lookup non-existent key"), std::string::npos) << lua("return bareError");
}

// The collision table over shapes, transforms and entities. Entities are boxes from their render
// bounds under their transform.
class CollisionForms : public ScriptWorld, public testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
  // Loads an empty prefab to create entities from and defines the builders used by the cases. Each
  // transform or entity is made from a new entity, so the cases share no components. convex takes
  // its points as a flat list of x and y, and cells joins tile positions into one string that can
  // be compared.
  void SetUp() override {
    ScriptWorld::SetUp();
    script("prefabs/blank.lua", "");
    loadPrefabs();
    lua(R"(
      function shape(x, y, w, h, angle)
        local s = RectangleShape.new()
        s.area = Rect.new(x, y, w, h)
        s.angle = angle or 0
        return s
      end
      function transform(ox, oy, angle)
        local t = EntityManager.create(Prefab.get("blank")):addTransform()
        t.origin = Vector.new(ox, oy)
        t.angle = angle or 0
        return t
      end
      function entity(x, y, w, h)
        local e = EntityManager.create(Prefab.get("blank"))
        e:addTransform()
        e:addRender("box")
        e:getRender().bounds = Rect.new(x, y, w, h)
        return e
      end
      function convex(scale, ...)
        local c = ConvexShape.new()
        local points = { ... }
        local vertices = {}
        for i = 1, #points, 2 do vertices[#vertices + 1] = Vector.new(points[i], points[i + 1]) end
        c.vertices = vertices
        c.scale = Vector.new(scale, scale)
        return c
      end
      function cells(list)
        local out = {}
        for _, c in ipairs(list) do out[#out + 1] = c.x .. "," .. c.y end
        return table.concat(out, " ")
      end
    )");
  }
};

// The edge rules differ by function. check counts touching boxes as a hit, so 0 to 16 meets 16 to
// 32, while contains takes the left edge in and leaves the right edge out. Unlike the spatial
// hash, the entity forms use the position of the render bounds as well as the size: bounds at
// (100, 50) contain the point (104, 54).
TEST_P(CollisionForms, Answers) {
  EXPECT_EQ(lua(std::string("return tostring(") + GetParam().first + ")"), GetParam().second) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(
    Lua, CollisionForms,
    testing::Values(
        std::pair{"collision.check(shape(0, 0, 16, 16), shape(16, 0, 16, 16))", "true"},  // touching counts
        std::pair{"collision.check(shape(0, 0, 16, 16), shape(17, 0, 16, 16))", "false"},
        std::pair{"collision.check(shape(0, 0, 10, 10), shape(16, -4, 8, 8, 45))", "false"},
        std::pair{"collision.check(shape(0, 0, 10, 10), shape(12, -4, 8, 8, 45))", "true"},
        // The convex shape's scale is not applied: scaled by 2 it would reach the rectangle.
        std::pair{"collision.check(shape(20, 0, 10, 10), convex(2, 0, 0, 10, 0, 10, 10))", "false"},
        std::pair{"collision.check(shape(5, 0, 10, 10), convex(2, 0, 0, 10, 0, 10, 10))", "true"},
        std::pair{"collision.check(transform(8, 8), Rect.new(8, 8, 16, 16), transform(0, 0), Rect.new(16, 16, 4, 4))", "true"},
        std::pair{"collision.check(transform(8, 8), Rect.new(8, 8, 16, 16), transform(0, 0), Rect.new(17, 0, 4, 4))", "false"},
        std::pair{"collision.check(entity(0, 0, 16, 16), entity(10, 10, 16, 16))", "true"},
        std::pair{"collision.check(entity(0, 0, 16, 16), entity(30, 0, 16, 16))", "false"},
        std::pair{"collision.contains(shape(0, 0, 16, 16), Vector.new(0, 8))", "true"},  // left edge in
        std::pair{"collision.contains(shape(0, 0, 16, 16), Vector.new(16, 8))", "false"},  // right edge out
        std::pair{"collision.contains(transform(8, 8, 90), Rect.new(0, 0, 16, 4), Vector.new(6, 0))", "true"},
        std::pair{"collision.contains(transform(8, 8, 90), Rect.new(0, 0, 16, 4), Vector.new(1, 4))", "false"},
        std::pair{"collision.contains(entity(100, 50, 8, 8), Vector.new(104, 54))", "true"},
        std::pair{"collision.contains(entity(100, 50, 8, 8), Vector.new(96, 54))", "false"},
        std::pair{"cells(collision.getCollidingTiles(shape(0, 0, 32, 32)))", "0,0 1,0 0,1 1,1"},
        std::pair{"cells(collision.getCollidingTiles(shape(20, 4, 8, 8)))", "1,0"},
        std::pair{"select(2, pcall(collision.check, EntityManager.create(Prefab.get('blank')), entity(0, 0, 1, 1)))",
                  "phmap at(): lookup non-existent key"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace torvo::test
