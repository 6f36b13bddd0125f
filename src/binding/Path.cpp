/*
 * Carries paths between Lua and C++ as strings, with explicit lengths so that embedded zero bytes
 * survive both ways.
 */
#include "binding/Path.h"

#include <lua.hpp>

namespace torvo::binding {

bool Trait<std::filesystem::path>::check(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING;
}

std::filesystem::path Trait<std::filesystem::path>::get(lua_State* L, int index) {
  size_t size = 0;
  const int type = lua_type(L, index);
  // For a number, lua_tolstring also changes the stack slot itself: 12 becomes the string "12"
  // there.
  const char* text = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, index, &size) : nullptr;
  return text ? std::filesystem::path(std::string(text, size)) : std::filesystem::path();
}

int Trait<std::filesystem::path>::push(lua_State* L, const std::filesystem::path& value) {
  const std::string text = value.string();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

}  // namespace torvo::binding
