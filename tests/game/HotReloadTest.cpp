/*
 * Checks how a changed script is reloaded in a Lua state: the modules that required it run again,
 * and then it is loaded itself if that has not already happened. Scripts append to the global
 * table ran, so its joined text shows what executed and in which order. Most tests call
 * reloadChangedFile directly through the fixture, while the last one lets the directory watcher
 * deliver the change. The Lua state is shared between tests, so the fixture resets its globals and
 * each test uses its own module prefix.
 */
#include "game/HotReload.h"

#include "base/LuaState.h"
#include "file/DirectoryWatcher.h"
#include "file/FileChanges.h"
#include "file/VirtualFileSystem.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace torvo::hotreload {
namespace {

std::string luaText(const char* expression) {
  return luaState().run(std::string("return ") + expression).get<std::string>();
}

// The cases show the mapping: the leading @, an optional ./, data/, scripts/ and the extension go,
// and either kind of slash becomes a dot. A source that does not start with @ names no file and
// gives an empty module.
TEST(HotReload, ModuleOfSource) {
  for (auto [source, module] : {std::pair{"@data/scripts/ui/main.lua", "ui.main"},
                                std::pair{"@./data/scripts/ui/main.lua", "ui.main"},
                                std::pair{"@.\\data\\scripts\\a.lua", "a"},
                                std::pair{"@scripts/x/y.lua", "x.y"},
                                std::pair{"=chunk", ""}}) {
    EXPECT_EQ(moduleOfSource(source), module) << source;
  }
}

// Scripts in a data folder of a temporary working folder, mounted like the game mounts them; the
// modules write what ran into the global `ran`. Module names are unique per test: the thread's
// state keeps what it loaded.
class Reload : public testing::Test {
protected:
  void SetUp() override {
    file::virtualFileSystem = std::make_shared<file::VirtualFileSystem>();
    ASSERT_EQ(file::virtualFileSystem->mount("", "data/", 0, 0), 0);
    luaState().run("ran = {}");
  }
  void TearDown() override {
    // Puts back the plain require, since the state outlives the test and a later test without
    // installRequire would otherwise still record dependents.
    luaState().run("ran = nil; require = _require");
    file::virtualFileSystem.reset();
  }
  // Turns a module name into its file, so r1.menu becomes data/scripts/r1/menu.lua. The write
  // bypasses the virtual file system, which is therefore told that its view is out of date.
  void script(const std::string& module, const std::string& code) {
    std::string path = module;
    std::replace(path.begin(), path.end(), '.', '/');
    dir.write("data/scripts/" + path + ".lua", code);
    file::virtualFileSystem->markDirty("");
  }
  std::string ran() { return luaText("table.concat(ran, ' ')"); }
  void reload(const std::string& path) { reloadChangedFile(&luaState(), path); }

