/*
 * Runs Lua chunks against the Generator and Random bindings and compares the text they return.
 * Rows that draw from the shared Generator.instance() reset it first, because its state outlives a
 * chunk. Seed 42 first draws 0.39908135, which is 39.5 on a scale of 99, so chance(40) is true and
 * chance(39) is false. The two tables differ at a draw of 1.0: getInt(1, 6) gives 7 on a Generator
 * and 6 on Random. The last test shuffles the same list in C++ and in Lua and compares both order
 * and position.
 */
#include "LuaChunk.h"

#include "base/LuaState.h"
#include "base/math/Random.h"

#include <numeric>
#include <vector>

namespace torvo {
namespace {

// Seed 0 at position 2960506 draws exactly 1.0: every "only when x is 1.0" result shows there.
INSTANTIATE_TEST_SUITE_P(
    RandomLua, LuaChunk,
    testing::Values(
        LuaCase{"GoldenValues", "local g = Generator.new(0) return show(g:getRaw(), g:getRaw(), g, Generator.new(42):getRaw())",
                "436901570 725778245 Generator<seed= 0, position=2> 1714041344"},
        LuaCase{"GoldenDraw", "return string.format('%.8f', Generator.new(42):get())", "0.39908135"},
        LuaCase{"Text", "return show(Generator.new(7, -1), Generator.new(-1))",
                "Generator<seed= 7, position=-1> Generator<seed= 4294967295, position=0>"},
        LuaCase{"NoDefaultConstructor", "return select(2, pcall(Generator.new))",
                "sol: no matching function call takes this number of arguments and the specified types"},
        LuaCase{"ResetRepeats",
                "local g = Generator.new(5, 77) g:reset(42) local a = g:getRaw() g:reset(0, 1) "
                "return show(a == Generator.new(42):getRaw(), g:getRaw(), g)",
                "true 725778245 Generator<seed= 0, position=2>"},
        LuaCase{"GeneratorGetIntIncludesMax",
                "local g = Generator.new(0, 2960506) local a = g:getInt(1, 6) g:reset(0, 2960506) return show(a, g:getInt(6), g:getInt(0))",
                "7 6 0"},
        LuaCase{"GeneratorRangesAtOne",
                "local g = Generator.new(0, 2960506) local a = g:getRange(IntRange.new(1, 6)) g:reset(0, 2960506) "
                "local b = g:getRange(FloatRange.new(-1, 1)) g:reset(0, 2960506) local c = g:get(2, 4) g:reset(0, 2960506) "
                "return show(a, b, c, g:get(5))",
                "6 1 4 5"},
        LuaCase{"ChanceAndBoolAtOne",
                "local g = Generator.new(0, 2960506) local a = g:chance(99) g:reset(0, 2960506) local b = g:chance(100) "
                "g:reset(0, 2960506) return show(a, b, g:getBool())",
                "false true false"},
        LuaCase{"ChanceAt42", "local g = Generator.new(42) local a = g:chance(40) g:reset(42) return show(a, g:chance(39), g:chance(0))",
                "true false false"},
        LuaCase{"GetItem", "return Generator.new(42):getItem({'a', 'b', 'c', 'd', 'e'})", "b"},
        LuaCase{"GetItemPastTheEndAtOne", "return show(Generator.new(0, 2960506):getItem({'a', 'b'}))", "nil"},
        LuaCase{"GetItemOfEmptyDrawsNothing", "local g = Generator.new(1) return show(g:getItem({}), g)",
                "nil Generator<seed= 1, position=0>"},
        LuaCase{"GetWeighted",
                "return show(Generator.new(42):getWeighted({50, 50}), Generator.new(42):getWeighted({10, 20, 70}), "
                "Generator.new(42):getWeighted({0.4, 0.6}))",
                "0 2 1"},
        LuaCase{"GetWeightedLastUnitAtOne", "return Generator.new(0, 2960506):getWeighted({1, 1})", "1"},
        LuaCase{"GetWeightedOfEmptyStillDraws", "local g = Generator.new(1) return show(g:getWeighted({}), g)",
                "0 Generator<seed= 1, position=1>"},
        LuaCase{"GetWeightedBadWeight", "return select(2, pcall(function() return Generator.new(1):getWeighted({1, 'x'}) end))",
                "getWeighted: weight 2 is a string, not a number"},
        LuaCase{"ShuffleOfOneDrawsNothing", "local g = Generator.new(3) local t = {'a'} g:shuffle(t) return show(t[1], g)",
                "a Generator<seed= 3, position=0>"},
        LuaCase{"ShuffleKeepsTheElements",
                "local g = Generator.new(9) local t = {} for i = 1, 50 do t[i] = i end g:shuffle(t) local n = #t "
                "table.sort(t) for i = 1, 50 do if t[i] ~= i then return 'lost ' .. i end end return show(n, g)",
                "50 Generator<seed= 9, position=49>"},
        // Random: the process-wide instance, reached through Generator.instance() by reference.
        LuaCase{"InstanceIsTheRandomGenerator", "Generator.instance():reset(0) return show(Random.getRaw(), Random.getRaw())",
                "436901570 725778245"},
        LuaCase{"InstanceComparesByIdentity", "return show(Generator.instance() == Generator.instance(), Generator.new(1) == Generator.new(1))",
                "true false"},
        LuaCase{"RandomGetIntLeavesMaxOut",
                "local r = Generator.instance() r:reset(0, 2960506) local a = Random.getInt(1, 6) r:reset(0, 2960506) "
                "local b = Random.getInt(IntRange.new(1, 6)) r:reset(0, 2960506) return show(a, b, Random.getInt(6))",
                "6 6 6"},
        LuaCase{"RandomGetOverloads",
                "local r = Generator.instance() r:reset(0, 2960506) local a = Random.get() r:reset(0, 2960506) local b = Random.get(5) "
                "r:reset(0, 2960506) local c = Random.get(2, 4) r:reset(0, 2960506) return show(a, b, c, Random.get(FloatRange.new(2, 3)))",
                "1 5 4 3"},
        LuaCase{"RandomTables",
                "Generator.instance():reset(42) local a = Random.getItem({'a', 'b', 'c', 'd', 'e'}) Generator.instance():reset(42) "
                "local b = Random.getWeighted({10, 20, 70}) Generator.instance():reset(42) local c = Random.chance(40) "
                "Generator.instance():reset(42) return show(a, b, c, Random.getBool())",
                "b 2 true true"},
        LuaCase{"RandomHasOnlyTheDrawingFunctions", "return show(Random.new, Random.getRange, Random.shuffle, Random.reset, Random.instance)",
                "nil nil nil nil nil"}),
    luaCaseName);

// The script's shuffle is the engine's: the same permutation and the same draws.
TEST(RandomLua, ShuffleMatchesTheEngine) {
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so a binding that clamped
  // seeds to that limit would shuffle differently here.
  for (uint32_t seed : {1u, 42u, 4000000000u}) {
    // A list of n items takes n - 1 draws, so these lengths take 1, 2 and 16. Two is the shortest
    // list that draws at all; the ShuffleOfOneDrawsNothing row covers length 1.
    for (int n : {2, 3, 17}) {
      std::vector<int> items(n);
      // Counting from 1 gives the same contents as t[i] = i in the chunk, with items[0] standing
      // for t[1].
      std::iota(items.begin(), items.end(), 1);
      // A new generator for each pair starts at position 0, so the position printed at the end is
      // the number of draws the shuffle took.
      Generator generator(seed);
      // The span lets the shuffle reorder the vector's own elements, so the loop below reads the
      // permuted order.
      generator.shuffle(std::span<int>(items));
      std::string expected;
      // The blank after the last item stays: it matches the ' ' the chunk puts between
      // table.concat, which adds none at the end, and the generator's text.
      for (int item : items) expected += std::to_string(item) + " ";
      // With the generator's text included, a shuffle that reached the right order with a
      // different number of draws would still fail.
      expected += toString(generator);

      // Seed and length go into the chunk as decimal text. The two neighbouring literals after n
      // join before + applies, so the blank that ends the first one is needed to keep g:shuffle(t)
      // and return apart.
      binding::CallResult result = luaState().run("local g = Generator.new(" + std::to_string(seed) + ") local t = {} for i = 1, " +
                                                  std::to_string(n) + " do t[i] = i end g:shuffle(t) "
                                                  "return table.concat(t, ' ') .. ' ' .. tostring(g)");
      // A failed chunk holds an error and no string, so the test has to stop before get reads one.
      ASSERT_TRUE(result.valid()) << result.error();
      // EXPECT lets the remaining pairs run after a mismatch, and the message tells which pair
      // failed, since all of them share this line.
      EXPECT_EQ(result.get<std::string>(), expected) << "seed " << seed << ", " << n << " items";
    }
  }
}

}  // namespace
}  // namespace torvo
