/*
 * Checks how localization modules are found, registered by code and used for lookups and
 * formatting, mostly by running short Lua chunks and comparing the text they return. A test writes
 * modules into a temporary data folder, mounts it, loads them and makes one language current;
 * lookups then go through that language. The current language, the global file system and Lua's
 * module cache outlive a single test, so set-up and tear-down have to reset them.
 */
#include "base/LuaState.h"
#include "core/locale/Locale.h"
#include "file/VirtualFileSystem.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace torvo::locale {
namespace {

// Localization modules under data/scripts/localizations of a fresh working folder, mounted the way
// the game mounts data/.
class LocaleTest : public testing::Test {
protected:
  // Swaps a fresh file system into the global pointer and keeps the old one for TearDown. The Lua
  // function show joins its arguments as text; it counts them with select('#'), so nil values in
  // the middle or at the end are still shown.
  void SetUp() override {
    files = std::make_shared<file::VirtualFileSystem>();
    previous = std::exchange(file::virtualFileSystem, files);
    forgetModules();
    lua("function show(...) local out = {} for i = 1, select('#', ...) do out[i] = tostring((select(i, ...))) end "
        "return table.concat(out, ' ') end");
  }
  // The locale module is stopped and the cached modules are forgotten before the collection runs,
  // so localizations held just by them or by the global l can be released. The previous file
  // system comes back last.
  void TearDown() override {
    stopModule();
    forgetModules();
    lua("l = nil collectgarbage()");
    file::virtualFileSystem = previous;
  }

  static void forgetModules() {
    // Without this, require would hand back a module cached by an earlier test instead of running
    // the file just written. Setting existing entries to nil during pairs is allowed in Lua.
    lua("for name in pairs(package.loaded) do if name:match('^localizations%.') then package.loaded[name] = nil end end");
  }

  void module(const std::string& name, const std::string& code) { dir.write("data/scripts/localizations/" + name, code); }

  // An English and a German module, loaded; English is current.
  void loadLanguages() {
    // The texts are chosen for the format test: "swap" reverses its arguments, "third" skips one,
    // "brace" has a lone closing brace and "pct" pads to a width. English sets a styling and
    // leaves wordWrap at its default; German does the opposite.
    module("en.lua", "local l = Localization.new('English', 'en') l:add('menu.play', 'Play', 'menu') "
                     "l:add('count', '{} of {}', 'hud') l:add('swap', '{1} {0}', 'hud') l:add('third', '{0} {2}', 'hud') "
                     "l:add('brace', 'a } b', 'hud') l:add('pct', '{:>4}%', 'hud') "
                     "l.styling = { color = 'gold' } return { locale = l }");
    module("de.lua", "local l = Localization.new('Deutsch', 'de') l:add('menu.play', 'Spielen', 'menu') "
                     "l.wordWrap = false return { locale = l }");
    // The modules must be on disk by now, since loading searches the folder for them.
    mountAndLoad();
    change("en");
  }

  void mountAndLoad() {
    // The data folder is mounted at the root, which is why the path loaded next has no "data/" in
    // front.
    files->mount("", "data/", 7, 0);
    load("scripts/localizations");
  }

  static std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

