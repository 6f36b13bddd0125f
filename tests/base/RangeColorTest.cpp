/*
 * Checks the range and colour value types directly in C++. Printed forms run as Printed rows,
 * interpolation runs as its own table, and the remaining rules have plain tests. Inverted ranges
 * and NaN get cases of their own, because their results follow from the order of the comparisons.
 */
#include "base/math/Color.h"
#include "base/math/Range.h"

#include "PrintedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace torvo {
namespace {

// NaN compares false with everything, itself included, so tests on it use std::isnan or expect
// inequality.
const float nan = std::numeric_limits<float>::quiet_NaN();

// Starts from a colour with no zero channel, alpha being 255, so a channel that setUid left alone
// would show. The lowest byte is red: 0x80402010 gives 16, 32, 64, 128.
std::string colorAfterUid(uint32_t uid) {
  Color color(1, 2, 3);
  color.setUid(uid);
  return toString(color);
}

// The channel row keeps value modulo 256: 1000 - 3 * 256 = 232, and -1 becomes 255.
INSTANTIATE_TEST_SUITE_P(
    RangeColor, Printed,
    testing::Values(PrintedCase{"IntRange", toString(IntRange(3, 7)), "Range<3, 7>"},
                    PrintedCase{"FloatRange", toString(FloatRange(0.5f, -2)), "Range<0.5, -2>"},
                    PrintedCase{"SingleValue", toString(IntRange(5)), "Range<5, 5>"},
                    PrintedCase{"DefaultRange", toString(FloatRange()), "Range<0, 0>"},
                    PrintedCase{"Color", toString(Color(255, 0, 0)), "Color<255, 0, 0, 255>"},
                    PrintedCase{"DefaultColor", toString(Color()), "Color<0, 0, 0, 0>"},
                    PrintedCase{"ChannelsKeepLow8Bits", toString(Color(256, -1, 511, 1000)), "Color<0, 255, 255, 232>"},
                    PrintedCase{"UidSetsAllChannels", colorAfterUid(0x80402010u), "Color<16, 32, 64, 128>"}),
    printedCaseName);

// get interpolates in single precision; IntRange truncates toward zero.
struct GetCase {
  const char* name;
  IntRange range;
  // Not limited to 0 to 1: the BeforeStart row passes -0.1 and expects a value below min.
  float t;
  int32_t expected;
};

class IntRangeGet : public testing::TestWithParam<GetCase> {};

TEST_P(IntRangeGet, Truncates) { EXPECT_EQ(GetParam().range.get(GetParam().t), GetParam().expected); }

// Truncation toward zero shows in -10 + 0.55 * 10 = -4.5, which gives -4. The inverted row works
// the same way: 10 - 0.25 * 10 = 7.5 gives 7.
INSTANTIATE_TEST_SUITE_P(Range, IntRangeGet,
                         testing::Values(GetCase{"Middle", {0, 10}, 0.55f, 5}, GetCase{"End", {0, 10}, 1, 10},
                                         GetCase{"BeforeStart", {0, 10}, -0.1f, -1},
                                         GetCase{"NegativeTowardZero", {-10, 0}, 0.55f, -4},
                                         GetCase{"Inverted", {10, 0}, 0.25f, 7}),
                         [](const testing::TestParamInfo<GetCase>& info) { return info.param.name; });

// Both ends belong to the range, so two ranges sharing a single value, such as 3 to 7 and 7 to 9,
// overlap.
TEST(Range, ClosedContainsAndOverlaps) {
  const IntRange r(3, 7);
  EXPECT_TRUE(r.contains(3));
  EXPECT_TRUE(r.contains(7));
  EXPECT_FALSE(r.contains(8));
  EXPECT_FALSE(r.contains(2));
  EXPECT_TRUE(r.overlaps({7, 9}));
  EXPECT_TRUE(r.overlaps({0, 3}));
  EXPECT_FALSE(r.overlaps({8, 9}));
  EXPECT_TRUE(r.overlaps({4, 5}));
  EXPECT_FALSE(FloatRange(0, 1).contains(nan));
}

TEST(Range, Clamp) {
  EXPECT_EQ(FloatRange(0, 1).clamp(2), 1);
  EXPECT_EQ(FloatRange(0, 1).clamp(-1), 0);
  EXPECT_EQ(FloatRange(0, 1).clamp(0.25f), 0.25f);
  // NaN is neither below min nor above max, so clamp returns it unchanged.
  EXPECT_TRUE(std::isnan(FloatRange(0, 1).clamp(nan)));
  // An inverted range gives min up to min and max for every larger value.
  const IntRange inverted(10, 0);
  EXPECT_EQ(inverted.clamp(5), 10);
  EXPECT_EQ(inverted.clamp(-3), 10);
  // 11 isn't below min, which is 10, but it is above max, so the result is max, 0.
  EXPECT_EQ(inverted.clamp(11), 0);
}

// Bounds are compared in order, so {1, 2} and {2, 1} differ although they span the same values. A
// NaN bound makes a range unequal to its own copy.
TEST(Range, EqualityComparesBothBounds) {
  EXPECT_TRUE(IntRange(1, 2) == IntRange(1, 2));
  EXPECT_FALSE(IntRange(1, 2) == IntRange(2, 1));
  EXPECT_TRUE(FloatRange(0.5f) == FloatRange(0.5f, 0.5f));
  EXPECT_FALSE(FloatRange(nan, 0) == FloatRange(nan, 0));
}

// Red sits in the lowest byte and alpha in the highest, so Color(1, 2, 3, 4) reads as 0x04030201.
// Equality includes alpha, which is 255 when left out.
TEST(Color, UidIsTheLittleEndianWord) {
  EXPECT_EQ(Color(255, 0, 0).a, 255);
  EXPECT_EQ(Color(255, 0, 0).uid(), 4278190335u);
  EXPECT_EQ(Color(1, 2, 3, 4).uid(), 0x04030201u);
  EXPECT_EQ(Color().uid(), 0u);
  EXPECT_TRUE(Color(1, 2, 3) == Color(1, 2, 3, 255));
  EXPECT_FALSE(Color(1, 2, 3) == Color(1, 2, 3, 254));
  std::ostringstream stream;
  stream << Color(9, 8, 7, 6);
  EXPECT_EQ(stream.str(), "Color<9, 8, 7, 6>");
}

}  // namespace
}  // namespace torvo
