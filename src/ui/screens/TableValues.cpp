/*
 * Walks a Lua table with lua_next and wraps each value, leaving the Lua stack at its height on
 * entry.
 */
#include "ui/screens/TableValues.h"

namespace torvo::ui {

std::vector<binding::Object> tableValues(const binding::Object& table) {
  std::vector<binding::Object> values;
  if (table.type() != LUA_TTABLE) return values;
  lua_State* L = table.lua();
  table.push(L);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    values.emplace_back(L, -1);
    // Drops the value alone; lua_next continues from the key.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return values;
}

}  // namespace torvo::ui
