/*
 * Runs the settings store against a real settings.json in a temporary working folder. A load fills
 * the store from the file, applies matching values to the settings variables and lets command-line
 * items override; a save merges the store back into the file. What a save does depends on the load
 * before it: without one it writes nothing, and after a failed one it leaves the file alone. The
 * store, the file system, the variables and the command line are shared by the process, so the
 * fixture and the tests put them back. The last test reaches the same store through Lua.
 */
#include "base/Errors.h"
#include "base/LuaState.h"
#include "base/settings/CommandLine.h"
#include "base/settings/Settings.h"
#include "base/settings/Vars.h"
#include "file/VirtualFileSystem.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace torvo::settings {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A fresh store and file system in an empty working folder; the settings items the files set are
// put back afterwards.
class SettingsFile : public testing::Test {
protected:
  // Runs after the members are built, so the working folder is already the temporary one when the
  // file system is created.
  void SetUp() override {
    clear();
    file::virtualFileSystem = std::make_shared<file::VirtualFileSystem>();
  }
  // Runs before the members are destroyed, so the temporary folder still exists while the store
  // and file system are let go.
  void TearDown() override {
    clear();
    file::virtualFileSystem.reset();
    var::GraphicsResolutionWidth.value = width_;
    var::GraphicsVSync.value = vsync_;
  }

  void writeSettings(std::string_view text) { torvo::test::writeFile(dir / "settings.json", text); }
  std::string settingsText() const { return torvo::test::readFile(dir / "settings.json"); }
  // Compares content without regard to layout. Text that is not JSON throws, which fails the test.
  Json settingsJson() const { return Json::parse(settingsText()); }
  std::string groupOf(std::string_view key) const {
    const SettingsEntry* entry = findEntry(HashString(key));
    return entry ? entry->group : "<none>";
  }

  torvo::test::TempDir dir;
  // Declared after dir because it is built from its path; destruction runs in reverse, so this
  // goes first and the folder after it.
  torvo::test::ScopedWorkingDirectory workingFolder{dir.path()};

private:
  // Copied while the fixture is constructed, before a load can change the variable, for TearDown
  // to put back.
  int32_t width_ = var::GraphicsResolutionWidth.value;
  bool vsync_ = var::GraphicsVSync.value;
};

// The saved text must match exactly, including the indent of four blanks.
TEST_F(SettingsFile, TheExampleFileRoundTrips) {
  const std::string text = R"({
    "Audio": {
        "MasterVolume": 80,
        "UIScale": 150
    }
})";
  writeSettings(text);
  torvo::test::CaptureLog log;
  load();
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Loading Settings.json"});
  EXPECT_EQ(getInt(HashString("MasterVolume")), 80);
  EXPECT_TRUE(hasEntry(HashString("UIScale")));
  EXPECT_EQ(groupOf("UIScale"), "Audio");
  EXPECT_EQ(findInt(HashString("UIScale")), 150);
  // With the file gone, the text saved next can come only from the store.
  fs::remove(dir / "settings.json");
  save();
  EXPECT_EQ(settingsText(), text);
  EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
}

// Values are set through every typed setter, then saved, cleared and loaded again. The group comes
// from addEntry; a key that is only set lands in the group "".
TEST_F(SettingsFile, ValuesKeepTheirTypesThroughSaveAndLoad) {
  load();  // no file: an empty store, nothing logged
  addEntry("Audio", HashString("Muted"));
  setBool(HashString("Muted"), true);
  addEntry("Audio", HashString("Channels"));
  setUint(HashString("Channels"), 7);
  addEntry("Video", HashString("Gamma"));
  setFloat(HashString("Gamma"), 0.5f);
  addEntry("Video", HashString("Offset"));
  setInt(HashString("Offset"), -3);
  addEntry("Game", HashString("Greeting"));
  setString(HashString("Greeting"), "Grüße");
  setInt(HashString("Ungrouped"), 1);
  addEntry("Game", HashString("NeverSet"));
  save();
  // Groups and keys come out sorted, not in the order they were added: Channels precedes Muted.
  // NeverSet has a group but no value, so it is left out.
  EXPECT_EQ(settingsText(), R"({
    "": {
        "Ungrouped": 1
    },
    "Audio": {
        "Channels": 7,
        "Muted": true
    },
    "Game": {
        "Greeting": "Grüße"
    },
    "Video": {
        "Gamma": 0.5,
        "Offset": -3
    }
})");

  // Without this the getters below could be answered by the values set above instead of the file.
  clear();
  load();
  EXPECT_TRUE(getBool(HashString("Muted")));
  EXPECT_EQ(getInt(HashString("Channels")), 7);  // unsigned numbers come back as Ints
  // The getters do not convert: the file does not record that 7 was unsigned, and asking for the
  // old type throws.
  EXPECT_THROW(getUint(HashString("Channels")), std::bad_cast);
  EXPECT_EQ(getFloat(HashString("Gamma")), 0.5f);
  EXPECT_EQ(getInt(HashString("Offset")), -3);
  EXPECT_EQ(getString(HashString("Greeting")), "Grüße");
  EXPECT_FALSE(hasEntry(HashString("NeverSet")));
}

