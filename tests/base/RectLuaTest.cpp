/*
 * Checks Rect, TileRect and PixelRect from Lua by comparing the text each chunk returns. PixelRect
 * has no printed form of its own, so its rows go through xywh, and it compares by identity where
 * the others compare fields. Integer fields round when a script writes a fraction, but conversions
 * between the types truncate, so the same fraction can end up differently by route. Tiles are 16
 * pixels wide, which sets the scale of the conversions to and from TileRect. Methods such as move
 * and set change the rectangle in place, so a chunk keeps an earlier state as text.
 */
#include "LuaChunk.h"

namespace torvo {
namespace {

// An area has size 2 * radius + 1: radius 2 around (5, 5) starts at 3 and is 5 wide. Integer
// centres drop the half, so fromCenter(10, 5) starts at 10 - 2 = 8, where Rect gives 7.5.
// Converting pixels to tiles takes -8 / 16 to 0 and 24 / 16 to 1. An empty difference doesn't
// prove that the rectangle is covered: rectangles that lie apart give one too, so a caller must
// test intersects to tell these cases apart. In ChangesInPlace, adjust adds to all four fields,
// taking (0, 3.5, 3, 4) to (1, 4.5, 4, 5).
INSTANTIATE_TEST_SUITE_P(
    RectLua, LuaChunk,
    testing::Values(
        // Printed forms: Rect and TileRect only.
        LuaCase{"RectText", "return tostring(Rect.new(0.5, 1, 2, 3))", "Rect<0.5, 1, 2, 3>"},
        LuaCase{"TileRectText", "return show(TileRect.new(1, 2, 3, 4), TileRect.new())", "TileRect<1, 2, 3, 4> TileRect<0, 0, 0, 0>"},
        LuaCase{"PixelRectHasNoText", "return tostring(PixelRect.new()):match('^userdata: ') ~= nil", "true"},
        LuaCase{"PixelRounds", "return xywh(PixelRect.new(0.5, -0.5, 2.4, 2.6))", "1, -1, 2, 3"},
        LuaCase{"TileFieldWritesRound", "local r = TileRect.new() r.width = 2.5 r.height = -2.5 return tostring(r)",
                "TileRect<0, 0, 3, -3>"},
        // Edge rules: points half-open, containsRect closed, intersects strict.
        LuaCase{"ContainsHalfOpen",
                "local r = PixelRect.new(0, 0, 10, 10) return show(r:contains(0, 0), r:contains(9, 9), r:contains(10, 5), "
                "r:containsPosition(PixelVector.new(9, 0)), r:containsPosition(PixelVector.new(0, 10)))",
                "true true false true false"},
        LuaCase{"ContainsRectClosed",
                "local r = Rect.new(0, 0, 10, 10) return show(r:containsRect(Rect.new(0, 0, 10, 10)), r:containsRect(Rect.new(1, 1, 9.5, 2)))",
                "true false"},
        LuaCase{"TouchingDoesNotIntersect",
                "local r = PixelRect.new(0, 0, 10, 10) local o = PixelRect.new(10, 0, 5, 5) return show(r:intersects(o), r:intersectsResult(o))",
                "false nil"},
        LuaCase{"IntersectsResult", "return tostring(Rect.new(0, 0, 10, 10):intersectsResult(Rect.new(5, -5, 10, 10)))",
                "Rect<5, 0, 5, 5>"},
        LuaCase{"IsEmptyNeedsBothZero", "return show(Rect.new(5, 5, 0, 3):isEmpty(), TileRect.new(1, 1, 0, 0):isEmpty())", "false true"},
        // difference: top strip, bottom strip, then the left and right pieces of the middle band.
        LuaCase{"DifferenceOrder", "return list(Rect.new(0, 0, 10, 10):difference(Rect.new(3, 3, 4, 4)))",
                "Rect<0, 0, 10, 3> Rect<0, 7, 10, 3> Rect<0, 3, 3, 4> Rect<7, 3, 3, 4>"},
        LuaCase{"DifferenceRightPieceOnly", "return list(TileRect.new(0, 0, 4, 4):difference(TileRect.new(-1, -1, 3, 6)))",
                "TileRect<2, 0, 2, 4>"},
        LuaCase{"DifferenceOfPixelRects",
                "local d = PixelRect.new(0, 0, 4, 4):difference(PixelRect.new(0, 2, 4, 4)) return show(type(d), #d, xywh(d[1]))",
                "table 1 0, 0, 4, 2"},
        LuaCase{"DifferenceEmptyWhenApartOrCovered",
                "local r = Rect.new(0, 0, 10, 10) return show(#r:difference(Rect.new(20, 20, 5, 5)), "
                "#r:difference(Rect.new(-5, -5, 30, 30)), #r:difference(Rect.new(2, 2, 0, 0)))",
                "0 0 0"},
        // Conversions scale and truncate every field toward zero.
        LuaCase{"PixelToTile", "return tostring(PixelRect.new(-8, -8, 24, 24):asTileRect())", "TileRect<0, 0, 1, 1>"},
        LuaCase{"TileToRect", "return tostring(TileRect.new(1, 2, 3, 4):asRect())", "Rect<16, 32, 48, 64>"},
        LuaCase{"RectToTileTruncates", "return tostring(Rect.new(-17, 17, 32, 15.9):asTileRect())", "TileRect<-1, 1, 2, 0>"},
        LuaCase{"RectToPixel", "return xywh(Rect.new(-1.5, 2.5, 3.9, 4):asPixelRect())", "-1, 2, 3, 4"},
        // Factories.
        LuaCase{"TileArea", "return tostring(TileRect.area(TileVector.new(5, 5), 2))", "TileRect<3, 3, 5, 5>"},
        LuaCase{"RectArea", "return tostring(Rect.area(Vector.new(0, 0), 1.5))", "Rect<-1.5, -1.5, 4, 4>"},
        LuaCase{"PixelFromCenter", "return xywh(PixelRect.fromCenter(PixelVector.new(10, 10), PixelVector.new(5, 5)))", "8, 8, 5, 5"},
        LuaCase{"RectFromCenter", "return tostring(Rect.fromCenter(Vector.new(10, 10), Vector.new(5, 5)))", "Rect<7.5, 7.5, 5, 5>"},
        // Points of the matching vector flavour.
        LuaCase{"Centers", "return show(xy(PixelRect.new(0, 0, 5, 5):center()), Rect.new(0, 0, 5, 5):center())", "2, 2 Vector<2.5, 2.5>"},
        LuaCase{"EdgesAndCorners",
                "local r = TileRect.new(1, 2, 3, 4) return show(r:right(), r:bottom(), r:getPosition(), r:topLeft(), r:topRight(), "
                "r:bottomLeft(), r:bottomRight(), r:getSize())",
                "4 6 TileVector<1, 2> TileVector<1, 2> TileVector<4, 2> TileVector<1, 6> TileVector<4, 6> TileVector<3, 4>"},
        LuaCase{"ChangesInPlace",
                "local r = Rect.new() r:set(1, 2, 3, 4) r:move(1, 1) r:movePosition(Vector.new(-2, 0.5)) r:adjust(1, 1, 1, 1) "
                "local a = tostring(r) r:setPosition(9, 8) r:setSize(7, 6) local b = tostring(r) r:reset() return show(a, b, r)",
                "Rect<1, 4.5, 4, 5> Rect<9, 8, 7, 6> Rect<0, 0, 0, 0>"},
        // Comparison: Rect and TileRect field by field; PixelRect by identity.
        LuaCase{"RectEqual",
                "return show(Rect.new(1, 2, 3, 4) == Rect.new(1, 2, 3, 4), Rect.new(1, 2, 3, 4) == Rect.new(1, 2, 3, 4.5), "
                "Rect.new(0/0, 0, 0, 0) == Rect.new(0/0, 0, 0, 0))",
                "true false false"},
        LuaCase{"TileRectEqual", "return TileRect.new(1, 2, 3, 4) == TileRect.new(1, 2, 3, 4)", "true"},
        LuaCase{"PixelRectByIdentity", "local r = PixelRect.new(1, 2, 3, 4) return show(r == PixelRect.new(1, 2, 3, 4), r == r)",
                "false true"}),
    luaCaseName);

}  // namespace
}  // namespace torvo
