#pragma once

// File-system paths in Lua are strings: the text of a string or number (any other value gives the
// empty path); a path result is its text.

#include "binding/Trait.h"

#include <filesystem>

namespace torvo::binding {

template <>
struct Trait<std::filesystem::path> {
  static constexpr const char* name = "string";
  static bool check(lua_State* L, int index);
  static std::filesystem::path get(lua_State* L, int index);
  static int push(lua_State* L, const std::filesystem::path& value);
};

}  // namespace torvo::binding
