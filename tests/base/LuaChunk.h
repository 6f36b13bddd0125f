#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace torvo {

// A row of the Lua-driven tables: a chunk run on the thread's fully built state and the text of
// its first result through tostring; a chunk that fails fails the row (test errors with pcall).
// Chunks may use these helpers:
//   show(...)  the values through tostring, separated by blanks
//   list(t)    show of t[1..#t]
//   xy(v)      "x, y" of a vector, xywh(r) "x, y, width, height" of a rectangle (for the flavours
//              that have no tostring)
struct LuaCase {
  const char* name;
  const char* code;
  const char* expected;
};

class LuaChunk : public testing::TestWithParam<LuaCase> {};

inline void PrintTo(const LuaCase& c, std::ostream* out) { *out << c.code; }

inline std::string luaCaseName(const testing::TestParamInfo<LuaCase>& info) { return info.param.name; }

}  // namespace torvo