// A JSON number with a decimal point becomes a float, even 2.0, and one without becomes an int.
// 4294967297 is 2^32 + 1, so its low half is 1. A key is unique in the whole store, not within its
// group: Shared occurs twice and ends with Video's value and group. Notes is no object and does
// not stop the load.
TEST_F(SettingsFile, JsonNumbersAndRepeatedKeys) {
  writeSettings(R"({"Audio": {"Volume": 2.0, "Steps": 2, "Big": 4294967297, "Shared": 1},
                    "Video": {"Shared": 2}, "Notes": "not a group"})");
  load();
  EXPECT_EQ(getFloat(HashString("Volume")), 2.0f);
  EXPECT_EQ(getInt(HashString("Steps")), 2);
  EXPECT_EQ(getInt(HashString("Big")), 1);  // the low 32 bits
  EXPECT_EQ(getInt(HashString("Shared")), 2);
  EXPECT_EQ(groupOf("Shared"), "Video");
}

// Command-line items that name no settings variable are entries for the run: they override the
// file's values, keep a JSON number's or boolean's type, and the save leaves the file as it was.
TEST_F(SettingsFile, CommandLineEntriesHoldForTheRunOnly) {
  writeSettings(R"({"Playthrough": {"Phase": "save", "Kept": 1}})");
  const char* argv[] = {"gloamwick", "Playthrough.Phase=load", "Debug.QuitAfterFrames=12", "Debug.Verbose=true",
                        "Graphics.ResolutionWidth=640", "NoGroup=1", ".Key=2"};
  // The count includes the program's name, so 7 covers the whole array.
  setCommandLine(7, argv);
  load();
  // Back to the program's name alone, so that later loads in this process see no overrides. The
  // entries already loaded stay in the store, as the checks below show.
  setCommandLine(1, argv);
  EXPECT_EQ(getString(HashString("Phase")), "load");
  EXPECT_EQ(getInt(HashString("QuitAfterFrames")), 12);
  EXPECT_TRUE(getBool(HashString("Verbose")));
  EXPECT_EQ(groupOf("QuitAfterFrames"), "Debug");
  EXPECT_FALSE(hasEntry(HashString("ResolutionWidth")));  // a settings variable: not an entry
  // An item needs both a group and a key: "NoGroup=1" has no dot, and ".Key=2" has nothing before
  // it.
  EXPECT_FALSE(hasEntry(HashString("NoGroup")));
  EXPECT_FALSE(hasEntry(HashString("Key")));
  save();
  // Phase keeps the file's "save" although the store says "load", and no Debug group appears.
  EXPECT_EQ(settingsJson(), Json::parse(R"({"Playthrough": {"Phase": "save", "Kept": 1}})"));
}

// Group and key together name the variable: ResolutionWidth in Graphics reaches
// GraphicsResolutionWidth.
TEST_F(SettingsFile, TheFileSetsSettingsItems) {
  writeSettings(R"({"Graphics": {"ResolutionWidth": 1280, "VSync": false}})");
  load();
  EXPECT_EQ(var::GraphicsResolutionWidth.get(), 1280);
  EXPECT_FALSE(var::GraphicsVSync.get());
}

// Files with entries of the wrong type: the rest of the file is read, start-up carries on, and
// the save at exit writes every key of the file back.
struct BadEntryCase {
  const char* name;
  // Must be valid JSON with an object at its root, as the test parses it to build the expected
  // result.
  const char* file;
  const char* warning;  // logged by the load or by start-up's findInt; empty for none
  // Runs between the load and the findInt calls. A plain function pointer, so the lambdas in the
  // table cannot capture anything.
  void (*check)();
};

class BadEntries : public SettingsFile, public testing::WithParamInterface<BadEntryCase> {};