  test::TempDir dir;
  // Declared after dir because it is built from dir's path. Members are destroyed in reverse
  // order, so it is gone before the temporary folder is.
  test::ScopedWorkingDirectory workingFolder{dir.path()};
  std::shared_ptr<file::VirtualFileSystem> files;
  std::shared_ptr<file::VirtualFileSystem> previous;
};

TEST_F(LocaleTest, LoadRegistersEveryExportedLocalizationByCode) {
  // One module is right and the others each miss in their own way: a plain table instead of a
  // Localization, a number, an error while running, an object created but not exported, and a
  // module in a subfolder.
  module("en.lua", "local l = Localization.new('English', 'en') return { locale = l }");
  module("plain.lua", "return { locale = { code = 'xx' } }");
  module("number.lua", "return 5");
  module("broken.lua", "error('no texts today')");
  module("hidden.lua", "Localization.new('Hidden', 'hi') return {}");
  module("sub/fr.lua", "return { locale = Localization.new('Francais', 'fr') }");
  module("readme.txt", "not a module");
  test::CaptureLog log;
  mountAndLoad();
  EXPECT_TRUE(log.contains("Loading localization: scripts/localizations/en.lua")) << testing::PrintToString(log.texts());
  EXPECT_TRUE(log.contains("Loading localization failed: localizations.plain"));
  EXPECT_TRUE(log.contains("Loading localization failed: localizations.hidden"));
  // A module that returns no table is passed over without a failure message, unlike one whose
  // table has no usable locale.
  EXPECT_FALSE(log.mentions("failed: localizations.number"));
  EXPECT_TRUE(log.mentions("no texts today"));  // the require error, logged by the require
  EXPECT_FALSE(log.mentions("fr.lua"));        // subfolders are not searched
  EXPECT_EQ(lua("return show(locale.getLocalization('en').name, locale.getLocalization('xx'), "
                "locale.getLocalization('hi'), locale.getLocalization('fr'))"),
            "English nil nil nil");
}

TEST_F(LocaleTest, LookupsInTheCurrentLocalization) {
  loadLanguages();
  // Hashed keys are passed in from C++ so that lookups run with both text and hashes. A missing
  // hashed key must still come back as its text, and the empty one as "".
  luaState().set("playKey", HashString("menu.play")).set("quitKey", HashString("menu.quit")).set("emptyKey", HashedString{});
  struct Case {
    const char* code;
    const char* expected;
  };
  // The rows share one state and run in order: English stays current until the row that changes to
  // German, and "Go" replaces its text on the way. In the last row 'mk' was created but not
  // registered, so changing to it leaves no current language; current() is empty, hence the two
  // spaces in the expected text.
  const Case cases[] = {
      {"return show(locale.get('menu.play'), locale.has('menu.play'))", "Play true"},
      {"return show(locale.get('menu.quit'), locale.has('menu.quit'))", "menu.quit false"},
      {"return show(locale.get(playKey), locale.has(playKey))", "Play true"},
      {"return show(locale.get(quitKey), locale.has(quitKey), '[' .. locale.get(emptyKey) .. ']')", "menu.quit false []"},
      {"return locale.current()", "en"},
      {"return show(locale.getLocalization().code, locale.getLocalization().wordWrap, locale.getStyling().color)",
       "en true gold"},
      {"locale.getLocalization():add('menu.play', 'Go', 'menu') return locale.get('menu.play')", "Go"},
      {"locale.change('de') return show(locale.current(), locale.get('menu.play'), locale.getLocalization().wordWrap, "
       "locale.getStyling())",
       "de Spielen false nil"},
      {"l = Localization.new('Made', 'mk') l:add('menu.play', 'Made', 'menu') locale.change('mk') "
       "return show(locale.getLocalization('mk'), locale.current(), locale.get('menu.play'))",
       "nil  menu.play"},
  };
  for (const Case& c : cases) EXPECT_EQ(lua(c.code), c.expected) << c.code;
}

TEST_F(LocaleTest, FormatPutsTheArgumentsIntoTheTranslation) {
  loadLanguages();
  struct Case {
    const char* code;
    const char* expected;
  };
  // "{:>4}%" with 7 pads to four characters and then adds the sign, giving three spaces, 7 and %.
  // A key without a translation serves as the format itself, so 'no {} entry' still takes its
  // argument, and doubled braces come out as single ones.
  const Case cases[] = {
      {"return locale.format('count', '3', '5')", "3 of 5"},
      {"return locale.format('count', 3, 5)", "3 of 5"},
      {"return locale.format('swap', 'a', 'b')", "b a"},
      {"return locale.format('pct', 7)", "   7%"},
      {"return locale.format('third', 'a', 'b', 'c')", "a c"},
      {"return locale.format('no {} entry', 'such')", "no such entry"},
      {"return locale.format('{{}} {}', 'x')", "{} x"},
  };
  for (const Case& c : cases) EXPECT_EQ(lua(c.code), c.expected) << c.code;

  // fmt's own texts, raised as Lua errors.
  EXPECT_TRUE(lua("local ok, e = pcall(locale.format, 'third', 'a', 'b') return e").ends_with("argument not found"));
  // The checks look at the end of the message, so a prefix put before fmt's text does not matter.
  EXPECT_TRUE(
      lua("local ok, e = pcall(locale.format, 'brace', 'a') return e").ends_with("unmatched '}' in format string"));
  // A table is no accepted argument type, so the call itself is rejected and the error is not one
  // of fmt's.
  EXPECT_TRUE(lua("local ok, e = pcall(locale.format, 'count', {}) return e").find("no matching function") !=
              std::string::npos);
}

TEST_F(LocaleTest, WithoutACurrentLocalizationKeysStandForThemselves) {
  // Nothing has been loaded yet, so this is the state before any language is current: lookups
  // return the key, and format uses the key as its pattern.
  EXPECT_EQ(lua("return show(locale.current() == '', locale.get('menu.play'), locale.has('menu.play'), "
                "locale.getLocalization(), locale.getStyling(), locale.format('{} items', 4))"),
            "true menu.play false nil nil 4 items");
  loadLanguages();
  // Changing to an unknown code drops the current language; English does not stay on as a
  // fallback.
  change("zz");
  EXPECT_EQ(lua("return show(locale.getLocalization(), locale.get('menu.play'))"), "nil menu.play");
}

TEST_F(LocaleTest, EntriesAndTheirLuaFields) {
  EXPECT_EQ(lua("local l = Localization.new('English', 'en') l:add('k', 'one', 'c') l:add('k', 'two', 'c') "
                "l.name = 'Renamed' return show(l.name, l.code, l.wordWrap, l.styling)"),
            "Renamed en true nil");
  // Adding a key twice replaces the text in place: one entry remains, holding "two" and still uid
  // 0.
  auto english = std::make_shared<Localization>("English", "en");
  english->add("k", "one", "cat");
  english->add("k", "two", "cat");
  ASSERT_EQ(english->entries.size(), 1u);
  const LocalizationEntry* entry = english->find(HashString("k"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->value, "two");
  EXPECT_EQ(entry->category, HashString("cat"));
  EXPECT_EQ(entry->uid, 0u);
}

}  // namespace
}  // namespace torvo::locale
