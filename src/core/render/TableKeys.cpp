/*
 * Fetches single keys from a script's table, leaving the Lua stack balanced.
 */
#include "core/render/TableKeys.h"

namespace torvo::keys {

bool push(const binding::Object& table, const char* key) {
  if (table.type() != LUA_TTABLE) return false;
  lua_State* L = table.lua();
  table.push(L);
  lua_getfield(L, -1, key);
  // Removes the table from under the value, so the caller pops one item.
  lua_remove(L, -2);
  return true;
}

bool has(const binding::Object& table, const char* key) {
  if (!push(table, key)) return false;
  lua_State* L = table.lua();
  const bool set = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return set;
}

}  // namespace torvo::keys
