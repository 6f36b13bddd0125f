/*
 * Checks IntRange, FloatRange and Color as Lua scripts see them, by comparing the text a chunk
 * returns. Numbers meet two conversions: values stored in an integer bound or a colour channel
 * round to the nearest, halves away from zero, while IntRange:get truncates its result.
 */
#include "LuaChunk.h"

namespace torvo {
namespace {

// IntRange.new(2.5, -2.5) stores 3 and -3, yet get(0.55) on 0 to 10 gives 5 from 5.5. The position
// isn't clamped, so get(-0.1) gives -1. Ranges of different types compare unequal even with equal
// bounds.
INSTANTIATE_TEST_SUITE_P(
    RangeLua, LuaChunk,
    testing::Values(
        LuaCase{"Constructors", "return show(IntRange.new(), IntRange.new(5), FloatRange.new(0.5, 2))",
                "Range<0, 0> Range<5, 5> Range<0.5, 2>"},
        LuaCase{"IntBoundsRound", "local r = IntRange.new(2.5, -2.5) local a = tostring(r) r.min = 1.5 r.max = -1 return show(a, r)",
                "Range<3, -3> Range<2, -1>"},
        LuaCase{"ContainsClosed",
                "local r = IntRange.new(3, 7) return show(r:contains(3), r:contains(7), r:contains(8), "
                "r:overlaps(IntRange.new(7, 9)), r:overlaps(IntRange.new(8, 9)))",
                "true true false true false"},
        LuaCase{"IntGetTruncates", "local r = IntRange.new(0, 10) return show(r:get(0.55), r:get(1), r:get(-0.1))", "5 10 -1"},
        LuaCase{"FloatGet", "return FloatRange.new(-1, 3):get(0.25)", "0"},
        LuaCase{"FloatClamp", "local r = FloatRange.new(0, 1) local n = r:clamp(0/0) return show(r:clamp(2), r:clamp(-1), n ~= n)",
                "1 0 true"},
        LuaCase{"InvertedClamp", "local r = IntRange.new(10, 0) return show(r:clamp(5), r:clamp(-3), r:clamp(11))", "10 10 0"},
        LuaCase{"Equality",
                "return show(IntRange.new(1, 2) == IntRange.new(1, 2), IntRange.new(1, 2) == IntRange.new(1, 3), "
                "FloatRange.new(0/0) == FloatRange.new(0/0), IntRange.new(1, 2) == FloatRange.new(1, 2))",
                "true false false false"}),
    luaCaseName);

// A channel is rounded first and then cut to its low 8 bits: 254.5 becomes 255, and 256 becomes 0.
// Red is the lowest byte of uid and alpha the highest, so opaque red is 0xFF0000FF, or 4278190335.
INSTANTIATE_TEST_SUITE_P(
    ColorLua, LuaChunk,
    testing::Values(
        LuaCase{"Default", "local c = Color.new() return show(c, c.uid)", "Color<0, 0, 0, 0> 0"},
        LuaCase{"OpaqueByDefault", "local c = Color.new(255, 0, 0) return show(c.a, c.uid)", "255 4278190335"},
        LuaCase{"ChannelsKeepLowBits", "return tostring(Color.new(256, -1, 0.5, 254.5))", "Color<0, 255, 1, 255>"},
        LuaCase{"UidSetsAllChannels", "local c = Color.new() c.uid = 0x80402010 return show(c, c.r, c.a)", "Color<16, 32, 64, 128> 16 128"},
        LuaCase{"ChannelWrites", "local c = Color.new(1, 2, 3) c.r = 256 c.g = -1 c.b = 2.5 return show(c, c.uid)",
                "Color<0, 255, 3, 255> 4278451968"},
        LuaCase{"EqualByUid",
                "return show(Color.new(1, 2, 3) == Color.new(1, 2, 3, 255), Color.new(1, 2, 3) == Color.new(1, 2, 3, 254))",
                "true false"}),
    luaCaseName);

}  // namespace
}  // namespace torvo
