/*
 * Drives the scene manager with small Lua scene modules that write each call they get into the
 * global list `calls`, so that a test can compare the whole order as one string. A switch
 * deactivates the old scene, then creates and activates the new one, and entities and screens of
 * the old scene are gone afterwards. The tests also cover switches that fail halfway, errors
 * thrown by scene methods and a switch started from inside a scene's own update. The fixture must
 * create `calls` before a scene runs, because the modules append to it without a check.
 */
#include "ScriptWorld.h"

#include "support/CaptureLog.h"
#include "ui/screens/UIManager.h"

namespace torvo::test {
namespace {

// A scene module whose methods append to the global `calls`.
std::string sceneModule(const std::string& name, const std::string& extra = "") {
  // `extra` goes inside S.create after the standard methods, so a method of the same name in it
  // replaces the recording one. With no data passed, activate records 'nil' as its tag.
  return "local S = {}\nfunction S.create() calls[#calls + 1] = '" + name +
         ".create' local o = {}\n"
         "function o:activate(data) calls[#calls + 1] = '" +
         name +
         ".activate ' .. tostring(data and data.tag) end\n"
         "function o:deactivate() calls[#calls + 1] = '" +
         name + ".deactivate' end\n" + extra + " return o end\nreturn { scene = S }\n";
}

class Scenes : public ScriptWorld {
protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    lua("calls = {}");
  }
  void TearDown() override {
    // The list is dropped while the base fixture is still up, the reverse of the order in SetUp.
    lua("calls = nil");
    ScriptWorld::TearDown();
  }
  std::string calls() { return lua("return table.concat(calls, ';')"); }
};

TEST_F(Scenes, NothingHappensBeforeTheFirstLoad) {
  CaptureLog log;
  scenes->updateStart(FrameTime(16000));
  scenes->updateFixed(FrameTime(16000));
  scenes->update(FrameTime(16000));
  scenes->cleanup();
  EXPECT_EQ(lua("return SceneManager.get()"), "nil");
  EXPECT_TRUE(log.lines.empty());
}

// The old scene is deactivated and its entities are removed before the missing module is noticed.
// It stays the current scene even so, and is not activated again.
TEST_F(Scenes, LoadingAMissingModuleResetsTheWorldAndKeepsTheOldScene) {
  script("scenes/first.lua", sceneModule("first"));
  prefab("unit");
  scenes->load("scenes.first");
  lua("first = SceneManager.get()");
  const uint32_t unit = manager().create(HashString("unit"))->id;
  CaptureLog log(log::Warn);
  scenes->load("scenes.nowhere");
  EXPECT_EQ(calls(), "first.create;first.activate nil;first.deactivate");
  EXPECT_FALSE(manager().has(unit));
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the message is Lua's own text.
  EXPECT_EQ(log.lines[0].text.rfind("require(\"scenes.nowhere\") error: ", 0), 0u) << log.lines[0].text;
  // rawequal shows that it is the very same table, not a newly created scene.
  EXPECT_EQ(lua("return rawequal(SceneManager.get(), first)"), "true");
  lua("first = nil");
}

// Data passed to a load that fails in create is kept. The first load of scenes.next gets the tag
// 't' though it passes no data itself, and the second gets nil because the data has been used up.
TEST_F(Scenes, DataWaitsForTheNextSceneThatActivates) {
  script("scenes/broken.lua", "return { scene = { create = function() error('no create') end } }");
  script("scenes/next.lua", sceneModule("next"));
  CaptureLog log(log::Warn);
  lua("SceneManager.load('scenes.broken', { tag = 't' })");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text.rfind("Scene create error: ", 0), 0u) << log.lines[0].text;
  lua("SceneManager.load('scenes.next')");
  // Loading the scene that is already current is a full switch: it is deactivated and created
  // anew.
  lua("SceneManager.load('scenes.next')");
  EXPECT_EQ(calls(), "next.create;next.activate t;next.deactivate;next.create;next.activate nil");
}

