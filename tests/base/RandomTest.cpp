/*
 * Pins the number sequence of Generator and the rules by which its operations turn a draw into a
 * result. A generator's state is a seed and a position, so tests build one at a chosen point and
 * check both the value and how far the position moved. One pinned point draws exactly 1.0 and
 * shows the upper ends; histograms over thousands of draws show the ordinary ranges. Tests that
 * use the process-wide instance behind Random copy its state first and put it back at the end.
 */
#include "base/math/Random.h"

#include "PrintedValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <sstream>
#include <vector>

namespace torvo {
namespace {

// Seed 0 at this position gives a raw value of 0xFFFFFF80 or above: the one draw of exactly 1.0,
// where every range lets its "only when x is 1.0" result through.
constexpr uint32_t OneSeed = 0;
constexpr int32_t OnePosition = 2960506;

// These constants fix the sequence itself: a change to the raw function alters what existing seeds
// produce and shows up here first.
TEST(Generator, GoldenValues) {
  Generator zero(0);
  EXPECT_EQ(zero.getRaw(), 436901570u);
  EXPECT_EQ(zero.getRaw(), 725778245u);
  // Positions start at 0 and advance by one for each raw draw.
  EXPECT_EQ(zero.getPosition(), 2);
  EXPECT_EQ(Generator(42).getRaw(), 1714041344u);
  // The float is the raw value over 2^32: 1714041344 / 4294967296 = 0.39908135.
  EXPECT_FLOAT_EQ(Generator(42).get(), 0.39908135f);
  // Floats just below 2^32 lie 256 apart, so 0xFFFFFF80, which is 128 short of it, rounds up to
  // 2^32 and the quotient becomes 1.0. The edge tests below rest on this position.
  EXPECT_GE(Generator(OneSeed, OnePosition).getRaw(), 0xFFFFFF80u);
}

TEST(Generator, SeedAndPositionReproduceTheSequence) {
  Generator a(1234, 99);
  std::vector<uint32_t> first;
  for (int i = 0; i < 8; ++i) first.push_back(a.getRaw());
  // Going back to the same seed and position replays the eight values, so nothing beyond these two
  // numbers influences a draw.
  a.reset(1234, 99);
  for (uint32_t value : first) EXPECT_EQ(a.getRaw(), value);

  // Starting at 77 makes the check meaningful: reset with a seed alone must also return the
  // position to 0.
  Generator b(5, 77);
  b.reset(42);
  EXPECT_EQ(b.getPosition(), 0);
  EXPECT_EQ(b.getRaw(), Generator(42).getRaw());

  // The position wraps from 2147483647 to -2147483648 and drawing goes on, so negative positions
  // are valid state.
  Generator wrap(3, INT32_MAX);
  wrap.getRaw();
  EXPECT_EQ(wrap.getPosition(), INT32_MIN);
}

// The seed prints as unsigned and the position as signed. The blank after "seed=" is part of the
// format, and toString and the stream operator share it.
TEST(Generator, PrintedForm) {
  EXPECT_EQ(toString(Generator(7, -1)), "Generator<seed= 7, position=-1>");
  std::ostringstream stream;
  stream << Generator(4294967295u, 3);
  EXPECT_EQ(stream.str(), "Generator<seed= 4294967295, position=3>");
}

// Every operation on the one draw of exactly 1.0.
struct EdgeDraw {
  // Becomes part of the GoogleTest name, so it must be unique within the suite and made of letters
  // and digits.
  const char* name;
  // A plain function pointer, so a row's lambda can't capture anything. Returning double lets one
  // row type hold bool, integer and float results; the small values used here convert exactly.
  double (*operation)(Generator&);
  double expected;
};

class DrawOfOne : public testing::TestWithParam<EdgeDraw> {};

// Each row gets a fresh generator at the pinned position, so its operation receives the 1.0 as its
// first draw.
TEST_P(DrawOfOne, GivesTheUpperEnd) {
  Generator generator(OneSeed, OnePosition);
  EXPECT_EQ(GetParam().operation(generator), GetParam().expected);
  // One draw per operation, even where the answer looks fixed, as with chance(100). Skipping that
  // draw would shift the values that follow in a seeded sequence.
  EXPECT_EQ(generator.getPosition(), OnePosition + 1);
}

// The upper ends differ by operation. getInt(1, 6) spreads over six values and gives 1 + 6 = 7,
// while getRange(IntRange(1, 6)) blends between the bounds and gives 1 + 5 = 6. chance(99) is
// still false at 1.0, and only chance(100) holds.
INSTANTIATE_TEST_SUITE_P(
    Generator, DrawOfOne,
    testing::Values(EdgeDraw{"Get", [](Generator& g) -> double { return g.get(); }, 1},
                    EdgeDraw{"GetMax", [](Generator& g) -> double { return g.get(5); }, 5},
                    EdgeDraw{"GetMinMax", [](Generator& g) -> double { return g.get(2, 4); }, 4},
                    EdgeDraw{"GetIntMax", [](Generator& g) -> double { return g.getInt(6); }, 6},
                    EdgeDraw{"GetIntOne", [](Generator& g) -> double { return g.getInt(1); }, 1},
                    EdgeDraw{"GetIntMinMax", [](Generator& g) -> double { return g.getInt(1, 6); }, 7},
                    EdgeDraw{"GetIntRange", [](Generator& g) -> double { return g.getRange(IntRange(1, 6)); }, 6},
                    EdgeDraw{"GetFloatRange", [](Generator& g) -> double { return g.getRange(FloatRange(-1, 1)); }, 1},
                    EdgeDraw{"GetBool", [](Generator& g) -> double { return g.getBool(); }, 0},
                    EdgeDraw{"Chance99", [](Generator& g) -> double { return g.chance(99); }, 0},
                    EdgeDraw{"Chance100", [](Generator& g) -> double { return g.chance(100); }, 1},
                    EdgeDraw{"ItemPastTheEnd", [](Generator& g) -> double { return g.getItemIndex(3); }, 4},
                    EdgeDraw{"WeightedLastUnit",
                             [](Generator& g) -> double {
                               // Local to the lambda because a captureless one can't reach an
                               // outer array. The result is 1, the last index, and not 2, which
                               // would mean no pick.
                               const int32_t weights[] = {1, 1};
                               return g.getWeighted(weights);
                             },
                             1}),
    [](const testing::TestParamInfo<EdgeDraw>& info) { return info.param.name; });

// getItemIndex counts from 1 and gives 4 for three items here. getItem turns that into a null
// pointer, so a caller has to check for null even when the list isn't empty.
TEST(Generator, ItemPastTheEndIsNoItem) {
  Generator generator(OneSeed, OnePosition);
  std::array<int, 3> items{1, 2, 3};
  EXPECT_EQ(generator.getItem(std::span<int>(items)), nullptr);
}

// The ranges each operation covers over many ordinary draws.
std::map<int32_t, int> histogram(int32_t (*draw)(Generator&), int count = 20000) {
  // The fixed seed makes the counts identical in every run, so the tolerances used below can't
  // fail at random.
  Generator generator(2024);
  std::map<int32_t, int> seen;
  // The map creates an entry at a value's first appearance, so its keys are exactly the values
  // drawn.
  for (int i = 0; i < count; ++i) ++seen[draw(generator)];
  return seen;
}

// std::map iterates in ascending order, so the result compares directly with a sorted list.
std::vector<int32_t> keys(const std::map<int32_t, int>& seen) {
  std::vector<int32_t> out;
  for (const auto& [key, count] : seen) out.push_back(key);
  return out;
}

TEST(Generator, RangesOfOrdinaryDraws) {
  EXPECT_EQ(keys(histogram([](Generator& g) { return g.getInt(1, 6); })), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(keys(histogram([](Generator& g) { return g.getInt(6); })), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  // Truncation goes toward zero, so a negative range lands one higher: -3 to -1 gives -2 to 0.
  EXPECT_EQ(keys(histogram([](Generator& g) { return g.getInt(-3, -1); })), (std::vector<int32_t>{-2, -1, 0}));
  // Just under 1.0 the blend stays below 6: 1 + 0.99 * 5 = 5.95 truncates to 5.
  EXPECT_EQ(keys(histogram([](Generator& g) { return g.getRange(IntRange(1, 6)); })),
            (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(keys(histogram([](Generator& g) { return g.getInt(0); })), (std::vector<int32_t>{0}));
  EXPECT_EQ(keys(histogram([](Generator& g) { return g.getInt(1); })), (std::vector<int32_t>{0}));
  // The bool is widened to int32_t to fit the histogram's function pointer: 0 stands for false and
  // 1 for true.
  EXPECT_EQ(keys(histogram([](Generator& g) { return int32_t{g.chance(0)}; })), (std::vector<int32_t>{0}));
  EXPECT_EQ(keys(histogram([](Generator& g) { return int32_t{g.chance(100)}; })), (std::vector<int32_t>{1}));
  // A negative percent acts like 0.
  EXPECT_EQ(keys(histogram([](Generator& g) { return int32_t{g.chance(-5)}; })), (std::vector<int32_t>{0}));
  // Percent p of 1 to 98 has probability p / 99, and weights {50, 50} pick the first with 50 / 99.
  const auto half = histogram([](Generator& g) { return int32_t{g.chance(50)}; }, 99000);
  // 99000 draws make the expected count a round number: 99000 * 50 / 99 = 50000. The standard
  // deviation is about 157, so 600 leaves nearly four of them.
  EXPECT_NEAR(half.at(1), 50000, 600);
  const auto weighted = histogram(
      [](Generator& g) {
        const int32_t weights[] = {50, 50};
        return static_cast<int32_t>(g.getWeighted(weights));
      },
      99000);
  EXPECT_NEAR(weighted.at(0), 50000, 600);
  const auto coin = histogram([](Generator& g) { return int32_t{g.getBool()}; }, 100000);
  EXPECT_NEAR(coin.at(1), 50000, 600);
}

// Draws of a range from a fixed seed: each lies between the bounds, and every draw the bare formula
// already put there keeps its value (so seeded worlds stay as they were).
template <class T>
void expectDrawsBetween(const Range<T>& r) {
  // Several ranges pass through this helper, so the trace names the one that failed.
  SCOPED_TRACE(toString(r));
  // A range may be inverted, as {10, 3} is, so the bounds are sorted before comparing.
  const T low = std::min(r.min, r.max);
  const T high = std::max(r.min, r.max);
  // Both generators start at the same seed and take one draw per round, so bare and drawn come
  // from the same number. An extra draw on either side would break the pairing.
  Generator generator(2024), formula(2024);
  for (int i = 0; i < 20000; ++i) {
    const T bare = r.get(formula.get());
    const T drawn = generator.getRange(r);
    EXPECT_TRUE(drawn >= low && drawn <= high) << drawn;
    // Where rounding pushes the bare result outside the bounds, drawn has to differ from it, so
    // just the bounds check above applies.
    if (bare >= low && bare <= high) {
      ASSERT_EQ(drawn, bare) << "draw " << i;
    }
  }
}

// The blend of a range's two ends rounds in single precision ({500, 500} gave 499 in one draw of 28).
TEST(Generator, RangeDrawsStayBetweenTheBounds) {
  // Ranges of a single value leave no room for rounding, and {10, 3} covers the inverted case.
  for (const IntRange& r : {IntRange(500, 500), IntRange(300, 300), IntRange(300, 500), IntRange(-7, -7), IntRange(10, 3)})
    expectDrawsBetween(r);
  for (const FloatRange& r : {FloatRange(0.3f, 0.3f), FloatRange(1.7f, 1.7f), FloatRange(0.1f, 0.9f)}) expectDrawsBetween(r);
  Generator& instance = Generator::instance();
  // A copy and not a reference, so it keeps the state from before the reset.
  const Generator saved = instance;
  instance.reset(2024);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::getInt(IntRange(500, 500)), 500) << "draw " << i;
  instance = saved;
}

// The running totals of {0, 3, 0, 2} are 0, 3, 3 and 5. A zero weight adds nothing to the total,
// so indexes 0 and 2 never come up.
TEST(Generator, WeightedPicksByRunningTotal) {
  const int32_t weights[] = {0, 3, 0, 2};
  EXPECT_EQ(keys(histogram([](Generator& g) {
              const int32_t weights[] = {0, 3, 0, 2};
              return static_cast<int32_t>(g.getWeighted(weights));
            })),
            (std::vector<int32_t>{1, 3}));
  // Weights that never reach the goal give the list's length.
  Generator generator(9);
  const int32_t zeros[] = {0, 0};
  // 2 is one past the last index, so a caller must compare the result with the length before using
  // it.
  EXPECT_EQ(generator.getWeighted(zeros), 2u);
  EXPECT_LE(Generator(9).getWeighted(weights), 3u);
}

// Follows one generator from position 100 to 111, so each check depends on the draws before it.
TEST(Generator, DrawCounts) {
  Generator generator(11, 100);
  EXPECT_EQ(generator.getItemIndex(0), 0u);
  EXPECT_EQ(generator.getItem(std::span<const int>()), nullptr);
  EXPECT_EQ(generator.getPosition(), 100) << "an empty list draws nothing";
  // The length counts modulo 65536.
  EXPECT_EQ(generator.getItemIndex(65536), 0u);
  EXPECT_EQ(generator.getPosition(), 100);
  // 65537 modulo 65536 is 1, so this acts as a list of one item and takes one draw.
  EXPECT_EQ(generator.getItemIndex(65537), 1u);
  EXPECT_EQ(generator.getPosition(), 101);

  EXPECT_EQ(generator.getWeighted({}), 0u);
  EXPECT_EQ(generator.getPosition(), 102) << "an empty weight list still draws once";

  std::vector<int> one{1};
  generator.shuffle(std::span<int>(one));
  EXPECT_EQ(generator.getPosition(), 102);
  std::vector<int> many(10);
  std::iota(many.begin(), many.end(), 0);
  generator.shuffle(std::span<int>(many));
  // Ten items take nine draws: 102 + 9 = 111.
  EXPECT_EQ(generator.getPosition(), 111);
  // The permutation check shows that no item was lost or doubled. The temporary vector lives until
  // the end of the statement, so its iterator stays valid during the call.
  EXPECT_TRUE(std::is_permutation(many.begin(), many.end(), std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}.begin()));
}

TEST(Generator, ShuffleSwapsFromTheEnd) {
  // Two elements: one draw, t[2] swapped with t[1] or with itself.
  for (int32_t position = 0; position < 40; ++position) {
    // Forty starting positions give forty different points of one sequence, enough to vary the
    // choice of partner.
    Generator generator(3, position);
    std::vector<std::pair<uint64_t, uint64_t>> swaps;
    // The callback receives positions counted from 1, so code that swaps elements of a C++ array
    // must subtract 1 from both.
    generator.shuffleIndices(2, [&](uint64_t i, uint64_t j) { swaps.emplace_back(i, j); });
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].first, 2u);
    EXPECT_TRUE(swaps[0].second == 1 || swaps[0].second == 2);
  }
  // The draw of 1.0 would reach past i and is held at i.
  Generator edge(OneSeed, OnePosition);
  std::vector<std::pair<uint64_t, uint64_t>> swaps;
  edge.shuffleIndices(2, [&](uint64_t i, uint64_t j) { swaps.emplace_back(i, j); });
  EXPECT_EQ(swaps, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 2}}));
  // Same seed, same order.
  std::vector<int> a{1, 2, 3, 4, 5, 6}, b = a;
  // Two separate generators with one seed: a single generator used twice would continue its
  // sequence and give another order.
  Generator(8).shuffle(std::span<int>(a));
  Generator(8).shuffle(std::span<int>(b));
  EXPECT_EQ(a, b);
}

TEST(Random, UsesTheProcessWideGenerator) {
  Generator& instance = Generator::instance();
  EXPECT_EQ(&instance, &Generator::instance());
  const Generator saved = instance;
  instance.reset(42);
  EXPECT_EQ(Random::getRaw(), 1714041344u);
  instance.reset(OneSeed, OnePosition);
  // Random::getInt(1, 6) scales by 6 - 1, so a draw of 1.0 gives 6, where Generator::getInt(1, 6)
  // gives 7.
  EXPECT_EQ(Random::getInt(1, 6), 6) << "only the draw of 1.0 reaches max";
  instance.reset(2024);
  std::map<int32_t, int> seen;
  for (int i = 0; i < 20000; ++i) ++seen[Random::getInt(1, 6)];
  // Without the 1.0 draw, 6 never appears: the two-argument getInt leaves max out here, though the
  // Generator method of the same name includes it.
  EXPECT_EQ(keys(seen), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // Puts seed and position back, so later users of the shared instance continue where they were.
  instance = saved;
}

}  // namespace
}  // namespace torvo
