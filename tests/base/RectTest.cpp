/*
 * Checks the float, pixel and tile rectangles, partly by comparing printed text and partly by
 * asking their predicates. The first suite feeds pairs of actual and expected text to a
 * parameterized fixture, so a result that may be absent or a list compares as one string. Many
 * cases measure against one constant square at the origin, and a second table runs the overlap
 * predicates against the same square. Plain tests then cover points, emptiness, changes in place
 * and equality.
 */
#include "base/math/Rect.h"

#include "PrintedValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace torvo {
namespace {

// An absent result becomes "nil", so a case can tell no intersection from a rectangle whose fields
// are zero.
std::string printed(const std::optional<PixelRect>& rect) { return rect ? toString(*rect) : "nil"; }


// The arguments are position, then size: the right and bottom edges lie at 10, and the last pixel
// inside is (9, 9).
const PixelRect ten(0, 0, 10, 10);

// An intersection runs from the larger start to the smaller end: {5, -5, 10, 8} against ten covers
// x 5 to 10 and y 0 to 3. Difference pieces never overlap: the hole leaves 30 + 30 + 12 + 12 = 84
// pixels, 100 less the 16 removed. A miss yields no pieces, just like full cover, so callers must
// tell the two apart themselves. Integer halves truncate toward zero, so fromCenter gives 10 - 2 =
// 8, and 0 + 2 = 2 for a width of -5. An area of radius 2 around 5 starts at 3 and is 2 * 2 + 1 =
// 5 wide.
INSTANTIATE_TEST_SUITE_P(
    Rect, Printed,
    testing::Values(
        PrintedCase{"RectForm", toString(Rect(1.5f, 2, 3, 4)), "Rect<1.5, 2, 3, 4>"},
        PrintedCase{"PixelForm", toString(PixelRect(-1, 2, 3, 4)), "PixelRect<-1, 2, 3, 4>"},
        PrintedCase{"TileForm", toString(TileRect()), "TileRect<0, 0, 0, 0>"},
        PrintedCase{"Corners", toString(ten.topRight()) + toString(ten.bottomLeft()) + toString(ten.bottomRight()),
                    "PixelVector<10, 0>PixelVector<0, 10>PixelVector<10, 10>"},
        PrintedCase{"TileCornersAreTiles", toString(TileRect(1, 2, 3, 4).bottomRight()), "TileVector<4, 6>"},
        PrintedCase{"CenterPixel", toString(PixelRect(0, 0, 5, 5).center()), "PixelVector<2, 2>"},
        PrintedCase{"CenterPixelNegative", toString(PixelRect(0, 0, -5, 5).center()), "PixelVector<-2, 2>"},
        PrintedCase{"CenterFloat", toString(Rect(0, 0, 5, 5).center()), "Vector<2.5, 2.5>"},
        PrintedCase{"IntersectionPiece", printed(ten.intersectsResult({5, -5, 10, 8})), "PixelRect<5, 0, 5, 3>"},
        PrintedCase{"TouchingIsNoIntersection", printed(ten.intersectsResult({10, 0, 5, 5})), "nil"},
        // difference: top strip, bottom strip, then the left and right pieces of the middle band.
        PrintedCase{"DifferenceHole", printedList(ten.difference({3, 3, 4, 4})),
                    "PixelRect<0, 0, 10, 3> PixelRect<0, 7, 10, 3> PixelRect<0, 3, 3, 4> PixelRect<7, 3, 3, 4>"},
        PrintedCase{"DifferenceMiss", printedList(ten.difference({20, 20, 5, 5})), "none"},
        PrintedCase{"DifferenceCovered", printedList(ten.difference({-5, -5, 30, 30})), "none"},
        PrintedCase{"DifferenceSelf", printedList(ten.difference(ten)), "none"},
        PrintedCase{"DifferenceEmpty", printedList(ten.difference({5, 5, 0, 0})), "none"},
        PrintedCase{"DifferenceTouching", printedList(ten.difference({10, 0, 5, 10})), "none"},
        PrintedCase{"DifferenceLeftHalf", printedList(ten.difference({-5, -5, 10, 30})), "PixelRect<5, 0, 5, 10>"},
        PrintedCase{"DifferenceCorner", printedList(ten.difference({5, 5, 10, 10})),
                    "PixelRect<0, 0, 10, 5> PixelRect<0, 5, 5, 5>"},
        PrintedCase{"DifferenceBottomBand", printedList(ten.difference({-1, 8, 12, 5})), "PixelRect<0, 0, 10, 8>"},
        PrintedCase{"DifferenceFloat", printedList(Rect(0, 0, 1, 1).difference({0.25f, 0, 1, 1})), "Rect<0, 0, 0.25, 1>"},
        // Conversions scale all four fields and truncate toward zero, negatives included.
        PrintedCase{"PixelToTile", toString(PixelRect(-8, -8, 24, 24).asTileRect()), "TileRect<0, 0, 1, 1>"},
        PrintedCase{"TileToRect", toString(TileRect(1, 2, 3, 4).asRect()), "Rect<16, 32, 48, 64>"},
        PrintedCase{"TileToPixel", toString(TileRect(-1, 2, 3, 4).asPixelRect()), "PixelRect<-16, 32, 48, 64>"},
        PrintedCase{"RectToPixel", toString(Rect(-1.5f, 2.5f, 3.9f, 0.1f).asPixelRect()), "PixelRect<-1, 2, 3, 0>"},
        PrintedCase{"RectToTile", toString(Rect(-31, 40, 15.9f, 16).asTileRect()), "TileRect<-1, 2, 0, 1>"},
        PrintedCase{"PixelToRect", toString(PixelRect(1, -2, 3, 4).asRect()), "Rect<1, -2, 3, 4>"},
        PrintedCase{"AreaTiles", toString(TileRect::area({5, 5}, 2)), "TileRect<3, 3, 5, 5>"},
        PrintedCase{"AreaFloat", toString(Rect::area({1, 1}, 0.5f)), "Rect<0.5, 0.5, 2, 2>"},
        PrintedCase{"FromCenterPixel", toString(PixelRect::fromCenter({10, 10}, {5, 5})), "PixelRect<8, 8, 5, 5>"},
        PrintedCase{"FromCenterPixelNegative", toString(PixelRect::fromCenter({0, 0}, {-5, 5})),
                    "PixelRect<2, -2, -5, 5>"},
        PrintedCase{"FromCenterFloat", toString(Rect::fromCenter({10, 10}, {5, 5})), "Rect<7.5, 7.5, 5, 5>"}),
    printedCaseName);

// contains is half-open, containsRect closed, intersects strict.
struct EdgeCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  PixelRect other;
  // Expected of ten.containsRect(other) only; the reverse question can have another answer, as the
  // Enclosing row would show.
  bool containsRect;
  // Expected in both directions, and also for whether intersectsResult holds a value.
  bool intersects;
};

