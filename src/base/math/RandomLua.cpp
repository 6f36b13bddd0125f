#include "base/math/Random.h"
#include "scripting/LuaApi.h"

#include <string>
#include <vector>

namespace torvo {
namespace {

// The tables are read and written raw on the calling thread's stack, as plain script arrays.

// t[i] for a draw over #t: nil, without a draw, for an empty table, and nil when the draw lands
// past the end.
binding::Object drawItem(Generator& generator, lua_State* L, const binding::Table& items) {
  items.push(L);
  const uint32_t index = generator.getItemIndex(lua_objlen(L, -1));
  if (index == 0) lua_pushnil(L);
  else lua_rawgeti(L, -1, static_cast<int>(index));
  binding::Object item(L, -1);
  lua_pop(L, 2);
  return item;
}

// A 0-based index over the weights t[1..#t], each rounded to a 32-bit integer.
uint32_t drawWeighted(Generator& generator, lua_State* L, const binding::Table& weights) {
  weights.push(L);
  const int table = lua_gettop(L);
  std::vector<int32_t> values(lua_objlen(L, table));
  for (size_t i = 0; i < values.size(); ++i) {
    lua_rawgeti(L, table, static_cast<int>(i + 1));
    if (!lua_isnumber(L, -1)) {
      throw binding::Error("getWeighted: weight " + std::to_string(i + 1) + " is a " + luaL_typename(L, -1) +
                           ", not a number");
    }
    values[i] = binding::Trait<int32_t>::get(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return generator.getWeighted(values);
}

// Fisher-Yates in place over t[1..#t].
void shuffleTable(Generator& generator, lua_State* L, const binding::Table& items) {
  items.push(L);
  const int table = lua_gettop(L);
  generator.shuffleIndices(lua_objlen(L, table), [L, table](uint64_t i, uint64_t j) {
    lua_rawgeti(L, table, static_cast<int>(i));
    lua_rawgeti(L, table, static_cast<int>(j));
    lua_rawseti(L, table, static_cast<int>(i));
    lua_rawseti(L, table, static_cast<int>(j));
  });
  lua_pop(L, 1);
}

}  // namespace

void lua_expose_usertypes_Random(binding::StateView state) {
  // Functions of the process-wide generator, called with a dot. getInt(min, max) leaves max out.
  state.usertype<Random>("Random")
      .fn("get", binding::resolve<float()>(&Random::get), binding::resolve<float(float)>(&Random::get),
          binding::resolve<float(float, float)>(&Random::get), binding::resolve<float(const FloatRange&)>(&Random::get))
      .fn("getInt", binding::resolve<int32_t(int32_t)>(&Random::getInt),
          binding::resolve<int32_t(int32_t, int32_t)>(&Random::getInt),
          binding::resolve<int32_t(const IntRange&)>(&Random::getInt))
      .fn("getBool", &Random::getBool)
      .fn("chance", &Random::chance)
      .fn("getRaw", &Random::getRaw)
      .fn("getItem", [](lua_State* L, const binding::Table& items) { return drawItem(Generator::instance(), L, items); })
      .fn("getWeighted",
          [](lua_State* L, const binding::Table& weights) { return drawWeighted(Generator::instance(), L, weights); });

  state.usertype<Generator>("Generator")
      .constructors<Generator(uint32_t), Generator(uint32_t, int32_t)>()
      .fn("instance", []() -> Generator& { return Generator::instance(); })  // the instance itself, not a copy
      .fn("get", binding::resolve<float()>(&Generator::get), binding::resolve<float(float)>(&Generator::get),
          binding::resolve<float(float, float)>(&Generator::get))
      .fn("getInt", binding::resolve<int32_t(int32_t)>(&Generator::getInt),
          binding::resolve<int32_t(int32_t, int32_t)>(&Generator::getInt))
      .fn("getRange", binding::resolve<int32_t(const IntRange&)>(&Generator::getRange),
          binding::resolve<float(const FloatRange&)>(&Generator::getRange))
      .fn("getBool", &Generator::getBool)
      .fn("chance", &Generator::chance)
      .fn("getRaw", &Generator::getRaw)
      .fn("getItem", &drawItem)
      .fn("getWeighted", &drawWeighted)
      .fn("shuffle", &shuffleTable)
      .fn("reset", [](Generator& generator, uint32_t seed) { generator.reset(seed); },
          [](Generator& generator, uint32_t seed, int32_t position) { generator.reset(seed, position); })
      .meta(binding::Meta::ToString, [](const Generator& generator) { return toString(generator); });
}

}  // namespace torvo
