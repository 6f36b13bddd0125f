#pragma once

// Reading the keys of a prefab reader's Lua table: a key that is absent or holds a value of
// another type leaves the field as it is, and nothing is reported.

#include "binding/Binding.h"

namespace torvo::keys {

// Pushes table[key] when `table` is a Lua table and returns true; the caller pops it.
bool push(const binding::Object& table, const char* key);

// Stores table[key] in `field` when it has T's type; whether it did.
template <class T>
bool read(const binding::Object& table, const char* key, T& field) {
  if (!push(table, key)) return false;
  lua_State* L = table.lua();
  const bool matches = binding::detail::check<T>(L, -1);
  if (matches) field = binding::detail::get<T>(L, -1);
  lua_pop(L, 1);
  return matches;
}

// Whether table[key] is set (not nil).
bool has(const binding::Object& table, const char* key);

}  // namespace torvo::keys
