#pragma once

#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "core/world/TileComponent.h"
#include "core/world/TileMap.h"
#include "support/LuaRun.h"

#include <string>

namespace torvo::test {

// An empty entity store and an empty tile-type table; tile types are defined as the prefab loader
// does, from a Lua definition table.
class TileTest : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    TileData::reset();
  }
  void TearDown() override {
    TileData::reset();
    EntityTest::TearDown();
  }

  static binding::Object table(const std::string& code) {
    binding::CallResult result = luaState().run("return " + code);
    EXPECT_TRUE(result.valid()) << result.error();
    return result.get<binding::Object>();
  }

  // The prefab's prototype becomes a tile type; its tile component names the slot.
  uint8_t defineTile(const char* prefab, const std::string& definition = "{}", uint16_t atlas = 0xFFFF) {
    Entity& prototype = *Prefab::get(HashString(prefab));
    auto component = std::make_unique<TileComponent>();
    component->id = TileData::load(prototype, atlas, table(definition));
    return prototype.set(std::move(component)).id;
  }

  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
};

}  // namespace torvo::test
