/*
 * Checks how one command-line text is split into key, value and length items, and how an argument
 * array passes through the same item form. The table cases go through tokenize(), which calls the
 * parser directly and copies its slots into comparable items. The last test goes through
 * setCommandLine() and commandLineItems() instead, which share state between calls, so it ends by
 * setting an empty command line.
 */
#include "base/settings/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo {
namespace {

struct Item {
  std::string key;
  std::string value;
  // Counts the value's characters after quotes and escapes are resolved: the value written as "say
  // \"hi\"" has length 8.
  uint64_t length;
  // Compares the length too, so a correct text with a wrong reported length still fails.
  bool operator==(const Item&) const = default;
};

// Lets GoogleTest print readable items when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.key << "=" << item.value << " (" << item.length << ")}";
}

// Takes the text by value because the parser is given a writable buffer. The strings in the result
// are copies, so they outlive both that buffer and the slots.
std::vector<Item> tokenize(std::string text) {
  CommandLineSlot slots[CommandLineCapacity];
  const size_t count = parseCommandLine(text.data(), slots, CommandLineCapacity);
  std::vector<Item> items;
  for (size_t i = 0; i < count; ++i) items.push_back({slots[i].key, slots[i].value, slots[i].length});
  return items;
}

struct TokenizerCase {
  const char* name;
  std::string text;
  std::vector<Item> expected;
};

class Tokenizer : public testing::TestWithParam<TokenizerCase> {};

TEST_P(Tokenizer, SplitsIntoItems) { EXPECT_EQ(tokenize(GetParam().text), GetParam().expected); }

// A bare key is kept with an empty value, but a key followed by '=' and nothing is dropped. A
// backslash disappears and makes the next character ordinary, unless it is the last character.
// Quotes group only at the start of a value. That is why the quoted program path falls apart: its
// opening quote belongs to a key, its backslashes vanish and its space separates two keys.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Tokenizer,
    testing::Values(
        TokenizerCase{"Empty", "", {}},
        TokenizerCase{"KeyAndValue", "Game.Name=Test", {{"Game.Name", "Test", 4}}},
        TokenizerCase{"QuotedValueKeepsSeparators", "Game.Name=\"Test Game, 2\" A=1", {{"Game.Name", "Test Game, 2", 12}, {"A", "1", 1}}},
        TokenizerCase{"CommaSeparates", "A=1,B=2", {{"A", "1", 1}, {"B", "2", 1}}},
        TokenizerCase{"KeyAlone", "Flag", {{"Flag", "", 0}}},
        TokenizerCase{"KeyAloneThenItem", "Flag A=1", {{"Flag", "", 0}, {"A", "1", 1}}},
        TokenizerCase{"KeyWithEmptyValueIsDropped", "A= B=2", {{"B", "2", 1}}},
        TokenizerCase{"TrailingEmptyValueIsDropped", "B=2 A=", {{"B", "2", 1}}},
        TokenizerCase{"EscapedSpaceInValue", "A=x\\ y B=1", {{"A", "x y", 3}, {"B", "1", 1}}},
        TokenizerCase{"EscapedQuoteInQuotedValue", "A=\"say \\\"hi\\\"\" B=1", {{"A", "say \"hi\"", 8}, {"B", "1", 1}}},
        TokenizerCase{"DoubleBackslash", "A=x\\\\ B=1", {{"A", "x\\", 2}, {"B", "1", 1}}},
        TokenizerCase{"TrailingBackslashStays", "A=x\\", {{"A", "x\\", 2}}},
        TokenizerCase{"UnclosedQuoteRunsToEnd", "A=\"open value", {{"A", "open value", 10}}},
        TokenizerCase{"EqualsInValue", "a=b=c", {{"a", "b=c", 3}}},
        TokenizerCase{"QuoteInsideKeyIsOrdinary", "k\"ey=v", {{"k\"ey", "v", 1}}},
        TokenizerCase{"QuoteInsideUnquotedValueIsOrdinary", "k=v\"w", {{"k", "v\"w", 3}}},
        TokenizerCase{"SeparatorsAreSpaceTabCrLfComma", "A=1\tB=2\rC=3\nD=4,E=5", {{"A", "1", 1}, {"B", "2", 1}, {"C", "3", 1}, {"D", "4", 1}, {"E", "5", 1}}},
        TokenizerCase{"ProgramPathWithSpacesSplits", "\"C:\\Games\\My Game\\game.exe\" Log.DefaultLevel=4",
                      {{"\"C:GamesMy", "", 0}, {"Gamegame.exe\"", "", 0}, {"Log.DefaultLevel", "4", 1}}},
        TokenizerCase{"EscapedEqualsStaysInKey", "a\\=b=c", {{"a=b", "c", 1}}}),
    [](const testing::TestParamInfo<TokenizerCase>& info) { return info.param.name; });

// Seventy items are offered and the surplus is ignored without an error. Keys count from 0, so the
// 64th and last one kept is K63.
TEST(CommandLine, StopsAtCapacity) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + " ";
  const auto items = tokenize(text);
  ASSERT_EQ(items.size(), 64u);
  EXPECT_EQ(items.back(), (Item{"K63", "63", 2}));
}

// The first argument, the program name, yields no item. Spaces, commas, quotes and backslashes
// inside an argument come back unchanged, unlike in the raw text of the table above: a\b"c,d keeps
// all 7 characters.
TEST(CommandLine, ArgumentsSurviveTheTokenizer) {
  const char* argv[] = {"gloamwick", "Game.Name=Test Game", "Path=a\\b\"c,d", "Flag", "Quoted=\"x\""};
  setCommandLine(5, argv);
  const auto items = commandLineItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_STREQ(items[0].key, "Game.Name");
  EXPECT_STREQ(items[0].value, "Test Game");
  EXPECT_STREQ(items[1].value, "a\\b\"c,d");
  EXPECT_EQ(items[1].length, 7u);
  EXPECT_STREQ(items[2].key, "Flag");
  EXPECT_STREQ(items[3].value, "\"x\"");
  setCommandLine(1, argv);
  EXPECT_TRUE(commandLineItems().empty());
}

}  // namespace
}  // namespace torvo