class Edges : public testing::TestWithParam<EdgeCase> {};

// Overlap is symmetric, so it is asked both ways, and the yes or no answer must agree with the
// presence of a result. A change to one of the two functions alone would show here.
TEST_P(Edges, FollowTheirOwnRule) {
  EXPECT_EQ(ten.containsRect(GetParam().other), GetParam().containsRect);
  EXPECT_EQ(ten.intersects(GetParam().other), GetParam().intersects);
  EXPECT_EQ(GetParam().other.intersects(ten), GetParam().intersects);
  EXPECT_EQ(ten.intersectsResult(GetParam().other).has_value(), GetParam().intersects);
}

// TouchingRight starts at x = 10, exactly where ten ends, and the strict comparison of 10 with 10
// finds no overlap. EmptyOnEdge has all its edges at 10, which the closed comparison still accepts
// as contained. OverlappingRight spans 9 to 14: it shares one column of pixels but passes the
// right edge.
INSTANTIATE_TEST_SUITE_P(Rect, Edges,
                         testing::Values(EdgeCase{"Itself", {0, 0, 10, 10}, true, true},
                                         EdgeCase{"Inside", {2, 2, 3, 3}, true, true},
                                         EdgeCase{"SharedCorner", {5, 5, 5, 5}, true, true},
                                         EdgeCase{"TouchingRight", {10, 0, 5, 5}, false, false},
                                         EdgeCase{"TouchingBottom", {0, 10, 5, 5}, false, false},
                                         EdgeCase{"OverlappingRight", {9, 0, 5, 5}, false, true},
                                         EdgeCase{"Enclosing", {-1, -1, 12, 12}, false, true},
                                         EdgeCase{"EmptyOnEdge", {10, 10, 0, 0}, true, false},
                                         EdgeCase{"Far", {20, 20, 5, 5}, false, false}),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// With the start edge inside and the end edge outside, two rectangles side by side never both
// claim a point. The float case puts 0.999 inside and 1 outside, so the bound is the edge itself
// and not the size less one.
TEST(Rect, PointTestsAreHalfOpen) {
  EXPECT_TRUE(ten.contains(0, 0));
  EXPECT_TRUE(ten.contains(9, 9));
  EXPECT_FALSE(ten.contains(10, 5));
  EXPECT_FALSE(ten.contains(5, 10));
  EXPECT_FALSE(ten.contains(-1, 5));
  EXPECT_TRUE(ten.containsPosition({9, 0}));
  EXPECT_TRUE(Rect(0, 0, 1, 1).contains(0.999f, 0));
  EXPECT_FALSE(Rect(0, 0, 1, 1).contains(1, 0));
}

// A width of 0 with a height of 3 is not empty, so a false answer does not promise a nonzero area.
// A negative extent does not count as zero either.
TEST(Rect, EmptyNeedsBothExtentsZero) {
  EXPECT_TRUE(PixelRect().isEmpty());
  EXPECT_TRUE(PixelRect(5, 5, 0, 0).isEmpty());
  EXPECT_FALSE(PixelRect(5, 5, 0, 3).isEmpty());
  EXPECT_FALSE(Rect(0, 0, 0, -1).isEmpty());
}

// Traced: set gives <1, 2, 3, 4>, move <2, 1, 3, 4>, movePosition <2.5, 1.5, 3, 4>, and adjust
// adds to all four fields for <1.5, 0.5, 5, 6>. These values are exact in binary, so the edges can
// be compared with ==.
TEST(Rect, Changes) {
  Rect r;
  r.set(1, 2, 3, 4);
  r.move(1, -1);
  r.movePosition({0.5f, 0.5f});
  r.adjust(-1, -1, 2, 2);
  EXPECT_EQ(toString(r), "Rect<1.5, 0.5, 5, 6>");
  EXPECT_EQ(r.right(), 6.5f);
  EXPECT_EQ(r.bottom(), 6.5f);
  r.setPosition(0, 0);
  r.setSize(1, 1);
  EXPECT_EQ(toString(r.getPosition()) + toString(r.getSize()), "Vector<0, 0>Vector<1, 1>");
  r.reset();
  EXPECT_TRUE(r.isEmpty());
}

// There is no tolerance: a difference of 1e-8 counts. A rectangle holding a NaN is unequal even to
// its own copy, so equality cannot serve to detect a change in one.
TEST(Rect, EqualityIsExactFieldByField) {
  EXPECT_TRUE(TileRect(1, 2, 3, 4) == TileRect(1, 2, 3, 4));
  EXPECT_FALSE(TileRect(1, 2, 3, 4) == TileRect(1, 2, 4, 3));
  EXPECT_FALSE(Rect(0, 0, 1, 1) == Rect(1e-8f, 0, 1, 1));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Rect(nan, 0, 1, 1) == Rect(nan, 0, 1, 1));
}

}  // namespace
}  // namespace torvo