  test::TempDir dir;
  test::ScopedWorkingDirectory cwd{dir.path()};
};

TEST_F(Reload, ChangedModuleRerunsItsDependentsFirst) {
  installRequire(luaState());
  script("r1.menu", "table.insert(ran, 'menu'); return {}");
  script("r1.main", "require('r1.menu'); table.insert(ran, 'main')");
  luaState().run("require('r1.main')");
  EXPECT_EQ(ran(), "menu main");
  EXPECT_EQ(dependentsOf("r1.menu"), std::vector<std::string>{"r1.main"});

  test::CaptureLog log;
  reload("scripts/r1/menu.lua");
  EXPECT_TRUE(log.contains("Reloading script scripts/r1/menu.lua"));
  EXPECT_EQ(ran(), "menu main menu main");  // main ran again and required the new menu
  // Rerunning main records its require again, yet the list still has one entry, so reloading does
  // not pile up dependents.
  EXPECT_EQ(dependentsOf("r1.menu"), std::vector<std::string>{"r1.main"});
}

TEST_F(Reload, ACallerThatRequiredTwiceIsReloadedTwice) {
  installRequire(luaState());
  script("r2.lib", "return {}");
  script("r2.user", "require('r2.lib'); require('r2.lib'); table.insert(ran, 'user')");
  luaState().run("require('r2.user')");
  reload("scripts/r2/lib.lua");
  // Each require call records the caller once, so the two calls give two reruns on top of the
  // first load: 1 + 2 = 3.
  EXPECT_EQ(ran(), "user user user");
}

// Plain require keeps no record of callers, so user is not known as a dependent and only lib is
// added on reload.
TEST_F(Reload, WithoutTheRecordingRequireOnlyTheModuleRunsAgain) {
  script("r3.lib", "table.insert(ran, 'lib'); return {}");
  script("r3.user", "require('r3.lib'); table.insert(ran, 'user')");
  luaState().run("require('r3.user')");
  reload("scripts/r3/lib.lua");
  EXPECT_EQ(ran(), "lib user lib");
}

TEST_F(Reload, IgnoredChanges) {
  script("r4.lib", "table.insert(ran, 'lib'); return {}");
  dir.write("data/scripts/lualib_bundle.lua", "table.insert(ran, 'bundle')");
  dir.write("data/scripts/r4/upper.LUA", "table.insert(ran, 'upper')");
  file::virtualFileSystem->markDirty("");
  reload("scripts/lualib_bundle.lua");
  reload("scripts/r4/upper.LUA");
  reload("scripts/r4/deleted.lua");
  EXPECT_EQ(ran(), "");
  // A null state is refused with -1 before anything runs.
  EXPECT_EQ(reloadChangedFile(nullptr, "scripts/r4/lib.lua"), -1);
}

TEST_F(Reload, BrokenModuleIsLoggedAndTheReloadGoesOn) {
  installRequire(luaState());
  script("r5.lib", "return {}");
  script("r5.a", "require('r5.lib'); table.insert(ran, 'a')");
  script("r5.b", "require('r5.lib'); table.insert(ran, 'b')");
  luaState().run("require('r5.a'); require('r5.b')");
  // A dependent that now fails is reported; the next dependent and the module still load.
  script("r5.a", "require('r5.lib'); error('a is broken now')");
  // Capturing from Warn upwards leaves out the message announcing the reload, so the single
  // expected line is the failure of r5.a.
  test::CaptureLog log(log::Warn);
  reload("scripts/r5/lib.lua");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].text.starts_with("require(\"r5.a\") error: ")) << log.lines[0].text;
  // The first load gives "a b". On reload r5.a raises its error before inserting anything, and
  // r5.b then adds the last b.
  EXPECT_EQ(ran(), "a b b");
}

TEST_F(Reload, SavingAScriptInAWatchedFolderReloadsIt) {
  watcher::start();
  // Replaces the unwatched file system from SetUp with one mounted in watch mode, after the
  // watcher has started.
  file::virtualFileSystem = std::make_shared<file::VirtualFileSystem>();
  ASSERT_EQ(file::virtualFileSystem->mount("", "data/", 1, 0), 0);  // watched
  script("r6.menu", "table.insert(ran, 'menu v1'); return {}");
  // Scanning registers the folder with the watcher, so it has to come before the second write or
  // that change would go unnoticed.
  ASSERT_EQ(file::virtualFileSystem->list("", nullptr, nullptr), 0);
  luaState().run("require('r6.menu')");
  file::addChangeListener(reloadChangedFile, &luaState());
  script("r6.menu", "table.insert(ran, 'menu v2'); return {}");
  // Stops as soon as ran differs from its first value, or after 300 polls, about 1.5 seconds of
  // sleeping.
  for (int poll = 0; poll < 300 && ran() == "menu v1"; ++poll) {
    file::processChanges();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ran(), "menu v1 menu v2");
  watcher::stop();
}

}  // namespace
}  // namespace torvo::hotreload
