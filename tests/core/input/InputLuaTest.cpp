/*
 * Checks what scripts see of the input system: enum values, binding constructors, texts and
 * comparisons, and the functions of contexts and the registry. Tests build objects in Lua through
 * the fixture's helpers, send events and steps from C++, and compare results as text. Where an
 * error is the expected outcome, the script goes through runLua directly, because the fixture's
 * lua() would fail the test. Odd input, bindings that contain themselves and failing listeners are
 * covered as well.
 */
#include "core/input/InputFixture.h"
#include "support/CaptureLog.h"

#include <fmt/format.h>

namespace torvo {
namespace {

using test::keyEvent;

class InputLua : public test::InputFixture {};

TEST_F(InputLua, EnumValuesAreSdlsOwn) {
  // Wide enough for both SDL's unsigned masks and its negative values, such as BUTTON_INVALID.
  struct Spot {
    const char* name;
    int64_t value;
  };
  const Spot spots[] = {
      {"Keyboard.KEY_UNKNOWN", SDLK_UNKNOWN},
      {"Keyboard.KEY_RETURN", SDLK_RETURN},
      {"Keyboard.KEY_ESCAPE", SDLK_ESCAPE},
      {"Keyboard.KEY_SPACE", SDLK_SPACE},
      {"Keyboard.KEY_0", SDLK_0},
      {"Keyboard.KEY_A", SDLK_a},
      {"Keyboard.KEY_Z", SDLK_z},
      {"Keyboard.KEY_DELETE", SDLK_DELETE},
      {"Keyboard.KEY_CAPSLOCK", SDLK_CAPSLOCK},
      {"Keyboard.KEY_F1", SDLK_F1},
      {"Keyboard.KEY_KP_ENTER", SDLK_KP_ENTER},
      {"Keyboard.KEY_LCTRL", SDLK_LCTRL},
      {"Keyboard.KEY_MODE", SDLK_MODE},
      {"Keyboard.KEY_AUDIOFASTFORWARD", SDLK_AUDIOFASTFORWARD},
      {"KeyModifier.MOD_NONE", KMOD_NONE},
      {"KeyModifier.MOD_RSHIFT", KMOD_RSHIFT},
      {"KeyModifier.MOD_RALT", KMOD_RALT},
      {"KeyModifier.MOD_RESERVED", KMOD_RESERVED},
      {"KeyModifier.MOD_CTRL", KMOD_CTRL},
      {"KeyModifier.MOD_SHIFT", KMOD_SHIFT},
      {"KeyModifier.MOD_GUI", KMOD_GUI},
      {"KeyModifier.MOD_PRIMARY", KMOD_LSHIFT + KMOD_LCTRL + KMOD_LALT},
      {"Controller.BUTTON_INVALID", SDL_CONTROLLER_BUTTON_INVALID},
      {"Controller.BUTTON_A", SDL_CONTROLLER_BUTTON_A},
      {"Controller.BUTTON_DPAD_RIGHT", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
      {"Controller.BUTTON_MAX", SDL_CONTROLLER_BUTTON_MAX},
      {"JoyStickType.TYPE_GAMECONTROLLER", SDL_JOYSTICK_TYPE_GAMECONTROLLER},
      {"JoyStickType.TYPE_THROTTLE", SDL_JOYSTICK_TYPE_THROTTLE},
      {"JoyStickPower.POWER_UNKNOWN", SDL_JOYSTICK_POWER_UNKNOWN},
      {"JoyStickPower.POWER_WIRED", SDL_JOYSTICK_POWER_WIRED},
      {"JoyStickPower.POWER_MAX", SDL_JOYSTICK_POWER_MAX},
      {"InputState.RELEASED", SDL_RELEASED},
      {"InputState.PRESSED", SDL_PRESSED},
  };
  // Both sides are compared as decimal text, so a value that Lua printed as a float would fail
  // too.
  for (const Spot& spot : spots) EXPECT_EQ(eval(spot.name), std::to_string(spot.value)) << spot.name;
  // The values scripts rely on, whatever SDL says.
  EXPECT_EQ(eval("Keyboard.KEY_A"), "97");
  // Left shift 1, left control 64 and left alt 256 add up to 321.
  EXPECT_EQ(eval("KeyModifier.MOD_PRIMARY"), "321");
  EXPECT_EQ(eval("Controller.BUTTON_MAX"), "21");
}

TEST_F(InputLua, EnumTablesHaveTheirEntriesAndAreReadOnly) {
  // The script counts through the metatable's __index, because the read-only table keeps its
  // entries there and not in itself.
  lua(R"(
    function countEntries(enum)
      local n = 0
      for _ in pairs(getmetatable(enum).__index) do n = n + 1 end
      return n
    end
  )");
  EXPECT_EQ(eval("countEntries(Keyboard)"), "240");
  EXPECT_EQ(eval("countEntries(KeyModifier)"), "18");
  // This counts names, not codes: BUTTON_MAX is 21 although the table has only 17 entries, with
  // BUTTON_INVALID and BUTTON_MAX among them.
  EXPECT_EQ(eval("countEntries(Controller)"), "17");
  // The writes cover both changing an existing name and adding a new one.
  for (const char* write : {"Keyboard.KEY_A = 1", "KeyModifier.MOD_NEW = 2", "InputState.PRESSED = 0"}) {
    const std::string result = test::runLua(luaState(), write);
    EXPECT_NE(result.find("sol: cannot modify the elements of an enumeration table"), std::string::npos) << result;
  }
  // The refused write must also have left the old value in place.
  EXPECT_EQ(eval("Keyboard.KEY_A"), "97");
}

TEST_F(InputLua, ABindingNamingAnUnknownKeyIsAnError) {
  // An unknown key reads as nil: the constructor refuses it as its first argument.
  const std::string result = test::runLua(luaState(), "local input = KeyInput.new(Keyboard.KEY_NO_SUCH_KEY, 0)");
  // The whole start of the message is checked, so the script author is pointed to the right line
  // and argument.
  EXPECT_TRUE(result.starts_with("error: chunk:1: bad argument #1 to 'new' (number expected, got nil)")) << result;
}

TEST_F(InputLua, UnknownCodesAndValuesAreIgnored) {
  // The pad binding takes the highest axis number and the full 16-bit range, so only a wrong
  // joystick or axis can keep it from pressing.
  lua(R"(action("a", key("KEY_A")); action("pad", JoyAxisInput.new(0, 255, IntRange.new(-32768, 32767))))");
  SDL_Event odd{};
  // Three types that fit no input event, then a real key press with an unknown key code and all
  // modifier bits set.
  for (uint32_t type : {0u, 0x7fffu, 0xffffffffu, uint32_t{SDL_KEYDOWN}}) {
    odd.type = type;
    odd.key.keysym.sym = static_cast<SDL_Keycode>(0x7fffffff);
    odd.key.keysym.mod = 0xffff;
    send(odd);
  }
  // Axis and value suit the pad binding, but joystick -1 is not its joystick 0, so nothing may be
  // noted.
  send(test::joyAxisEvent(-1, 255, -32768));
  step();
  EXPECT_EQ(eval("seen()"), "");
  // The same event from joystick 0 presses it, which shows that the lower end of the range is
  // included and that the odd events did no lasting harm.
  send(test::joyAxisEvent(0, 255, -32768));
  step();
  EXPECT_EQ(eval("seen()"), "pad+");
}

TEST_F(InputLua, BindingTextsAndComparisons) {
  EXPECT_EQ(eval("tostring(KeyInput.new(Keyboard.KEY_A, KeyModifier.MOD_LSHIFT))"),
            "KeyInput<\n    key= 97\n     modifier= 1\n     isPressed=0\n>");
  // Click counts, joystick buttons and axes are printed as characters, so 65, 66 and 67 appear as
  // A, B and C, while the mouse button and the joystick id are printed as numbers.
  EXPECT_EQ(eval("tostring(MouseInput.new(1, 65, 0))"), "MouseInput<\n    button= 1\n     clicks= A\n     isPressed=0\n>");
  EXPECT_EQ(eval("tostring(JoyButtonInput.new(-3, 66))"),
            "JoyButtonInput<\n    id= -3\n     button= B\n     isPressed=0\n>");
  EXPECT_EQ(eval("tostring(JoyAxisInput.new(2, 67, IntRange.new(8000, 32767)))"),
            "JoyAxisInput<\n    id= 2\n     axis= C\n     threshold= Range<8000, 32767>\n     isPressed=0\n>");

  // One binding object is put in both the combination and the action, so both texts must show the
  // same address.
  lua(R"(shared = key("KEY_A"); combo = ComboInput.new(); combo.inputs[1] = shared; a = action("a", shared))");
  // Takes the address from the C++ side: the action made just above is the first in context 1, and
  // the shared key is its first input.
  const std::string address = eval("tostring(shared)") == "" ? "" : fmt::format("{}", static_cast<const void*>(
      manager->get(1)->actions[0]->inputs[0].get()));
  // The address is followed directly by the indented isPressed, with no line break between them.
  EXPECT_EQ(eval("tostring(combo)"), "ComboInput<\n" + address + "    isPressed=0\n>");
  EXPECT_EQ(eval("tostring(a)"), "InputAction<\n" + address + "    isPressed=0\n>");

  struct Comparison {
    const char* expression;
    const char* result;
  };
  // Plain bindings compare by their settings, though the last MouseInput argument does not count:
  // 1 and 64 are equal there. Combinations compare their parts by identity, so a second key with
  // the same settings makes them differ. Two new actions differ even while both are empty.
  const Comparison comparisons[] = {
      {"KeyInput.new(97, 1) == KeyInput.new(97, 1)", "true"},
      {"KeyInput.new(97, 1) == KeyInput.new(97, 2)", "false"},
      {"MouseInput.new(1, 2, 1) == MouseInput.new(1, 2, 64)", "true"},
      {"MouseInput.new(1, 2, 0) == MouseInput.new(1, 1, 0)", "false"},
      {"JoyButtonInput.new(1, 2) == JoyButtonInput.new(1, 2)", "true"},
      {"JoyAxisInput.new(1, 2, IntRange.new(1, 5)) == JoyAxisInput.new(1, 2, IntRange.new(1, 6))", "false"},
      {"KeyInput.new(1, 0) == MouseInput.new(1, 0, 0)", "false"},
      {"(function() local c = ComboInput.new(); c.inputs[1] = shared; return c == combo end)()", "true"},
      {"(function() local c = ComboInput.new(); c.inputs[1] = key('KEY_A'); return c == combo end)()", "false"},
      {"a == a", "true"},
      {"input:create() == input:create()", "false"},
  };
  for (const Comparison& c : comparisons) EXPECT_EQ(eval(c.expression), c.result) << c.expression;
}

TEST_F(InputLua, RegistryAndContextFunctions) {
  EXPECT_EQ(eval("InputManager.get(7)"), "nil");
  // The second create(5) replaces the first context, but the script still holds the old one and
  // can add actions to it.
  lua(R"(
    first = InputManager.create(5)
    second = InputManager.create(5)
    a = first:create(); a.inputs[1] = key("KEY_A")
    b = second:create(); b.inputs[1] = key("KEY_A")
  )");
  EXPECT_EQ(eval("InputManager.get(5) == second"), "true");
  send(keyEvent(true, SDLK_a));
  step();
  // The key reaches only the context that is registered: a, made in the replaced one, stays
  // released.
  EXPECT_EQ(eval("tostring(a.isPressed) .. ' ' .. tostring(b.isPressed)"), "false true");

  // destroy removes only that very action; an action of another context is left alone.
  lua("second:destroy(a); second:destroy(b); second:destroy(b)");
  // Destroying a through the wrong context and b twice raised no error, and only b was in this
  // list.
  EXPECT_EQ(manager->get(5)->actions.size(), 0u);
  lua("InputManager.destroy(5)");
  EXPECT_EQ(eval("InputManager.get(5)"), "nil");
  lua("InputManager.create(8); InputManager.clear()");
  EXPECT_EQ(eval("InputManager.get(8)"), "nil");

  // clear empties the bindings and the state, and keeps the listeners.
  lua(R"(c = action("c", key("KEY_C")); c.elapsed = 5; c.isDisabled = true; c:clear())");
  // The four values are joined without separators: no inputs, not disabled, elapsed 0, and a
  // listener list that is not empty, because the action helper had added one.
  EXPECT_EQ(eval("#c.inputs .. tostring(c.isDisabled) .. c.elapsed .. tostring(c.onChange:empty())"), "0false0false");

  // Only the type is checked, as the value depends on the keyboard's state at that moment.
  EXPECT_EQ(eval("type(InputManager.getModifier())"), "number");
  // SDL's pointer, wherever an earlier warp of the process left it.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(eval("InputManager.getMousePosition().x .. ' ' .. InputManager.getMousePosition().y"), fmt::format("{} {}", x, y));
  // Only checks that the call raises no error; where the pointer ends up is not tested here.
  lua("InputManager.warpMouse(PixelVector.new(3, 4))");
}

TEST_F(InputLua, HostileBindingListsDoNotCrash) {
  // The combination is both a part of itself and its own priority input, so walking its bindings
  // without a guard would never end. The other two actions have entries removed by writing nil.
  lua(R"(
    selfish = ComboInput.new(); selfish.inputs[1] = selfish; selfish.inputs[2] = key("KEY_L")
    selfish.priorityInputs[1] = selfish
    action("loop", selfish)
    holes = action("holes", key("KEY_H"))
    nothing = action("nothing", key("KEY_H")); nothing.inputs[1] = nil
    nothing.inputs[2] = key("KEY_N"); nothing.inputs[2].priorityInputs[1] = nil
  )");
  // The list has one entry, so index 3 would leave a gap and is refused.
  const std::string hole = test::runLua(luaState(), "holes.inputs[3] = key('KEY_H')");
  EXPECT_TRUE(hole.starts_with("error: ")) << hole;
  send(keyEvent(true, SDLK_l));
  send(keyEvent(true, SDLK_h));
  step();
  // Both calls also reach the combination that contains itself and must come back from it.
  lua("input:reset(); loop:requireRelease()");
  // This step notes the release of holes. Nothing is held in it, so it also ends loop's wait for a
  // release, without which the press below would not be noted.
  step();
  // The L key did not press loop while it was its own priority input, and nothing stayed silent
  // because its binding to H had been removed.
  EXPECT_EQ(eval("seen()"), "holes+ holes-");
  // A combination that holds itself is a cycle of owners: only the script can break it.
  lua("selfish.inputs[1] = nil; selfish.priorityInputs[1] = nil");
  send(keyEvent(true, SDLK_l));
  step();
  // With the self-references gone, the L key is the only part left and presses the action.
  EXPECT_EQ(eval("seen()"), "loop+");
}

TEST_F(InputLua, AFailingListenerIsLoggedAndDropped) {
  // Has to exist before the first step, since that is when the listener fails.
  test::CaptureLog log;
  lua(R"(a = action("a", key("KEY_A")); a.onChange:listen(function() error("listener broke") end))");
  send(keyEvent(true, SDLK_a));
  step();
  send(keyEvent(false, SDLK_a));
  step();
  EXPECT_EQ(eval("seen()"), "a+ a-");
  // The action changes twice, at press and release, yet there is one line: the listener was
  // dropped after its first failure, while the fixture's own listener noted both changes. This is
  // an assertion because the next check reads the first line.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].text.starts_with("Callback error: ")) << log.lines[0].text;
  EXPECT_TRUE(log.mentions("listener broke"));
}

}  // namespace
}  // namespace torvo