// Loads a file with a misfit in it, checks what survived, then changes one value and saves. At
// most one warning is allowed, so a second message for the same misfit fails the case.
TEST_P(BadEntries, KeepTheRestOfTheFile) {
  writeSettings(GetParam().file);
  torvo::test::CaptureLog log;
  load();
  GetParam().check();
  // Looks up these keys as start-up does; a value of the wrong type is reported here and not by
  // the load.
  for (const char* key : {"UIScale", "TextScale", "MasterVolume", "MusicVolume", "SfxVolume"}) findInt(HashString(key));
  std::vector<std::string> warnings;
  for (const auto& line : log.lines) {
    // Lower levels are more severe, so this keeps warnings and anything worse.
    if (line.level <= log::Warn) warnings.push_back(line.text);
  }
  if (*GetParam().warning) EXPECT_EQ(warnings, std::vector<std::string>{GetParam().warning});
  else EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);

  // The expected result starts from the file itself, so a key lost by the save shows wherever it
  // was, even one the store could not use.
  const Json before = Json::parse(GetParam().file);
  // Works even where the file held text under this key, since setting a value replaces its type.
  setInt(HashString("MasterVolume"), 55);
  save();
  Json expected = before;
  expected["Audio"]["MasterVolume"] = 55;
  EXPECT_EQ(settingsJson(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadEntries,
    testing::Values(
        BadEntryCase{"StringForAnIntItem",
                     R"({"Audio": {"MasterVolume": 80}, "Graphics": {"ResolutionWidth": "wide", "VSync": false},
                         "Video": {"Gamma": 3}})",
                     "Setting Graphics.ResolutionWidth in settings.json has the wrong type for its variable; ignored",
                     [] {
                       // The text was not applied, so the variable keeps its earlier value, while
                       // VSync beside it was still read.
                       EXPECT_EQ(var::GraphicsResolutionWidth.get(), 1920);
                       EXPECT_FALSE(var::GraphicsVSync.get());
                       EXPECT_EQ(getInt(HashString("Gamma")), 3);
                       // The variable refused the text, but the store keeps it as a string entry.
                       EXPECT_EQ(getString(HashString("ResolutionWidth")), "wide");
                     }},
        BadEntryCase{"FloatUIScale", R"({"Audio": {"UIScale": 1.5, "MasterVolume": 80}})",
                     "Setting UIScale is not a whole number; the default is kept",
                     [] { EXPECT_EQ(findInt(HashString("MasterVolume")), 80); }},
        BadEntryCase{"StringMasterVolume", R"({"Audio": {"MasterVolume": "loud", "MusicVolume": 40}})",
                     "Setting MasterVolume is not a whole number; the default is kept",
                     [] { EXPECT_EQ(findInt(HashString("MusicVolume")), 40); }},
        BadEntryCase{"NullForAnItem", R"({"Audio": {"MasterVolume": 1}, "Graphics": {"VSync": null, "ResolutionWidth": 800}})",
                     "Setting Graphics.VSync in settings.json has the wrong type for its variable; ignored",
                     [] { EXPECT_EQ(var::GraphicsResolutionWidth.get(), 800); }},
        BadEntryCase{"NestedObjectsAndOtherMembers",
                     R"({"Audio": {"MasterVolume": 1}, "Log": {"File": {"MaxFiles": 2}}, "Tags": [1, 2], "Version": 3})",
                     "",
                     [] {
                       // The nested object leaves an entry that exists but holds no int. Tags and
                       // Version are not groups, yet the save must still write them back.
                       EXPECT_TRUE(hasEntry(HashString("File")));
                       EXPECT_THROW(getInt(HashString("File")), std::bad_cast);
                     }}),
    [](const auto& info) { return info.param.name; });

// A file that cannot be read is kept byte for byte: its keys are unknown, and saving the store over
// it would erase them.
struct UnreadableCase {
  const char* name;
  // Also the exact text expected after the save.
  const char* file;
};

class UnreadableFiles : public SettingsFile, public testing::WithParamInterface<UnreadableCase> {};

// Changes a value before saving, so the store has something to write and an overwritten file would
// show.
TEST_P(UnreadableFiles, AreLoggedAndKept) {
  writeSettings(GetParam().file);
  torvo::test::CaptureLog log;
  load();
  // Ends the test here if nothing was logged, because the next lines index the first message.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].text, "Failed to load settings. Using default settings.");
  EXPECT_EQ(log.lines[0].level, log::Warn);
  setInt(HashString("MasterVolume"), 10);
  save();
  EXPECT_EQ(settingsText(), GetParam().file);
  EXPECT_TRUE(log.contains("settings.json could not be read at start-up; it is kept as it is"));
}

