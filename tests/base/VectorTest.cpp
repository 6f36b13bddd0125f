/*
 * Checks the vector types in C++: text forms, conversions between pixels and tiles, arithmetic,
 * angles, region ids, equality and ordering. Most value checks go through toString into the
 * Printed suite, so one string comparison covers the type and both components. Angles and tile
 * hashes have tables of their own, and the remaining tests call the methods directly. Float
 * vectors compare with a tolerance and order by both components, while tiles compare exactly and
 * order by a 32-bit key.
 */
#include "base/math/Vector.h"

#include "PrintedValue.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace torvo {
namespace {

// For tiles the x results match truncating x / 16 and then taking off 1 when x is negative: -1
// gives -1, -16 gives -2 and -17 gives -2. For y the quotient is just truncated, so -15 gives 0.
// Integer division by a zero component gives 0, and INT32_MIN / -1, which overflows a plain int
// division, wraps back to INT32_MIN. PixelVector(3, 4) normalizes to 0.6 and 0.8, and both
// truncate to 0. Floats print with six significant digits.
INSTANTIATE_TEST_SUITE_P(
    Vector, Printed,
    testing::Values(
        PrintedCase{"VectorForm", toString(Vector(1, 2)), "Vector<1, 2>"},
        PrintedCase{"VectorFloats", toString(Vector(0.5f, -1e-8f)), "Vector<0.5, -1e-08>"},
        PrintedCase{"VectorSixDigits", toString(Vector(3.14159265f, 1234567.0f)), "Vector<3.14159, 1.23457e+06>"},
        PrintedCase{"PixelForm", toString(PixelVector(-3, 4)), "PixelVector<-3, 4>"},
        PrintedCase{"IntVectorIsPixelVector", toString(IntVector(7, 8)), "PixelVector<7, 8>"},
        PrintedCase{"TileForm", toString(TileVector(2, -3)), "TileVector<2, -3>"},
        PrintedCase{"DefaultIsZero", toString(Vector()), "Vector<0, 0>"},
        // asTileVector: x floors (one further left on multiples of 16), y truncates toward zero.
        PrintedCase{"TileMinus16", toString(Vector(-16, -16).asTileVector()), "TileVector<-2, -1>"},
        PrintedCase{"TileMinusHalf", toString(Vector(-0.5f, -0.5f).asTileVector()), "TileVector<-1, 0>"},
        PrintedCase{"TileBelowOne", toString(Vector(15.9f, 15.9f).asTileVector()), "TileVector<0, 0>"},
        PrintedCase{"TileOne", toString(Vector(16, 16).asTileVector()), "TileVector<1, 1>"},
        PrintedCase{"TileMinus1", toString(Vector(-1, -1).asTileVector()), "TileVector<-1, 0>"},
        PrintedCase{"TileMinus15", toString(Vector(-15, -15).asTileVector()), "TileVector<-1, 0>"},
        PrintedCase{"TileMinus17", toString(Vector(-17, -17).asTileVector()), "TileVector<-2, -1>"},
        PrintedCase{"PixelToTileSameRule", toString(PixelVector(-16, -17).asTileVector()), "TileVector<-2, -1>"},
        PrintedCase{"TileToVector", toString(TileVector(2, -3).asVector()), "Vector<32, -48>"},
        PrintedCase{"TileToPixel", toString(TileVector(2, -3).asPixelVector()), "PixelVector<32, -48>"},
        PrintedCase{"VectorToPixelTruncates", toString(Vector(-1.7f, 2.9f).asPixelVector()), "PixelVector<-1, 2>"},
        PrintedCase{"PixelToVector", toString(PixelVector(-5, 6).asVector()), "Vector<-5, 6>"},
        // Integer flavours normalize by truncation: only axis-aligned vectors survive.
        PrintedCase{"NormalizeFloat", toString(Vector(3, 4).normalize()), "Vector<0.6, 0.8>"},
        PrintedCase{"NormalizeZero", toString(Vector(0, 0).normalize()), "Vector<0, 0>"},
        PrintedCase{"NormalizePixelDiagonal", toString(PixelVector(3, 4).normalize()), "PixelVector<0, 0>"},
        PrintedCase{"NormalizePixelAxis", toString(PixelVector(0, -7).normalize()), "PixelVector<0, -1>"},
        PrintedCase{"NormalizeTileZero", toString(TileVector(0, 0).normalize()), "TileVector<0, 0>"},
        // Vector operands first, then numbers; integer number forms compute in float and truncate.
        PrintedCase{"PixelDivNumber", toString(PixelVector(7, -7) / 2), "PixelVector<3, -3>"},
        PrintedCase{"PixelDivVector", toString(PixelVector(7, -7) / PixelVector(2, 2)), "PixelVector<3, -3>"},
        PrintedCase{"PixelDivByZeroVector", toString(PixelVector(7, -7) / PixelVector(0, 1)), "PixelVector<0, -7>"},
        PrintedCase{"PixelMinByMinusOneWraps",
                    toString(PixelVector(INT32_MIN, 1) / PixelVector(-1, 1)), "PixelVector<-2147483648, 1>"},
        PrintedCase{"PixelMulNumber", toString(PixelVector(3, -3) * 1.5f), "PixelVector<4, -4>"},
        PrintedCase{"PixelAddNumber", toString(PixelVector(1, 2) + 0.9f), "PixelVector<1, 2>"},
        PrintedCase{"PixelSubVector", toString(PixelVector(1, 2) - PixelVector(3, 5)), "PixelVector<-2, -3>"},
        PrintedCase{"PixelAddWraps", toString(PixelVector(INT32_MAX, 0) + PixelVector(1, 0)),
                    "PixelVector<-2147483648, 0>"},
        PrintedCase{"TileMulVector", toString(TileVector(2, 3) * TileVector(4, -5)), "TileVector<8, -15>"},
        PrintedCase{"VectorAddVector", toString(Vector(1.5f, 2) + Vector(1, -4)), "Vector<2.5, -2>"},
        PrintedCase{"VectorSubNumber", toString(Vector(1.5f, 2) - 0.5f), "Vector<1, 1.5>"},
        PrintedCase{"VectorDivVector", toString(Vector(1, -1) / Vector(4, 0)), "Vector<0.25, -inf>"},
        PrintedCase{"VectorMulNumber", toString(Vector(1, -1) * 2.5f), "Vector<2.5, -2.5>"},
        PrintedCase{"OrthoLeft", toString(Vector(1, 2).orthoLeft()), "Vector<-2, 1>"},
        PrintedCase{"OrthoRight", toString(PixelVector(1, 2).orthoRight()), "PixelVector<2, -1>"},
        // The direction is a PixelVector of signs for every flavour.
        PrintedCase{"DirectionOfFloats", toString(Vector(1, 1).getDirection(Vector(0.5f, 1))), "PixelVector<-1, 0>"},
        PrintedCase{"DirectionOfTiles", toString(TileVector(0, 0).getDirection(TileVector(5, -9))), "PixelVector<1, -1>"}),
    printedCaseName);

TEST(Vector, StreamsAndLogLinesPrintTheSameText) {
  std::ostringstream stream;
  stream << Vector(1.25f, -2) << ' ' << TileVector(3, 4);
  EXPECT_EQ(stream.str(), "Vector<1.25, -2> TileVector<3, 4>");

  // Must exist before the log line below is written, or there is nothing to read back.
  test::CaptureLog log;
  LOG_INFO << "at " << PixelVector(5, -6);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"at PixelVector<5, -6>"});
}

