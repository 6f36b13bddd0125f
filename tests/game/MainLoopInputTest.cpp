/*
 * Checks in which order the scene, the key bindings and the pause flag act on a key press. Each
 * test pushes SDL key events, calls frame() to move a hand-driven clock and run the loop once,
 * then reads what a Lua listener recorded. The Lua globals outlive the C++ objects, so TearDown
 * clears them as well.
 */
#include "base/LuaState.h"
#include "core/Scene.h"
#include "core/input/InputManager.h"
#include "game/MainLoop.h"
#include "support/LuaRun.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <optional>

namespace torvo {
namespace {

// The loop with an input registry and a scene: key events pushed to SDL's queue take the loop's
// way to the bindings, and a fixed step turns them into action events.
class MainLoopInput : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    input.emplace();
    scenes.emplace();
    // Space and E drive the same action, but the scene claims E alone, so a missing change shows
    // that the scene took the key. package.preload supplies the scene module without a file.
    lua(R"(
      isRunning = true
      isPaused = false
      changes = {}
      package.preload["test.keyscene"] = function()
        local Scene = {}
        function Scene.create()
          return { handleKeyDown = function(self, state, modifier, key) return key == Keyboard.KEY_E end }
        end
        return { scene = Scene }
      end
      jump = InputManager.create(3):create()
      jump.inputs[1] = KeyInput.new(Keyboard.KEY_SPACE, KeyModifier.MOD_NONE)
      jump.inputs[2] = KeyInput.new(Keyboard.KEY_E, KeyModifier.MOD_NONE)
      jump.onChange:listen(function(a) changes[#changes + 1] = tostring(a.isPressed); return true end)
    )");
    scenes->load("test.keyscene");
    loop.emplace([this] { return now; });
  }
  void TearDown() override {
    loop.reset();
    scenes.reset();
    input.reset();
    // With package.loaded left set, require would return this test's cached scene module to the
    // next one.
    lua("jump, changes, isRunning, isPaused = nil; package.preload['test.keyscene'] = nil; "
        "package.loaded['test.keyscene'] = nil");
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  void lua(const std::string& code) {
    const std::string result = test::runLua(luaState(), code);
    ASSERT_FALSE(result.starts_with("error: ")) << result;
  }
  // Empties the list as it reads, so each check sees only the changes since the previous one.
  std::string changes() { return test::runLua(luaState(), "local c = table.concat(changes, ' '); changes = {}; return c"); }
  void push(bool down, SDL_Keycode key) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void frame() {
    // 16 ms in nanoseconds, enough for one fixed step.
    now += 16'000'000;
    loop->frame();
  }

  uint64_t now = 1'000'000'000;
  std::optional<InputManager> input;
  std::optional<SceneManager> scenes;
  std::optional<MainLoop> loop;
};

TEST_F(MainLoopInput, PushedKeysBecomeActionsInTheFixedStep) {
  push(true, SDLK_SPACE);
  frame();
  EXPECT_EQ(changes(), "true");
  push(false, SDLK_SPACE);
  frame();
  EXPECT_EQ(changes(), "false");
}

TEST_F(MainLoopInput, WhilePausedBindingsFollowTheKeysAndActionsWait) {
  lua("isPaused = true");
  push(true, SDLK_SPACE);
  frame();
  frame();
  EXPECT_EQ(changes(), "");
  // The binding already holds the press; the action reports it only in the first unpaused frame.
  EXPECT_TRUE(input->get(3)->actions[0]->inputs[0]->isPressed);
  lua("isPaused = false");
  frame();
  EXPECT_EQ(changes(), "true");
}

TEST_F(MainLoopInput, EventsTheSceneConsumesNeverReachTheBindings) {
  push(true, SDLK_e);
  frame();
  EXPECT_EQ(changes(), "");
  // While paused the scene is not asked, so the same key reaches the bindings.
  lua("isPaused = true");
  // The bindings never saw the first press, so this key-down is new to them.
  push(true, SDLK_e);
  frame();
  lua("isPaused = false");
  frame();
  EXPECT_EQ(changes(), "true");
}

}  // namespace
}  // namespace torvo
