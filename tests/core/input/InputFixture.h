/*
 * Gives input tests hand-made SDL events and a fixture that ties an input registry to Lua. Events
 * go straight to the registry instead of through SDL's queue, and a later step lets the actions
 * react. SetUp must build the registry before the script that asks it for a context, and TearDown
 * lets go of both again.
 */
#pragma once

#include "base/LuaState.h"
#include "core/input/InputManager.h"
#include "support/LuaRun.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace torvo::test {

// Fields not set here stay zero, as the event is value-initialised; the modifiers are those
// carried by this event, not the state of the real keyboard.
inline SDL_Event keyEvent(bool down, SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  return event;
}

inline SDL_Event mouseEvent(bool down, uint8_t button, uint8_t clicks) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.button = button;
  event.button.clicks = clicks;
  return event;
}

// Only the type tells a press from a release; the state field stays zero in both.
inline SDL_Event joyButtonEvent(bool down, int32_t joystick, uint8_t button) {
  SDL_Event event{};
  event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  event.jbutton.which = joystick;
  event.jbutton.button = button;
  return event;
}

inline SDL_Event joyAxisEvent(int32_t joystick, uint8_t axis, int16_t value) {
  SDL_Event event{};
  event.type = SDL_JOYAXISMOTION;
  event.jaxis.which = joystick;
  event.jaxis.axis = axis;
  event.jaxis.value = value;
  return event;
}

// A running input registry and Lua helpers: `action(name, binding...)` makes an action in the
// context `input` whose changes are noted as name.."+" or name.."-", and `seen()` returns (and
// forgets) the notes of the steps since the last call.
class InputFixture : public testing::Test {
protected:
  // The action helper also stores each action as a global under its name, so later expressions can
  // use it directly. A key without a modifier name gets MOD_NONE.
  void SetUp() override {
    manager.emplace();
    lua(R"(
      notes = {}
      input = InputManager.create(1)
      function action(name, ...)
        local made = input:create()
        for i, binding in ipairs({...}) do made.inputs[i] = binding end
        made.onChange:listen(function(a) notes[#notes + 1] = name .. (a.isPressed and "+" or "-"); return true end)
        _G[name] = made
        return made
      end
      function key(name, modifier) return KeyInput.new(Keyboard[name], KeyModifier[modifier or "MOD_NONE"]) end
      function seen() local text = table.concat(notes, " "); notes = {}; return text end
    )");
  }
  void TearDown() override {
    // The helper globals go first and the registry next; the collection comes last so that it can
    // free what those two steps released.
    lua("notes, input, action, key, seen = nil");
    manager.reset();
    lua("collectgarbage()");
  }

  void lua(const std::string& code) {
    const std::string result = runLua(luaState(), code);
    // The assertion leaves only this helper: the test is marked as failed but its body goes on.
    ASSERT_FALSE(result.starts_with("error: ")) << result;
  }
  // An error comes back as text starting with "error: ", so it shows up as a mismatch in the
  // caller's comparison.
  std::string eval(const std::string& expression) { return runLua(luaState(), "return " + expression); }
  void send(const SDL_Event& event) { manager->handleEvent(event); }
  void step(int count = 1) {
    // Each step is a separate update of 16 ms, so step(3) is three updates and not one of 48 ms.
    for (int i = 0; i < count; ++i) manager->updateFixed(FrameTime::ms(16));
  }

  std::optional<InputManager> manager;
};

}  // namespace torvo::test
