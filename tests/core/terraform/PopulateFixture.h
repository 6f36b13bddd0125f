#pragma once

#include "../environment/FoliageFixture.h"

#include "core/terraform/WorldModel.h"
#include "support/CaptureLog.h"

#include <memory>
#include <string>

namespace torvo::test {

// A world of 2 × 1 regions (384 × 192 tiles) in the Lua globals `world` and `data`, its regions
// laid, two caverns made by hand, and a recording stand-in for the scripts' `architect`: every
// call goes into `calls` ("calc <world id> <prototype> <x>,<y>" with the cell in tiles, or
// "force <prototype> <x>,<y>"), and both place an entity from the prototype unless `refuse` says
// otherwise.
class PopulateTest : public FoliageTest {
public:
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  // The recorded calls, one per line.
  static std::string recordedCalls() { return lua("return table.concat(calls, '\\n')"); }

protected:
  void SetUp() override {
    FoliageTest::SetUp();
    soil = defineTile("tile.soil");
    stone = defineTile("material.stone");
    lua(R"(
      local size = TileVector.new(384, 192)
      world = { id = 3, size = size, map = { ground = TileMap.new(size, 1, 2, 3), backwall = TileMap.new(size, 1, 2, 3) } }
      world.map.ground:initialize() world.map.backwall:initialize()
      data = { rng = Generator.new(5), regionSize = PixelVector.new(2, 1), soilID = )" + std::to_string(soil) + R"( }
      terraform.setupRegions(world, data)
      calls, refuse = {}, nil
      local function placed(prototype, x, y)
        if refuse and refuse(prototype, x, y) then return nil end
        return EntityManager.create(prototype, Vector.new(x * 16, y * 16))
      end
      architect = {
        calculateCreatePlacement = function(self, id, prototype, position, one)
          assert(self == architect and one == 1)
          local x, y = position.x / 16, position.y / 16
          calls[#calls + 1] = 'calc ' .. id .. ' ' .. prototype.id .. ' ' .. x .. ',' .. y
          return placed(prototype, x, y)
        end,
        forcePlacement = function(self, w, prototype, cell, one)
          assert(self == architect and w == world and one == 1)
          calls[#calls + 1] = 'force ' .. prototype.id .. ' ' .. cell.x .. ',' .. cell.y
          return placed(prototype, cell.x, cell.y)
        end,
      }
    )");
    caverns = std::make_shared<terraform::WorldCaverns>();
    caverns->caverns.push_back(cavern(0, 20, 40, 120, 5));   // region 0: 120 floor cells on row 44
    caverns->caverns.push_back(cavern(1, 220, 100, 40, 5));  // region 1: 40 floor cells on row 104
    caverns->byRegion = {{0, {0}}, {1, {1}}};
    table("data").set("caverns", caverns);
  }
  void TearDown() override {
    lua("world = nil data = nil calls = nil refuse = nil architect = nil collectgarbage()");
    caverns.reset();
    FoliageTest::TearDown();
  }

  static binding::Table table(const char* name) { return luaState().get<binding::Table>(name); }
  static TileMap& layer(const char* name) { return *table("world").get<binding::Table>("map").get<TileMap*>(name); }

  // A cavern of the rectangle's cells whose bottom row is its floor.
  static terraform::WorldCavern cavern(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    terraform::WorldCavern c;
    c.id = id;
    for (int32_t row = y; row < y + height; ++row) {
      for (int32_t column = x; column < x + width; ++column) {
        c.cells.push_back({column, row});
        if (row == y + height - 1) c.floorCells.push_back({column, row});
      }
    }
    return c;
  }


  uint8_t soil = 0;
  uint8_t stone = 0;
  std::shared_ptr<terraform::WorldCaverns> caverns;
  CaptureLog log;
};

}  // namespace torvo::test
