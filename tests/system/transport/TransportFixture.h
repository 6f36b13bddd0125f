#pragma once

#include "core/EntityFixture.h"
#include "core/render/RenderComponent.h"
#include "core/world/TileFixture.h"
#include "system/transport/TransportSystem.h"

#include <memory>
#include <string>

namespace torvo::test {

// A 32 × 32 grid and the transport tile kinds of the tests, registered from prefabs as the
// prefab readers register them.
class TransportTest : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    TransportTileData::reset();
    tube = define("tube", "{ type = 1, speed = 100 }");
    fastTube = define("fastTube", "{ type = 1, speed = 0 }");
    bypass = define("bypass", "{ type = 2, speed = 100 }");
    bypassOutput = define("bypassOutput", "{ type = 3, speed = 100 }");
    pipe = define("pipe", "{ type = 4, speed = 20 }");
    largePipe = define("largePipe", "{ type = 5, speed = 50 }");
    pipeBypass = define("pipeBypass", "{ type = 6, speed = 20 }");
    splitter = define("splitter", "{ type = 8, speed = 100 }");
    grid = std::make_shared<TransportSystem>(TileVector{32, 32}, 1, 2, 3, 4);
    grid->initialize();
  }
  void TearDown() override {
    grid.reset();
    TransportTileData::reset();
    EntityTest::TearDown();
  }

  // The definition slot of a prefab whose transport table is `definition`.
  uint8_t define(const char* name, const std::string& definition, uint16_t atlas = 0xFFFF) {
    Entity& prototype = prefab(name);
    auto render = std::make_unique<RenderComponent>();
    render->atlas = atlas;
    prototype.set(std::move(render));
    return TransportTileData::add(prototype, prototype.get<RenderComponent>(), luaValue(definition).as<binding::Table>());
  }

  // Cells in a row from `from`, each pointing `direction`.
  void run(TileVector from, uint8_t direction, int32_t length, uint8_t id) {
    for (int32_t i = 0; i < length; ++i) grid->set(transport::step(from, direction, i), id, direction);
  }

  std::shared_ptr<TransportSystem> grid;
  uint8_t tube = 0, fastTube = 0, bypass = 0, bypassOutput = 0, pipe = 0, largePipe = 0, pipeBypass = 0, splitter = 0;
};

constexpr uint8_t Up = 0, Right = 1, Down = 2, Left = 3;

}  // namespace torvo::test
