/*
 * Runs the physics world through its Lua interface, with each script returning one string to
 * compare. Setup defines the stone tile and loads a box prefab. Each test then builds its own map
 * and world as Lua globals, which are released and collected before the base fixture is torn down.
 */
#include "../ScriptWorld.h"
#include "../world/TileFixture.h"

#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

// Scripts drive the physics world: a body falls onto a map's floor, the probes answer, and a map
// the script lets go of leaves the world without tiles.
class PhysicsLua : public WithTileTypes<ScriptWorld> {
protected:
  void SetUp() override {
    WithTileTypes<ScriptWorld>::SetUp();
    defineTile("tiles.stone");
    script("prefabs/box.lua", R"(
      local box = Prefab.getCurrent()
      box:addTransform()
      box:addRender("box")
      box:addPhysics({ body = Rect.new(0, 0, 16, 16), type = 2, restitution = 0, allowSleep = true, awake = true,
                       enabled = true, damping = Vector.new(-1, 0) })
    )");
    loadPrefabs();
  }
  void TearDown() override {
    lua("physics = nil map = nil collectgarbage()");
    WithTileTypes<ScriptWorld>::TearDown();
  }
};

TEST_F(PhysicsLua, ABodyFallsRestsAndSleeps) {
  // Tiles are 16 high, so the floor in row 20 has its top at y 320 and the 16 high box rests at
  // 304. The hundred steps cover the fall and the still steps before sleep, so isAwake is false,
  // while the landing is reported once. The prefab's damping of -1 reads back as 0.
  EXPECT_EQ(lua(R"(
    map = TileMap.new(TileVector.new(32, 32), 1, 2, 3)
    map:initialize()
    local stone = Prefab.get("tiles.stone").tile.id
    for x = 0, 31 do map:set(TileVector.new(x, 20), stone, 0) end
    physics = PhysicsWorld.new(Vector.new(0, 0.5), Vector.new(512, 512))
    physics:setTileMap(map)
    local box = EntityManager.create("box", Vector.new(64, 100))
    local landed = 0
    box:getPhysics().onCollision:listen(function(e, hit) landed = landed + 1 return true end)
    physics:add(box)
    for i = 1, 100 do physics:updateFixed(FrameTime.new(16000)) end
    local c = box:getPhysics()
    return table.concat({ tostring(box:getTransform().position), landed, tostring(c:isAwake()), tostring(c.damping),
                          physics:calculateJumpHeight(c, 2, 3, 4), tostring(physics:isOnlyOnPassthrough(c)) }, " ")
  )"),
            "Vector<64, 304> 1 false Vector<0, 0> 18 false");
}

TEST_F(PhysicsLua, ACollectedMapLeavesTheWorldWithoutTiles) {
  // The world does not keep the map alive: once the script drops its reference, the collector may
  // free it. The steps afterwards must still run without tiles, which the box shows by falling
  // below its starting y of 100.
  EXPECT_EQ(lua(R"(
    map = TileMap.new(TileVector.new(32, 32), 1, 2, 3)
    map:initialize()
    physics = PhysicsWorld.new(Vector.new(0, 0.5), Vector.new(512, 512))
    physics:setTileMap(map)
    map = nil
    collectgarbage()
    collectgarbage()
    local box = EntityManager.create("box", Vector.new(64, 100))
    physics:add(box)
    for i = 1, 10 do physics:updateFixed() end
    return tostring(box:getTransform().position.y > 100)
  )"),
            "true");
}

}  // namespace
}  // namespace torvo::test