// Angles are measured with y growing downward: straight below is 90 degrees, straight above 270.
struct AngleCase {
  const char* name;
  Vector from;
  Vector to;
  // Expected angle in the range from 0 up to 360; the direction to the right is 0.
  float degrees;
};

class Angle : public testing::TestWithParam<AngleCase> {};

// Takes three routes to the same angle: from one point to the other, the local angle of their
// difference, and the integer flavour. The table holds whole numbers, so asPixelVector loses
// nothing and one expected value serves all three.
TEST_P(Angle, InDegreesFromZeroTo360) {
  const AngleCase& c = GetParam();
  EXPECT_NEAR(c.from.getAngleInDegrees(c.to), c.degrees, 1e-4f);
  EXPECT_NEAR((c.to - c.from).getLocalAngleInDegrees(), c.degrees, 1e-4f);
  const PixelVector from = c.from.asPixelVector(), to = c.to.asPixelVector();
  EXPECT_NEAR(from.getAngleInDegrees(to), c.degrees, 1e-4f);
}

// Above has a difference of (0, -10), which is -90 degrees and is reported as 270. AboveRight is
// (5, -5), so -45 becomes 315.
INSTANTIATE_TEST_SUITE_P(Vector, Angle,
                         testing::Values(AngleCase{"Right", {10, 10}, {20, 10}, 0},
                                         AngleCase{"Below", {10, 10}, {10, 30}, 90},
                                         AngleCase{"Left", {10, 10}, {-5, 10}, 180},
                                         AngleCase{"Above", {10, 10}, {10, 0}, 270},
                                         AngleCase{"AboveRight", {0, 0}, {5, -5}, 315}),
                         [](const testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

// A region is 3072 pixels, or 192 tiles, on a side, and the id is row * columns + column, with the
// columns passed in. Tile (200, 400) lies in column 1 and row 2, giving 2 * 4 + 1 = 9.
TEST(Vector, RegionIds) {
  EXPECT_EQ(TileVector(200, 400).getRegionId(4), 9u);
  EXPECT_EQ(PixelVector(3071, 0).getRegionId(4), 0u);
  EXPECT_EQ(PixelVector(3072, 0).getRegionId(4), 1u);
  // 3071.9 is still column 0 while 3072 is already row 1, so with 10 columns the id is 10.
  EXPECT_EQ(Vector(3071.9f, 3072).getRegionId(10), 10u);
  EXPECT_EQ(Vector(6144, 6144).getRegionId(3), 8u);
}

// Both distances come from a difference of (3, 4). The float dot product is 1.5 * 2 - 2 * 1 = 1.
TEST(Vector, DistancesAndDotProducts) {
  EXPECT_FLOAT_EQ(Vector(1, 1).getDistance(Vector(4, 5)), 5.0f);
  EXPECT_FLOAT_EQ(TileVector(-1, -1).getDistance(TileVector(2, 3)), 5.0f);
  EXPECT_FLOAT_EQ(Vector(1.5f, 2).dot(Vector(2, -1)), 1.0f);
  // Integer flavours multiply and add in 32 bits before converting: 65536 * 65536 wraps to 0.
  EXPECT_FLOAT_EQ(PixelVector(65536, 3).dot(PixelVector(65536, 4)), 12.0f);
  // The result is the sign of the argument minus the own component: 2 - 5 is negative, 5 - 5 is
  // zero and 5.5 - 5 is positive.
  EXPECT_EQ(PixelVector(5, 5).getDirectionX(2), -1);
  EXPECT_EQ(PixelVector(5, 5).getDirectionY(5), 0);
  EXPECT_EQ(Vector(5, 5).getDirectionY(5.5f), 1);
}

TEST(Vector, ChangesInPlace) {
  Vector v(1, 2);
  v.move(0.5f, -1);
  EXPECT_EQ(toString(v), "Vector<1.5, 1>");
  EXPECT_FALSE(v.isDefault());
  v.reset();
  EXPECT_TRUE(v.isDefault());
  TileVector t;
  t.set(3, -4);
  // Taken before the move, so the two checks below show that the copy does not follow later
  // changes to t.
  const TileVector copy = t.copy();
  t.move(1, 1);
  EXPECT_EQ(toString(copy), "TileVector<3, -4>");
  EXPECT_EQ(toString(t), "TileVector<4, -3>");
}

// The tolerance applies to each component and is about 1.19e-7, the float epsilon, so 1.1e-7
// passes and 1.2e-7 does not. It is absolute and does not grow with the values. NaN equals
// nothing, itself included.
TEST(Vector, FloatEqualityAllowsSinglePrecisionEpsilon) {
  EXPECT_TRUE(Vector(0, 5) == Vector(1e-8f, 5));
  EXPECT_TRUE(Vector(0, 0) == Vector(1.1e-7f, -1.1e-7f));
  EXPECT_FALSE(Vector(0, 0) == Vector(1.2e-7f, 0));
  EXPECT_FALSE(Vector(1, 2) == Vector(1, 2.001f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Vector(nan, 0) == Vector(nan, 0));
}

// This is a partial order: (1, 3) and (2, 2) are not less in either direction, yet they are not
// equal. Being unordered does not carry over either: (0, 3) is unordered against both (1, 1) and
// (2, 2), although (1, 1) < (2, 2). Sorting algorithms that need a strict weak order cannot use
// it.
TEST(Vector, FloatOrderNeedsBothComponentsSmaller) {
  EXPECT_TRUE(Vector(1, 1) < Vector(2, 2));
  EXPECT_FALSE(Vector(1, 3) < Vector(2, 2));
  EXPECT_FALSE(Vector(2, 1) < Vector(2, 2));
}

struct HashCase {
  const char* name;
  TileVector tile;
  // Signed, so a key with its top bit set sorts before the others.
  int32_t hash;
};

class TileHash : public testing::TestWithParam<HashCase> {};

TEST_P(TileHash, IsTheOrderingKey) { EXPECT_EQ(GetParam().tile.hash(), GetParam().hash); }

// The values fit x ^ (y << 16) in 32 bits. (1, 2) gives 1 ^ 131072 = 131073. For (-1, -1) it is
// 0xFFFFFFFF ^ 0xFFFF0000 = 0x0000FFFF, or 65535, the same key as (65535, 0). A y of 65536 is
// shifted out completely and collides with the origin.
INSTANTIATE_TEST_SUITE_P(Vector, TileHash,
                         testing::Values(HashCase{"OneTwo", {1, 2}, 131073}, HashCase{"MinusOneX", {-1, 0}, -1},
                                         HashCase{"MinusOneY", {0, -1}, -65536},
                                         HashCase{"MinusOneBoth", {-1, -1}, 65535},
                                         HashCase{"SameAsMinusOneBoth", {65535, 0}, 65535},
                                         HashCase{"HighBitOfY", {0, 32768}, INT32_MIN},
                                         HashCase{"YAbove16BitsIsLost", {0, 65536}, 0},
                                         HashCase{"Origin", {0, 0}, 0}),
                         [](const testing::TestParamInfo<HashCase>& info) { return info.param.name; });

// Equality looks at the components and order at the key, so two tiles can be unordered and still
// unequal. A container that treats unordered keys as duplicates would merge such a pair.
TEST(Vector, TilesCompareExactlyAndOrderByHash) {
  EXPECT_TRUE(TileVector(3, 4) == TileVector(3, 4));
  EXPECT_FALSE(TileVector(3, 4) == TileVector(4, 3));
  // (-1, -1) and (65535, 0) share a key: neither orders before the other, though they differ.
  EXPECT_FALSE(TileVector(-1, -1) < TileVector(65535, 0));
  EXPECT_FALSE(TileVector(65535, 0) < TileVector(-1, -1));
  // The keys are -65536 and -1, so y outweighs x here.
  EXPECT_TRUE(TileVector(0, -1) < TileVector(-1, 0));
  // The keys are 65541 and 131072: the larger x does not make up for the smaller y.
  EXPECT_TRUE(TileVector(5, 1) < TileVector(0, 2));
}

}  // namespace
}  // namespace torvo
