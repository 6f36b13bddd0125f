/*
 * Checks the Lua bindings of the three vector flavours by running short scripts and comparing
 * their text results. Each LuaCase gives a name, a chunk and the expected text to the LuaChunk
 * suite. Vector and TileVector results are printed directly, while PixelVector has no text form in
 * Lua and goes through the xy helper. Expected failures are caught with pcall, and select picks
 * out the error message. The rows run from construction and operators to conversions, queries and
 * comparisons, because the flavours differ in rounding, equality and ordering.
 */
#include "LuaChunk.h"

namespace torvo {
namespace {

// Storing a number in an integer component rounds, so 2.5 becomes 3, but arithmetic truncates, so
// 3 * 1.5 gives 4. Regions are 192 tiles or 3072 pixels wide: tile (200, 400) is in column 1, row
// 2, and with 4 columns that is 2 * 4 + 1 = 9. The dot product wraps 65536 * 65536 to 0 and leaves
// 3 * 4 = 12. Tile order follows the hash, so (5, 1) with key 65541 sorts before (0, 2) with key
// 131072. Tiles (-1, -1) and (65535, 0) share key 65535, so neither is less.
INSTANTIATE_TEST_SUITE_P(
    VectorLua, LuaChunk,
    testing::Values(
        // Printed forms: Vector and TileVector only; PixelVector (alias IntVector) has none.
        LuaCase{"VectorText", "return tostring(Vector.new(1.5, -2))", "Vector<1.5, -2>"},
        LuaCase{"DefaultIsZero", "return show(Vector.new(), TileVector.new())", "Vector<0, 0> TileVector<0, 0>"},
        LuaCase{"TileText", "return tostring(TileVector.new(2, -3))", "TileVector<2, -3>"},
        LuaCase{"PixelHasNoText", "return tostring(PixelVector.new(1, 2)):match('^userdata: ') ~= nil", "true"},
        LuaCase{"IntVectorIsPixelVector", "return show(IntVector == PixelVector, xy(IntVector.new(7, 8)))", "true 7, 8"},
        // Integer components round halves away from zero, in constructors and field writes alike.
        LuaCase{"PixelRounds", "return xy(PixelVector.new(2.5, -2.5))", "3, -3"},
        LuaCase{"TileFieldWriteRounds", "local v = TileVector.new() v.x = -0.5 v.y = 7.4 return tostring(v)",
                "TileVector<-1, 7>"},
        // Operators: a vector of the same flavour, then a number.
        LuaCase{"AddVectors", "return tostring(Vector.new(1.5, 2) + Vector.new(1, -4))", "Vector<2.5, -2>"},
        LuaCase{"SubNumber", "return tostring(Vector.new(1.5, 2) - 0.5)", "Vector<1, 1.5>"},
        LuaCase{"MulNumber", "return tostring(Vector.new(1, -1) * 2.5)", "Vector<2.5, -2.5>"},
        LuaCase{"DivByZeroComponent", "return tostring(Vector.new(1, -1) / Vector.new(4, 0))", "Vector<0.25, -inf>"},
        LuaCase{"PixelDivNumberTruncates", "return xy(PixelVector.new(7, -7) / 2)", "3, -3"},
        LuaCase{"PixelDivVector", "return xy(PixelVector.new(7, -7) / PixelVector.new(2, 2))", "3, -3"},
        LuaCase{"PixelDivByZeroVectorIsZero", "return xy(PixelVector.new(7, -7) / PixelVector.new(0, 1))", "0, -7"},
        LuaCase{"PixelMulNumberTruncates", "return xy(PixelVector.new(3, -3) * 1.5)", "4, -4"},
        LuaCase{"TileMulVector", "return tostring(TileVector.new(2, 3) * TileVector.new(4, -5))", "TileVector<8, -15>"},
        LuaCase{"TileAddNumberTruncates", "return tostring(TileVector.new(1, 1) + 0.9)", "TileVector<1, 1>"},
        LuaCase{"MixedFlavoursFail", "return select(2, pcall(function() return Vector.new() + TileVector.new() end))",
                "chunk:1: sol: no matching function call takes this number of arguments and the specified types"},
        LuaCase{"NumberFirstFails", "return select(2, pcall(function() return 2 * Vector.new() end))",
                "chunk:1: sol: no matching function call takes this number of arguments and the specified types"},
        // Conversions; the tile rule floors x (one further left on multiples of 16) and truncates y.
        LuaCase{"TileMinus16", "return tostring(Vector.new(-16, -16):asTileVector())", "TileVector<-2, -1>"},
        LuaCase{"TileMinusHalf", "return tostring(Vector.new(-0.5, -0.5):asTileVector())", "TileVector<-1, 0>"},
        LuaCase{"TileBelowOne", "return tostring(Vector.new(15.9, 15.9):asTileVector())", "TileVector<0, 0>"},
        LuaCase{"TileOne", "return tostring(Vector.new(16, 16):asTileVector())", "TileVector<1, 1>"},
        LuaCase{"PixelToTileSameRule", "return tostring(PixelVector.new(-16, -17):asTileVector())", "TileVector<-2, -1>"},
        LuaCase{"TileToVector", "return tostring(TileVector.new(2, -3):asVector())", "Vector<32, -48>"},
        LuaCase{"TileToPixel", "return xy(TileVector.new(2, -3):asPixelVector())", "32, -48"},
        LuaCase{"VectorToPixelTruncates", "return xy(Vector.new(-1.7, 2.9):asPixelVector())", "-1, 2"},
        // Queries.
        LuaCase{"NormalizeFloat", "return tostring(Vector.new(3, 4):normalize())", "Vector<0.6, 0.8>"},
        LuaCase{"NormalizePixelDiagonal", "return xy(PixelVector.new(3, 4):normalize())", "0, 0"},
        LuaCase{"NormalizePixelAxis", "return xy(PixelVector.new(0, -7):normalize())", "0, -1"},
        LuaCase{"AngleBelowAndAbove",
                "local v = Vector.new(10, 10) return string.format('%.3f %.3f', v:getAngleInDegrees(Vector.new(10, 30)), "
                "v:getAngleInDegrees(Vector.new(10, 0)))",
                "90.000 270.000"},
        LuaCase{"LocalAngles",
                "local v = PixelVector.new(0, -1) return string.format('%.4f %.3f', v:getLocalAngle(), v:getLocalAngleInDegrees())",
                "-1.5708 270.000"},
        LuaCase{"RegionIds",
                "return show(TileVector.new(200, 400):getRegionId(4), PixelVector.new(3071, 0):getRegionId(4), "
                "PixelVector.new(3072, 0):getRegionId(4))",
                "9 0 1"},
        LuaCase{"DotWrapsIn32Bits", "return PixelVector.new(65536, 3):dot(PixelVector.new(65536, 4))", "12"},
        LuaCase{"Distance", "return TileVector.new(-1, -1):getDistance(TileVector.new(2, 3))", "5"},
        LuaCase{"DirectionIsAPixelVector",
                "local d = Vector.new(1, 1):getDirection(Vector.new(0.5, 1)) "
                "return show(xy(d), getmetatable(d) == getmetatable(PixelVector.new()))",
                "-1, 0 true"},
        LuaCase{"DirectionXY", "local v = PixelVector.new(5, 5) return show(v:getDirectionX(2), v:getDirectionY(5))", "-1 0"},
        LuaCase{"Ortho", "return show(Vector.new(1, 2):orthoLeft(), xy(PixelVector.new(1, 2):orthoRight()))",
                "Vector<-2, 1> 2, -1"},
        LuaCase{"ChangesInPlace",
                "local v = TileVector.new() v:set(3, -4) local c = v:copy() v:move(1, 1) local s = show(c, v) "
                "v:reset() return show(s, v:isDefault(), TileVector.new(0, 1):isDefault())",
                "TileVector<3, -4> TileVector<4, -3> true false"},
        // Comparison: Vector within epsilon and both-smaller order; TileVector exact and by hash;
        // PixelVector by identity and without order.
        LuaCase{"VectorEqualWithinEpsilon", "return show(Vector.new(0, 5) == Vector.new(1e-8, 5), Vector.new() == Vector.new(1.2e-7, 0))",
                "true false"},
        LuaCase{"VectorOrderBothSmaller",
                "return show(Vector.new(1, 1) < Vector.new(2, 2), Vector.new(1, 3) < Vector.new(2, 2), Vector.new(2, 1) < Vector.new(2, 2))",
                "true false false"},
        LuaCase{"TileEqualExactly", "return show(TileVector.new(3, 4) == TileVector.new(3, 4), TileVector.new(3, 4) == TileVector.new(4, 3))",
                "true false"},
        LuaCase{"TileOrderByHash",
                "return show(TileVector.new(0, -1) < TileVector.new(-1, 0), TileVector.new(5, 1) < TileVector.new(0, 2), "
                "TileVector.new(-1, -1) < TileVector.new(65535, 0), TileVector.new(65535, 0) < TileVector.new(-1, -1))",
                "true true false false"},
        LuaCase{"TileSortsByHash",
                "local t = {TileVector.new(0, 2), TileVector.new(5, 1), TileVector.new(0, -1)} table.sort(t) return list(t)",
                "TileVector<0, -1> TileVector<5, 1> TileVector<0, 2>"},
        LuaCase{"PixelByIdentity",
                "local v = PixelVector.new(1, 2) return show(v == PixelVector.new(1, 2), v == v, IntVector.new(1, 2) == v)",
                "false true false"},
        LuaCase{"PixelHasNoOrder", "return select(2, pcall(function() return PixelVector.new() < PixelVector.new(1, 1) end))",
                "chunk:1: attempt to compare two userdata values"},
        LuaCase{"FlavoursNeverEqual", "return Vector.new(1, 2) == TileVector.new(1, 2)", "false"},
        // hash: added to TileVector by a later registration; the key that < compares.
        LuaCase{"TileHash",
                "return show(TileVector.new(1, 2):hash(), TileVector.new(-1, 0):hash(), TileVector.new(0, -1):hash(), "
                "TileVector.new(-1, -1):hash(), TileVector.new(0, 32768):hash(), TileVector.new(0, 65536):hash())",
                "131073 -1 -65536 65535 -2147483648 0"},
        LuaCase{"OnlyTilesHaveHash", "return show(Vector.new().hash, PixelVector.new().hash)", "nil nil"}),
    luaCaseName);

}  // namespace
}  // namespace torvo
