/*
 * Checks the settings registry: finding items by path, converting text into typed values, typed
 * assignment, and overrides from the command line. Items are process-wide objects that keep their
 * values between tests, so tests that change the shared ones put the old values back, either
 * through set() or by writing the value field directly. Lookups return a pointer to the registered
 * item itself, which lets the tests compare addresses and read results from the named globals.
 */
#include "base/settings/CommandLine.h"
#include "base/Errors.h"
#include "base/settings/Vars.h"

#include <gtest/gtest.h>

namespace torvo::var {
namespace {

// Each case sets one item from text and reads it back; items are restored afterwards.
struct ParseCase {
  const char* name;
  const char* path;
  const char* text;
  const char* expected;  // the value as text
};

// The tag decides which static_cast is valid, and no cast is checked. Whatever is not bool,
// int32_t or uint64_t is taken to be a string, so an item of a new type needs its own case here.
std::string valueText(BaseItem* item) {
  switch (item->tag()) {
    case Item<bool>::Tag: return static_cast<Item<bool>*>(item)->get() ? "true" : "false";
    case Item<int32_t>::Tag: return std::to_string(static_cast<Item<int32_t>*>(item)->get());
    case Item<uint64_t>::Tag: return std::to_string(static_cast<Item<uint64_t>*>(item)->get());
    default: return static_cast<Item<std::string>*>(item)->get();
  }
}

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ConvertsText) {
  BaseItem* item = findItem(GetParam().path);
  ASSERT_NE(item, nullptr);
  // Taken before the change, because several cases expect unrecognised text to leave the old value
  // in place and so rely on earlier cases having restored it.
  const std::string before = valueText(item);
  EXPECT_TRUE(set(GetParam().path, GetParam().text));
  EXPECT_EQ(valueText(item), GetParam().expected);
  EXPECT_TRUE(item->isSet(1));
  set(GetParam().path, before);
}

// Hexadecimal starts with a bare x, so "0x1001" reads the 0 and stops at the x. Decimal text
// saturates while hex keeps the low bits: x1FFFFFFFF has 33 bits, and its low 32 are all ones,
// which is -1. The lower limit is -2147483647, one above INT32_MIN. Unsigned items accept no sign,
// so "-1" stops at once and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Var, Parse,
    testing::Values(
        ParseCase{"Hex", "Graphics.WindowMode", "x1001", "4097"},
        ParseCase{"HexLowerAndSpaces", "Graphics.WindowMode", "x  ff", "255"},
        ParseCase{"Binary", "Graphics.WindowMode", "b101", "5"},
        ParseCase{"CPrefixIsNotHex", "Graphics.WindowMode", "0x1001", "0"},
        ParseCase{"HexWrapsToLowBits", "Graphics.WindowMode", "x1FFFFFFFF", "-1"},
        ParseCase{"SaturatesHigh", "Graphics.ResolutionWidth", "99999999999", "2147483647"},
        ParseCase{"SaturatesLow", "Graphics.ResolutionWidth", "-99999999999", "-2147483647"},
        ParseCase{"IntMax", "Graphics.ResolutionWidth", "2147483647", "2147483647"},
        ParseCase{"LeadingSpaces", "Graphics.ResolutionWidth", "  42", "42"},
        ParseCase{"StopsAtOtherCharacter", "Graphics.ResolutionWidth", "12ab", "12"},
        ParseCase{"NotANumber", "Graphics.ResolutionWidth", "abc", "0"},
        ParseCase{"PlusIsNotASign", "Graphics.ResolutionWidth", "+5", "0"},
        ParseCase{"BoolCaseSensitive", "Graphics.VSync", "True", "true"},
        ParseCase{"BoolPrefix", "Graphics.VSync", "falsehood", "false"},
        ParseCase{"BoolDigitUnchanged", "Graphics.VSync", "1", "true"},
        ParseCase{"EmptyTextKeepsValue", "Game.Name", "", "Gloamwick"},
        ParseCase{"Text", "Game.Name", "Test Game", "Test Game"},
        ParseCase{"NegativeCountStops", "Log.File.MaxFiles", "-1", "0"},
        ParseCase{"Uint64Saturates", "Log.File.MaxFileSize", "99999999999999999999", "18446744073709551615"},
        ParseCase{"Uint64Max", "Log.File.MaxFileSize", "18446744073709551615", "18446744073709551615"},
        ParseCase{"Uint64Hex", "Log.File.MaxFileSize", "xFFFFFFFFFF", "1099511627775"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A path must match in full: a section alone, an empty section, a shortened section and an extra
// component each find nothing.
TEST(Var, FindsPathsCaseInsensitively) {
  EXPECT_EQ(findItem("graphics.resolutionwidth"), &GraphicsResolutionWidth);
  EXPECT_EQ(findItem("LOG.FILE.MAXFILES"), &LogFileMaxFiles);
  EXPECT_EQ(findItem("Audio.Volume"), nullptr);
  EXPECT_EQ(findItem("Game.Name.X"), nullptr);
  EXPECT_EQ(findItem("Game"), nullptr);
  EXPECT_EQ(findItem(".Name"), nullptr);
  EXPECT_EQ(findItem("Gam.Name"), nullptr);
  EXPECT_FALSE(set("Audio.Volume", "1"));
}

TEST(Var, DuplicateNamesKeepTheFirst) {
  // Static lifetime keeps these objects alive after the test returns, since findItem hands out
  // pointers to the items themselves.
  static Section logAgain("log");
  static Item<int32_t> duplicate(logAgain, "defaultlevel", 1);
  // The names differ in case alone, so the second section takes over the id of the first.
  EXPECT_EQ(logAgain.id, Log.id);
  EXPECT_EQ(findItem("Log.DefaultLevel"), &LogDefaultLevel);
}

TEST(Var, ItemsWithoutTheFlagCannotBeSet) {
  // The last argument, 0, leaves the item without the flag that set() requires, so set() returns
  // false and the 7 stays.
  static Item<int32_t> internal(Debug, "Internal", 7, 0);
  EXPECT_FALSE(set("Debug.Internal", "9"));
  EXPECT_EQ(internal.get(), 7);
  EXPECT_FALSE(internal.isSet(1));
}

// No conversion takes place: the held type must be the item's own type, and even a float for an
// integer item throws std::bad_cast. The throw comes before the write, so 720 is still there. An
// unknown path returns false instead of throwing.
TEST(Var, TypedValuesMustMatch) {
  EXPECT_TRUE(setValue("Graphics.ResolutionHeight", SettingsValue{int32_t{720}}));
  EXPECT_EQ(GraphicsResolutionHeight.get(), 720);
  EXPECT_THROW(setValue("Graphics.ResolutionHeight", SettingsValue{std::string("wide")}), std::bad_cast);
  try {
    setValue("Graphics.ResolutionHeight", SettingsValue{1.5f});
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "bad cast");
  }
  EXPECT_EQ(GraphicsResolutionHeight.get(), 720);
  EXPECT_FALSE(setValue("Nope.Nothing", SettingsValue{true}));
  GraphicsResolutionHeight.value = 1080;
}

// Tags are fixed per value type, and valueText above relies on them to choose its cast.
TEST(Var, TagsAndTypeNames) {
  EXPECT_EQ(GameName.tag(), 0x00537472u);
  EXPECT_STREQ(GameName.typeName(), "String");
  EXPECT_EQ(GraphicsVSync.tag(), 0x626F6F6Cu);
  EXPECT_EQ(GraphicsWindowMode.tag(), 0x33325F74u);
  EXPECT_STREQ(LogFileMaxFiles.typeName(), "uint64_t");
}

// setCommandLine stores the arguments and applyCommandLine carries them out from left to right, so
// Log.DefaultLevel becomes 4 and then 2. The unknown key in the middle does not stop the ones
// after it.
TEST(Var, CommandLineOverridesInOrderAndIgnoresUnknownKeys) {
  const char* argv[] = {"gloamwick", "Log.DefaultLevel=4", "Log.File.MaxFiles=1", "Unknown.Key=5",
                        "graphics.resolutionwidth=1280", "Log.DefaultLevel=2"};
  setCommandLine(6, argv);
  applyCommandLine();
  EXPECT_EQ(LogDefaultLevel.get(), 2);
  EXPECT_EQ(LogFileMaxFiles.get(), 1u);
  EXPECT_EQ(GraphicsResolutionWidth.get(), 1280);
  LogDefaultLevel.value = 5;
  LogFileMaxFiles.value = 3;
  GraphicsResolutionWidth.value = 1920;
  // An argument count of 1 leaves just the program name, so a later applyCommandLine has no
  // overrides to repeat.
  setCommandLine(1, argv);
}

}  // namespace
}  // namespace torvo::var
