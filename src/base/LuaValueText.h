#pragma once

// Lua values in log lines, as the global `tostring` shows them:
//   LOG_DEBUG << "Serializing " << LuaValueText{L, index};

#include "base/log/Data.h"

struct lua_State;

namespace torvo {

struct LuaValueText {
  lua_State* L;
  int index;
};

// Appends the text `tostring` gives for the value at `index` (its type name when that fails).
void appendLuaValue(TextOut& line, lua_State* L, int index);

inline TextOut& operator<<(TextOut& line, const LuaValueText& value) {
  appendLuaValue(line, value.L, value.index);
  return line;
}

}  // namespace torvo
