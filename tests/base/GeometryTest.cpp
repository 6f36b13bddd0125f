/*
 * Checks rectangle corners, tile lookup, point containment and overlap tests, mostly through
 * tables of named shapes. A row describes a shape as an Oriented, quad() turns it into four
 * corners, and these go to the function under test. Corner and tile results are compared as text,
 * while containment and overlap are compared as booleans. The edge rules differ between the
 * functions: containment leaves out the right and bottom edges, but shapes that merely touch do
 * overlap.
 */
#include "base/math/Geometry.h"

#include "PrintedValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace torvo::collision {
namespace {

// An oriented rectangle as shapes and transforms describe it.
struct Oriented {
  // The position is where the origin point lands, not always the top-left corner. For {10, 20, 16,
  // 8} with origin (8, 4) turned by 90, the first corner is (-8, -4) from the origin, which turns
  // into (4, -8) and ends at (14, 12).
  Rect area;
  // Given in the rectangle's own unscaled units and measured from its top-left corner; scale and
  // angle work about this point.
  Vector origin{0, 0};
  Vector scale{1, 1};
  float angle = 0;

  Quad quad() const { return getVertices(origin, scale, angle, area); }
};

std::string printed(const Quad& quad) {
  std::string out;
  // Rounded to 1e-4 so that the float noise of sin and cos does not show.
  for (const Vector& v : quad) {
    // Adding 0.0f turns a negative zero into plain zero, so a corner that rounds to -0 is still
    // printed as 0.
    out += (out.empty() ? "" : " ") + toString(Vector(std::round(v.x * 1e4f) / 1e4f + 0.0f, std::round(v.y * 1e4f) / 1e4f + 0.0f));
  }
  return out;
}

// Tiles are 16 units wide, with centres at 8, 24 and so on. The square from (8, 8) to (24, 24) has
// one centre on its top-left corner, which counts, and others on its right and bottom edges, which
// do not, so one tile is found. From x -24 to 8 the centres -24 and -8 count, giving tiles -2 and
// -1. A NaN scale must give an empty list.
INSTANTIATE_TEST_SUITE_P(
    Geometry, Printed,
    testing::Values(
        PrintedCase{"Unrotated", printed(Oriented{{10, 20, 16, 8}}.quad()),
                    "Vector<10, 20> Vector<26, 20> Vector<26, 28> Vector<10, 28>"},
        PrintedCase{"TurnedAboutOrigin", printed(Oriented{{10, 20, 16, 8}, {8, 4}, {1, 1}, 90}.quad()),
                    "Vector<14, 12> Vector<14, 28> Vector<6, 28> Vector<6, 12>"},
        PrintedCase{"ScaledAboutOrigin", printed(Oriented{{0, 0, 10, 10}, {5, 5}, {2, 0.5f}, 0}.quad()),
                    "Vector<-10, -2.5> Vector<10, -2.5> Vector<10, 2.5> Vector<-10, 2.5>"},
        PrintedCase{"NegativeAngleTurnsAnticlockwise", printed(Oriented{{0, 0, 10, 0}, {0, 0}, {1, 1}, -90}.quad()),
                    "Vector<0, 0> Vector<0, -10> Vector<0, -10> Vector<0, 0>"},
        // Tiles whose centres are inside, row by row; the top-left edges count, the bottom-right do not.
        PrintedCase{"TilesOfOneRow", printedList(getCollidingTiles(Oriented{{0, 0, 32, 16}}.quad())),
                    "TileVector<0, 0> TileVector<1, 0>"},
        PrintedCase{"TilesCentreOnCorner", printedList(getCollidingTiles(Oriented{{8, 8, 16, 16}}.quad())),
                    "TileVector<0, 0>"},
        PrintedCase{"TilesOfSquare", printedList(getCollidingTiles(Oriented{{0, 0, 32, 32}}.quad())),
                    "TileVector<0, 0> TileVector<1, 0> TileVector<0, 1> TileVector<1, 1>"},
        PrintedCase{"TilesGrazedOnly", printedList(getCollidingTiles(Oriented{{9, 9, 6, 6}}.quad())), "none"},
        PrintedCase{"TilesLeftOfAndAboveZero", printedList(getCollidingTiles(Oriented{{-24, -16, 32, 16}}.quad())),
                    "TileVector<-2, -1> TileVector<-1, -1>"},
        // Tips at (24, 0), (41, 17), (24, 34), (7, 17): nine tiles in the bounding box, two centres inside.
        PrintedCase{"TilesOfDiamond", printedList(getCollidingTiles(Oriented{{24, 0, 24, 24}, {0, 0}, {1, 1}, 45}.quad())),
                    "TileVector<1, 0> TileVector<1, 1>"},
        PrintedCase{"TilesOfNaN",
                    printedList(getCollidingTiles(
                        Oriented{{0, 0, 32, 32}, {0, 0}, {std::numeric_limits<float>::quiet_NaN(), 1}, 0}.quad())),
                    "none"}),
    printedCaseName);

struct PointCase {
  const char* name;
  Oriented shape;
  Vector point;
  bool inside;
};

class Contains : public testing::TestWithParam<PointCase> {};

// Left and top edges belong to the shape and right and bottom edges do not, so a point on the
// border shared by two adjoining boxes lies in exactly one of them.
TEST_P(Contains, CrossingNumberRule) {
  EXPECT_EQ(contains(GetParam().shape.quad(), GetParam().point), GetParam().inside);
}

const Oriented box{{10, 20, 16, 8}};
const Oriented diamond{{0, 0, 10, 10}, {5, 5}, {1, 1}, 45};  // centred on (0, 0), corners ~7.07 out

// The box spans x 10 to 26 and y 20 to 28. The diamond holds points with |x| + |y| below about
// 7.07: (6.9, 0) is inside, while (4.5, 4.5) sums to 9 and is outside although it lies in the
// bounding box.
INSTANTIATE_TEST_SUITE_P(Geometry, Contains,
                         testing::Values(PointCase{"TopLeftCorner", box, {10, 20}, true},
                                         PointCase{"BottomRightCorner", box, {26, 28}, false},
                                         PointCase{"LeftEdge", box, {10, 24}, true},
                                         PointCase{"RightEdge", box, {26, 24}, false},
                                         PointCase{"TopEdge", box, {18, 20}, true},
                                         PointCase{"BottomEdge", box, {18, 28}, false},
                                         PointCase{"Middle", box, {18, 24}, true},
                                         PointCase{"Outside", box, {30, 24}, false},
                                         PointCase{"DiamondCentre", diamond, {0, 0}, true},
                                         PointCase{"DiamondNearTip", diamond, {6.9f, 0}, true},
                                         PointCase{"DiamondBoxCorner", diamond, {4.5f, 4.5f}, false}),
                         [](const testing::TestParamInfo<PointCase>& info) { return info.param.name; });

// A polygon with no edges has nothing to cross, so the answer is false. The triangle's long side
// is x + y = 10, which puts (2, 2) inside and (6, 6) outside.
TEST(Geometry, PolygonWithoutVerticesContainsNothing) {
  EXPECT_FALSE(contains({}, Vector(0, 0)));
  const Vector triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_TRUE(contains(triangle, Vector(2, 2)));
  EXPECT_FALSE(contains(triangle, Vector(6, 6)));
}

struct OverlapCase {
  const char* name;
  Oriented a;
  Oriented b;
  bool overlap;
};

class Overlap : public testing::TestWithParam<OverlapCase> {};

// Both argument orders are tried because the separating axis may belong to either shape, and the
// answer must not depend on which one comes first.
TEST_P(Overlap, SeparatingAxes) {
  EXPECT_EQ(check(GetParam().a.quad(), GetParam().b.quad()), GetParam().overlap);
  EXPECT_EQ(check(GetParam().b.quad(), GetParam().a.quad()), GetParam().overlap);
  // A quad is a convex polygon too: the edge-normal form agrees.
  const Quad b = GetParam().b.quad();
  EXPECT_EQ(checkConvex(GetParam().a.quad(), b), GetParam().overlap);
}

// Touching counts as overlap: squares meeting at x = 16 overlap, and a gap of one unit separates
// them. The diamond reaches 7.07 along x, past the square's 5.5, but its slanted side is x + y =
// 7.07 and the square's nearest corner sums to 11, so the diagonal axis parts them.
INSTANTIATE_TEST_SUITE_P(
    Geometry, Overlap,
    testing::Values(OverlapCase{"SharedEdge", {{0, 0, 16, 16}}, {{16, 0, 16, 16}}, true},
                    OverlapCase{"SharedCorner", {{0, 0, 16, 16}}, {{16, 16, 16, 16}}, true},
                    OverlapCase{"OnePixelGap", {{0, 0, 16, 16}}, {{17, 0, 16, 16}}, false},
                    OverlapCase{"Inside", {{0, 0, 16, 16}}, {{4, 4, 2, 2}}, true},
                    // The bounding boxes overlap, the shapes do not: only a rotated axis separates them.
                    OverlapCase{"DiamondBesideSquareCorner", diamond, {{5.5f, 5.5f, 10, 10}}, false},
                    OverlapCase{"DiamondTipInSquare", diamond, {{6, -1, 10, 2}}, true},
                    OverlapCase{"Rotated", {{0, 0, 20, 4}, {10, 2}, {1, 1}, 30}, {{0, 0, 20, 4}, {10, 2}, {1, 1}, -30}, true},
                    // Zero-length edges give (0, 0) axes, which never separate.
                    OverlapCase{"ZeroWidthCrossing", {{5, -5, 0, 20}}, {{0, 0, 10, 10}}, true},
                    OverlapCase{"ZeroWidthBeside", {{12, -5, 0, 20}}, {{0, 0, 10, 10}}, false}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

// The polygon is passed as a plain list of points, here with three corners instead of four.
// Starting at x = 12 it leaves a gap of 2 to the square, and starting at x = 10 it touches and so
// overlaps.
TEST(Geometry, RectangleAgainstConvexPolygonAsStored) {
  const Quad square = Oriented{{0, 0, 10, 10}}.quad();
  const Vector triangle[] = {{12, 0}, {20, 0}, {12, 8}};
  EXPECT_FALSE(checkConvex(square, triangle));
  const Vector touching[] = {{10, 0}, {20, 0}, {10, 8}};
  EXPECT_TRUE(checkConvex(square, touching));
  // The hypotenuse's normal separates a triangle whose bounding box overlaps the square.
  const Vector corner[] = {{11, 20}, {20, 11}, {20, 20}};
  EXPECT_FALSE(checkConvex(square, corner));
  // With no vertices there is no edge that could separate the two, so the empty polygon needs its
  // own answer: no overlap.
  EXPECT_FALSE(checkConvex(square, {}));
}

}  // namespace
}  // namespace torvo::collision