TEST_F(Scenes, HooksReachTheCurrentSceneAndMissingOnesAreSilent) {
  script("scenes/quiet.lua",
         sceneModule("quiet", "function o:update(t) calls[#calls + 1] = 'update ' .. t.milliseconds end "
                              "function o:updateStart(t) calls[#calls + 1] = 'start' end"));
  CaptureLog log;
  scenes->load("scenes.quiet");
  scenes->updateStart(FrameTime(16000));
  scenes->updateFixed(FrameTime(16000));
  scenes->update(FrameTime(16000));
  scenes->cleanup();
  // FrameTime(16000) reads as 16 milliseconds in the script. The scene has no updateFixed or
  // cleanup, so those calls leave no entry.
  EXPECT_EQ(calls(), "quiet.create;quiet.activate nil;start;update 16");
  // A higher level is less severe, so this allows ordinary messages but no warnings or errors.
  for (const auto& line : log.lines) EXPECT_GT(line.level, log::Warn) << line.text;
}

// The nested load finishes the whole switch before it returns, and then the rest of a's update
// still runs. That is why a.after comes last, after b.activate.
TEST_F(Scenes, ASceneMayLoadAnotherFromItsOwnUpdate) {
  script("scenes/a.lua", sceneModule("a", "function o:update() SceneManager.load('scenes.b') calls[#calls + 1] = 'a.after' end"));
  script("scenes/b.lua", sceneModule("b"));
  scenes->load("scenes.a");
  scenes->update(FrameTime(16000));
  EXPECT_EQ(calls(), "a.create;a.activate nil;a.deactivate;b.create;b.activate nil;a.after");
  scenes->update(FrameTime(16000));  // b has no update
  // The six entries from the first update are still all there is, so the second update did not
  // reach scene a again.
  EXPECT_EQ(lua("return #calls"), "6");
}

// An error in one scene method is logged and does not stop the switch: next is still created and
// activated. There is no bad.deactivate entry because the throwing method replaced the recording
// one.
TEST_F(Scenes, ErrorsInSceneMethodsAreLoggedWithTheirContext) {
  script("scenes/bad.lua", sceneModule("bad", "function o:update() error('bad update') end "
                                              "function o:deactivate() error('bad deactivate') end"));
  script("scenes/next.lua", sceneModule("next"));
  scenes->load("scenes.bad");
  CaptureLog log(log::Warn);
  scenes->update(FrameTime(16000));
  scenes->load("scenes.next");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].text.rfind("SceneManager::update error: ", 0), 0u);
  EXPECT_EQ(log.lines[1].text.rfind("Scene deactivate error: ", 0), 0u);
  EXPECT_EQ(calls(), "bad.create;bad.activate nil;next.create;next.activate nil");
}

// The old scene's screens are still there while it deactivates and gone before the next one is made.
TEST_F(Scenes, ASceneSwitchClearsTheUi) {
  // The scripts' UIManager calls act on this object, so it must exist before the first scene
  // loads.
  UIManager ui;
  // UIManager.get raises an error for an unknown view, and pcall turns that into false. The entry
  // is therefore 'menu true' while the view exists and 'menu false' once it is gone.
  const std::string registered = "local ok = pcall(UIManager.get, 'menu') calls[#calls + 1] = 'menu ' .. tostring(ok) ";
  script("scenes/menu.lua", "local S = {}\nfunction S.create() local o = {}\n"
                            "function o:activate() UIManager.createView({}, 'menu', 'menu', {}) end\n"
                            "function o:deactivate() " + registered + "end\nreturn o end\nreturn { scene = S }\n");
  script("scenes/next.lua", "local S = {}\nfunction S.create() " + registered + "return {} end\nreturn { scene = S }\n");
  CaptureLog log;  // no ui.corestyle module here
  scenes->load("scenes.menu");
  EXPECT_EQ(ui.getViewStack().size(), 1u);
  scenes->load("scenes.next");
  EXPECT_EQ(calls(), "menu true;menu false");
  EXPECT_TRUE(ui.getViewStack().empty());
}

}  // namespace
}  // namespace torvo::test
