#pragma once

#include "../world/TileFixture.h"

#include "base/time/Time.h"
#include "core/environment/FoliageComponent.h"
#include "core/environment/FoliageData.h"
#include "core/environment/FoliageHandler.h"

#include <memory>
#include <string>

namespace torvo::test {

// Empty tile-type and foliage tables, the game clock at 0, and a 16 x 16 ground map with a
// handler that draws from its own seeded generator.
class FoliageTest : public TileTest {
protected:
  void SetUp() override {
    TileTest::SetUp();
    FoliageData::reset();
    SetGameTicks(0);
    dirt = defineTile("tiles.dirt");
    map = std::make_unique<TileMap>(TileVector{16, 16}, 1, 2, 3);
    map->initialize();
    handler = std::make_unique<FoliageHandler>(map.get(), nullptr);
    handler->setGenerator(generator);
  }
  void TearDown() override {
    handler.reset();
    map.reset();
    FoliageData::reset();
    SetGameTicks(0);
    TileTest::TearDown();
  }

  // Registers the prefab as foliage through its reader; `rules` go into the table after a time
  // range of 100 ms and an altitude range covering the map.
  static uint8_t foliage(const char* prefab, const std::string& rules = "") {
    const std::string code =
        "return Prefab.get('" + std::string(prefab) +
        "'):addFoliage({ timeRange = IntRange.new(100, 100), growthAltitude = IntRange.new(0, 100), " + rules +
        " }).id";
    return static_cast<uint8_t>(luaValue("(function() " + code + " end)()").as<int>());
  }
  static uint8_t tileOf(uint8_t id) { return FoliageData::get(id).tileID; }

  // Puts foliage into a cell as a script would: a Tile foliage takes the cell, an overlay sits on
  // the dirt there.
  void place(uint8_t id, TileVector p) {
    const FoliageData& d = FoliageData::get(id);
    map->set(p, d.type == FoliageType::Tile ? d.tileID : dirt, 1);
    map->setFoliage(p, d.tileID);
  }
  // One frame: the map commits its changes, the clock moves on, the handler runs.
  void frame(uint64_t ms = 0) {
    map->cleanup();
    SetGameTicks(GetGameTicks() + ms);
    handler->update();
  }

  // The map row by row: '.' empty, '#' dirt, or the foliage id of the cell as a digit.
  std::string picture() const {
    std::string out;
    for (int32_t y = 0; y < map->height; ++y) {
      for (int32_t x = 0; x < map->width; ++x) {
        const Tile& t = map->get({x, y});
        const uint8_t id = FoliageData::ofTile(t.foliage).id;
        out += id != 0 ? static_cast<char>('0' + id) : t.id == dirt ? '#' : t.id == 0 ? '.' : '?';
      }
      out += '\n';
    }
    return out;
  }

  uint8_t dirt = 0;
  Generator generator{7};
  std::unique_ptr<TileMap> map;
  std::unique_ptr<FoliageHandler> handler;
};

}  // namespace torvo::test
