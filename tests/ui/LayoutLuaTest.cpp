/*
 * Runs short Lua snippets against the layout types and enums exposed to scripts and compares the
 * text they return. The snippets cover constructors with different argument counts, equality,
 * rounding, read-only enums and refused arguments. A final test registers the types a second time
 * to check what happens to an existing pad table.
 */
#include "UiFixture.h"

#include "scripting/LuaApi.h"

namespace torvo::test {
namespace {

struct LuaCase {
  const char* code;
  const char* expected;
};

class UiLua : public UiTest, public testing::WithParamInterface<LuaCase> {};

// Refused calls are wrapped in pcall by the snippets, so an error comes back as the text false.
TEST_P(UiLua, Answers) { EXPECT_EQ(runLua(luaState(), GetParam().code), GetParam().expected); }


// Padding fields run top, right, bottom, left, so Padding.new(2, 6) gives 2 6 2 6. horizontal() is
// left minus right: equal sides give 6 - 6 = 0, and pad.topLeft(1, 2) gives 2 - 0 = 2. Halves
// round away from zero, so 2.5 becomes 3 and -1.5 becomes -2. A SpanData made from three
// rectangles has an empty division.
INSTANTIATE_TEST_SUITE_P(
    Values, UiLua,
    testing::Values(
        LuaCase{"return ElementState.Hidden + MenuInputTypes.Select + Alignment.Center + DialogFeatures.Expandable", "48"},
        LuaCase{"return FocusTypes.GamepadFocus .. SectionType.Footer .. UITypes.HUD .. ContainerAlignment.Y", "2422"},
        LuaCase{"return (pcall(function() ElementState.Visible = 3 end))", "false"},
        LuaCase{"local s = ''; for _, p in ipairs({Padding.new(), Padding.new(4), Padding.new(2, 6), Padding.new(1, 2, 3, 4)}) do"
                " s = s .. p.top .. p.right .. p.bottom .. p.left .. ' ' end; return s", "0000 4444 2626 1234 "},
        LuaCase{"local p = Padding.new(2, 6); return p:horizontal() .. ' ' .. p:vertical()", "0 0"},
        LuaCase{"local p = Padding.new(2.5, -1.5); return p.top .. ' ' .. p.right", "3 -2"},
        LuaCase{"return (pcall(Padding.new, 1, 2, 3))", "false"},
        LuaCase{"return (pcall(Padding.new, 'a', 'b'))", "false"},
        LuaCase{"return tostring(Padding.new(1) == Padding.new(1, 1)) .. tostring(Padding.new(1) == Padding.new(1, 2))", "truefalse"},
        LuaCase{"local p = pad.bottomRight(3, 5); return p.top .. p.right .. p.bottom .. p.left", "0530"},
        LuaCase{"return pad.topLeft(1, 2):horizontal()", "2"},
        LuaCase{"local p = pad.top(1); local q = pad.left(4); return p.top .. q.left .. pad.right(2).right .. pad.bottom(3).bottom", "1423"},
        LuaCase{"local r = PixelRect.new(1, 2, 3, 4)\n"
                "local a = SpanData.new(r, r, r); local b = SpanData.new(r, r, r, PixelRect.new(0, 0, 1, 1))\n"
                "return a.division.width .. ' ' .. tostring(a == b) .. ' ' .. tostring(a == SpanData.new(r, r, r))", "0 false true"},
        LuaCase{"return (pcall(SpanData.new, PixelRect.new()))", "false"},
        LuaCase{"local r = PixelRect.new(0, 0, 8, 8)\n"
                "local e = ExpandData.new(r, r, r, r, r, r, r, r, r, PixelVector.new(2, 3))\n"
                "e.top = PixelRect.new(8, 0, 6, 8)\n"
                "return e.backgroundOffset.y .. ' ' .. e.top.width .. ' ' .. tostring(ExpandData.new() == ExpandData.new())", "3 6 true"},
        LuaCase{"return (pcall(ExpandData.new, PixelRect.new()))", "false"}),
    [](const testing::TestParamInfo<LuaCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(UiTest, PadTableKeepsOtherEntries) {
  // Replaces the whole table, and with it pad.left. The second registration has to put the
  // functions back into this table without losing mine.
  luaState().run("pad = {mine = 1}");
  lua_expose_usertypes_Element(luaState());
  EXPECT_EQ(runLua(luaState(), "return pad.mine .. ' ' .. pad.left(2).left"), "1 2");
}

}  // namespace
}  // namespace torvo::test