// The first two are not valid JSON: one is cut short, and the parser does not accept comments by
// default. The other two parse, but their root is not an object and so holds no groups.
INSTANTIATE_TEST_SUITE_P(Settings, UnreadableFiles,
                         testing::Values(UnreadableCase{"BrokenJson", "{\"Audio\": {\"MasterVolume\": 80,"},
                                         UnreadableCase{"Comment", "// volume\n{\"Audio\": {}}"},
                                         UnreadableCase{"ArrayRoot", "[{\"Audio\": {\"MasterVolume\": 80}}]"},
                                         UnreadableCase{"TextRoot", "\"Audio\""}),
                         [](const auto& info) { return info.param.name; });

// Unlike a damaged file, a missing or empty one has no keys to lose, so a save may write over it.
TEST_F(SettingsFile, EmptyOrMissingFilesAreReplaced) {
  save();  // nothing was loaded: nothing is written
  EXPECT_FALSE(fs::exists(dir / "settings.json"));

  torvo::test::CaptureLog log(log::Warn);
  // Finding no file still counts as a load, which is what allows the save below to write.
  load();
  EXPECT_TRUE(log.lines.empty());
  save();
  // An empty store gives a JSON value that was never filled, and that prints as null.
  EXPECT_EQ(settingsText(), "null");
  clear();
  load();  // null reads as a file without groups
  EXPECT_TRUE(log.lines.empty());

  // Empty text is not valid JSON either, but it is treated like a missing file and not kept as
  // unreadable.
  writeSettings("");
  load();
  setInt(HashString("MasterVolume"), 10);
  save();
  EXPECT_EQ(settingsJson(), Json::parse(R"({"": {"MasterVolume": 10}})"));
}

// The byte ff never occurs in UTF-8. It is saved as EF BF BD, the replacement character, and the
// text around it survives. The change is one way: the original byte cannot be read back.
TEST_F(SettingsFile, InvalidTextIsSavedWithReplacementCharacters) {
  load();
  addEntry("Game", HashString("Name"));
  setString(HashString("Name"), "bad \xff byte");
  save();
  EXPECT_EQ(settingsJson()["Game"]["Name"], "bad \xEF\xBF\xBD byte");
}

// Reading a missing key has a side effect: the getter creates an entry in the group "" and then
// throws.
TEST_F(SettingsFile, GettersAndGroups) {
  // Written as try and catch, not EXPECT_THROW, so that the message can be compared too.
  try {
    getInt(HashString("NeverSet"));
    FAIL() << "no exception";
  } catch (const std::bad_cast& error) {
    EXPECT_STREQ(error.what(), "bad cast");
  }
  EXPECT_TRUE(hasEntry(HashString("NeverSet")));
  EXPECT_EQ(groupOf("NeverSet"), "");

  addEntry("Audio", HashString("Volume"));
  setInt(HashString("Volume"), 3);
  addEntry("Video", HashString("Volume"));
  // Adding a key that exists does not move it: the first group stays, and so does the value.
  EXPECT_EQ(groupOf("Volume"), "Audio");
  setString(HashString("Volume"), "loud");  // a key may change type
  EXPECT_EQ(getString(HashString("Volume")), "loud");
  EXPECT_THROW(getInt(HashString("Volume")), BadCast);
}

// Runs code in the Lua state of the process and returns its result as text; an error comes back as
// text starting with "error: ".
std::string run(const std::string& code) {
  return torvo::test::runLua(luaState(), code);
}

// The Lua setters convert where the C++ ones take exact types: 2.5 set as an int is rounded to 3,
// and -1 set as unsigned wraps to 4294967295. Keys may be plain strings or HashString values, and
// both reach the same entry.
TEST_F(SettingsFile, TheSettingsTable) {
  EXPECT_EQ(run(R"(
    settings.addEntry("Audio", "MasterVolume")
    settings.setInt("MasterVolume", 2.5)
    settings.setUint("Channels", -1)
    settings.setFloat("Gamma", 0.25)
    settings.setBool("Muted", true)
    settings.setString(HashString("Language"), "fr")
    return table.concat({settings.getInt("MasterVolume"), settings.getUint("Channels"), settings.getFloat("Gamma"),
                         tostring(settings.getBool("Muted")), settings.getString("Language"),
                         tostring(settings.hasEntry("Missing"))}, " "))"),
            "3 4294967295 0.25 true fr false");
  EXPECT_EQ(groupOf("MasterVolume"), "Audio");
  const std::string failed = run("return settings.getInt('Missing')");
  EXPECT_EQ(failed.substr(0, 7), "error: ");
  EXPECT_NE(failed.find("bad cast"), std::string::npos) << failed;
  // The failed getInt above created the entry, although the first script still found it missing.
  EXPECT_EQ(run("return settings.hasEntry('Missing')"), "true");
}

}  // namespace
}  // namespace torvo::settings
