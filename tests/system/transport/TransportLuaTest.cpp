/*
 * Drives the grid, the item logic and the fluid logic from one Lua script and compares its results
 * as a single joined string. The script keeps the three objects in globals, so they outlive the
 * script and have to be released explicitly.
 */
#include "TransportFixture.h"

#include "base/LuaState.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

class TransportLua : public TransportTest {
protected:
  void TearDown() override {
    // Collects the script's objects while the base fixture's state still exists; left to a later
    // collection, they would be destroyed after it.
    lua("grid = nil items = nil fluids = nil collectgarbage()");
    TransportTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
};

TEST_F(TransportLua, ScriptsBuildMoveAndSave) {
  luaState().set("tube", tube);
  luaState().set("pipe", pipe);
  // One 16 ms step is enough for getItem to find item 77 at (2, 1), long before the glide across
  // the cell is over. Index 999 lies past the 256 cells and reads as an empty cell with id 0.
  EXPECT_EQ(lua(R"(
    local at = TileVector.new
    grid = TransportSystem.new(at(16, 16), 1, 2, 3, 4)
    grid:initialize()
    grid:set(at(1, 1), tube, TileDirection.Right)
    grid:set(at(2, 1), tube, TileDirection.Right)
    grid:set(at(4, 4), pipe, TileDirection.Left)
    items = ItemTransportLogic.new(grid)
    items:initialize(5)
    local placed = items:placeItem(at(1, 1), 77)
    items:updateFixed(FrameTime.ms(16))
    local cell = grid:get(at(2, 1))
    local out = WriteStream.new()
    grid:serialize(out)
    items:serialize(out)
    fluids = FluidTransportLogic.new(grid)
    fluids:initialize()
    fluids:evaulatePipeChanges()
    local bypass = fluids:getConnectedPipeBypass(TransportTileType.PipeBypass, TileDirection.Right, at(0, 0))
    return table.concat({ tostring(placed), items:getItem(at(2, 1)), tostring(cell:isTube()), cell.type,
                          grid:get(at(4, 4)).direction, tostring(grid:isValid(at(16, 0))), grid:getAtIndex(999).id,
                          TransportTileData.get(tube).speed, tostring(bypass.tile), bypass.reach,
                          tostring(fluids:canPlaceTile(at(5, 4), TileDirection.Right, FluidType.Water)),
                          tostring(out:size() > 16 * 256) }, " ")
  )"),
            "true 77 true 1 1 false 0 100 nil 0 true true");
}

}  // namespace
}  // namespace torvo::test
