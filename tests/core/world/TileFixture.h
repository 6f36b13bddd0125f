#pragma once

#include "../EntityFixture.h"

#include "base/LuaState.h"
#include "core/world/TileComponent.h"
#include "core/world/TileMap.h"
#include "support/LuaRun.h"

#include <string>

namespace torvo::test {

// The value of a Lua expression.
inline binding::Object luaValue(const std::string& code) {
  binding::CallResult result = luaState().run("return " + code);
  EXPECT_TRUE(result.valid()) << result.error();
  return result.get<binding::Object>();
}

// The prefab's prototype becomes a tile type, as the prefab loader makes it from a definition
// table; its tile component names the slot.
inline uint8_t defineTile(const char* prefab, const std::string& definition = "{}", uint16_t atlas = 0xFFFF) {
  Entity& prototype = *Prefab::get(HashString(prefab));
  auto component = std::make_unique<TileComponent>();
  component->id = TileData::load(prototype, atlas, luaValue(definition));
  return prototype.set(std::move(component)).id;
}

// An empty entity store and an empty tile-type table.
template <class Base = EntityTest>
class WithTileTypes : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    TileData::reset();
  }
  void TearDown() override {
    TileData::reset();
    Base::TearDown();
  }
};

using TileTest = WithTileTypes<>;

}  // namespace torvo::test
