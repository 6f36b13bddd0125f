/*
 * Runs each table row's Lua chunk behind a set of helper functions and compares its first result,
 * turned into text, with the expected string.
 */
#include "LuaChunk.h"

#include "base/LuaState.h"
#include "scripting/Sol.h"

namespace torvo {
namespace {

// On the chunk's first line, so that error positions stay "chunk:1:".
constexpr char Helpers[] =
    "local function show(...) local out = {} for i = 1, select('#', ...) do out[i] = tostring((select(i, ...))) end "
    "return table.concat(out, ' ') end "
    "local function list(t) return show(unpack(t, 1, #t)) end "
    "local function xy(v) return v.x .. ', ' .. v.y end "
    "local function xywh(r) return r.x .. ', ' .. r.y .. ', ' .. r.width .. ', ' .. r.height end ";

TEST_P(LuaChunk, GivesItsResult) {
  binding::CallResult result = luaState().run(std::string(Helpers) + GetParam().code);
  ASSERT_TRUE(result.valid()) << "error: " << result.error();
  // A chunk that forgets its return statement runs without error, so the count is asserted before
  // result 0 is touched.
  ASSERT_GE(result.count(), 1);
  EXPECT_EQ(luaToString(binding::Object(result.lua(), result.index(0))), GetParam().expected);
}

}  // namespace
}  // namespace torvo
