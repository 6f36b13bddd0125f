/*
 * Runs a table of input scenarios against the registry built by InputFixture. A case first runs
 * its Lua setup, then plays its operations in order: SDL events go to the registry, fixed steps
 * make the actions take up the state those events left, and expressions are compared as text.
 * Changes are mostly observed through the notes that seen() returns and clears, so the order of
 * operations within a case matters.
 */
#include "core/input/InputFixture.h"

#include <variant>
#include <vector>

namespace torvo {
namespace {

using test::joyAxisEvent;
using test::keyEvent;
using test::mouseEvent;

// One line of a case: an event reaches the registry, fixed steps run, or a Lua expression is
// checked (its value through tostring).
struct Steps {
  // One step unless a case asks for more. Several steps without an event between them show that a
  // held action notes its change only once.
  int count = 1;
};
// The expression is evaluated after a "return ", so it must be something Lua can return. A method
// call made for its effect, such as input:reset(), gives no value and is matched with an empty
// text.
struct Expect {
  const char* expression;
  const char* value;
};
using Op = std::variant<SDL_Event, Steps, Expect>;

struct BindingCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only.
  const char* name;
  const char* setup;  // Lua, with the fixture's helpers
  // Events alone change no action. In PressHoldAndReleaseEachShowForOneStep the flags still read
  // "---" after the key goes down and turn to "PH-" only with the next step; a release and a new
  // press between two steps leave the action simply held.
  std::vector<Op> ops;
};

SDL_Event down(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) { return keyEvent(true, key, modifiers); }
SDL_Event up(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) { return keyEvent(false, key, modifiers); }
// Expects exactly these notes since the previous seen(), in the order the actions were noted. An
// empty text asserts that nothing changed.
Expect seen(const char* notes) { return {"seen()", notes}; }

// Several cases pin how modifiers are matched. A binding with MOD_LSHIFT also answers to the right
// shift, while one with MOD_SHIFT, which is both shift bits, never applies. With left control and
// left shift held, separate control and shift bindings block each other, unless a binding names
// both. A key released without its modifier does not release the modified binding: shiftA stays
// pressed until a release arrives with shift set.
const std::vector<BindingCase>& cases() {
  // In WhilePressedAndElapsedCountFixedSteps, two idle steps and the pressing one make 3 * 16 = 48
  // ms, which onChange sees before the count restarts, so whilePressed sees 0, 16 and 32 over the
  // three held steps. The release comes at 48 and does not restart the count: a press one step
  // later sees 48 + 16 = 64, and only then is elapsed 0 again.
  static const std::vector<BindingCase> all = {
      {"ShiftAWinsOverAWithEitherShift",
       R"(action("shiftA", key("KEY_A", "MOD_LSHIFT")); action("a", key("KEY_A")))",
       {down(SDLK_a, KMOD_LSHIFT), Steps{}, seen("shiftA+"), up(SDLK_a, KMOD_LSHIFT), Steps{}, seen("shiftA-"),
        down(SDLK_a, KMOD_RSHIFT), Steps{}, seen("shiftA+"), up(SDLK_a, KMOD_RSHIFT), Steps{}, seen("shiftA-"),
        down(SDLK_a), Steps{}, seen("a+"), up(SDLK_a), Steps{}, seen("a-")}},
      {"ReleasingShiftFirstLeavesShiftAHeld",
       R"(action("shiftA", key("KEY_A", "MOD_LSHIFT")); action("a", key("KEY_A")))",
       {down(SDLK_a, KMOD_LSHIFT), Steps{}, up(SDLK_a), Steps{3}, seen("shiftA+"), Expect{"shiftA.isPressed", "true"},
        down(SDLK_a, KMOD_LSHIFT), up(SDLK_a, KMOD_LSHIFT), Steps{}, seen("shiftA-")}},
      {"BothShiftsModifierNeverApplies",
       R"(action("shift", key("KEY_A", "MOD_SHIFT")); action("ralt", key("KEY_A", "MOD_RALT")))",
       {down(SDLK_a, KMOD_LSHIFT | KMOD_RSHIFT | KMOD_RALT), Steps{}, down(SDLK_a, KMOD_SHIFT), Steps{}, seen("")}},
      {"DisagreeingModifiersApplyNothing",
       R"(action("ctrlX", key("KEY_X", "MOD_LCTRL")); action("shiftX", key("KEY_X", "MOD_LSHIFT")); action("x", key("KEY_X")))",
       {down(SDLK_x, KMOD_LCTRL | KMOD_LSHIFT), Steps{}, seen(""), down(SDLK_x, KMOD_RCTRL), Steps{}, seen("ctrlX+")}},
      {"TheBindingNamingBothModifiersWins",
       R"(action("ctrlX", key("KEY_X", "MOD_LCTRL")); action("shiftX", key("KEY_X", "MOD_LSHIFT"))
          action("both", KeyInput.new(Keyboard.KEY_X, KeyModifier.MOD_LCTRL + KeyModifier.MOD_LSHIFT)))",
       {down(SDLK_x, KMOD_LCTRL | KMOD_LSHIFT), Steps{}, seen("both+")}},
      {"RightAltAndUnboundLeftAltLetPlainBindingsApply", R"(action("a", key("KEY_A")))",
       {down(SDLK_a, KMOD_RALT), Steps{}, seen("a+"), up(SDLK_a, KMOD_LALT | KMOD_NUM | KMOD_CAPS), Steps{},
        seen("a-")}},
      {"ABindingInTwoActionsReachesBoth", R"(local k = key("KEY_Q"); action("one", k); action("two", k))",
       {down(SDLK_q), Steps{}, seen("one+ two+")}},
      {"MouseClicksCountAtLeast",
       R"(action("double", MouseInput.new(1, 2, 0)); action("any", MouseInput.new(1, 0, 0)))",
       {mouseEvent(true, 1, 1), Steps{}, seen("any+"), mouseEvent(false, 1, 1), Steps{}, seen("any-"),
        mouseEvent(true, 1, 3), Steps{}, seen("double+ any+"), mouseEvent(true, 3, 2), mouseEvent(false, 1, 2),
        Steps{}, seen("double- any-")}},
      {"AxisThresholdUpward", R"(action("right", JoyAxisInput.new(0, 1, IntRange.new(8000, 32767))))",
       {joyAxisEvent(0, 1, 8000), Steps{}, seen("right+"), joyAxisEvent(0, 1, 32767), Steps{}, seen(""),
        joyAxisEvent(0, 1, 7999), Steps{}, seen("right-"), joyAxisEvent(1, 1, 9000), joyAxisEvent(0, 2, 9000),
        Steps{}, seen("")}},
      {"AxisThresholdDownward", R"(action("left", JoyAxisInput.new(0, 0, IntRange.new(-32768, -8000))))",
       {joyAxisEvent(0, 0, -32768), Steps{}, seen("left+"), joyAxisEvent(0, 0, -7999), Steps{}, seen("left-"),
        joyAxisEvent(0, 0, 8000), Steps{}, seen("")}},
      {"InvertedThresholdNeverPresses", R"(action("never", JoyAxisInput.new(0, 0, IntRange.new(10, -10))))",
       {joyAxisEvent(0, 0, 0), Steps{}, seen(""), Expect{"never.inputs[1].axisValue", "nil"}}},
      {"JoyButtonsOfOneStick",
       R"(action("fire", JoyButtonInput.new(2, 0)))",
       {test::joyButtonEvent(true, 1, 0), Steps{}, seen(""), test::joyButtonEvent(true, 2, 0), Steps{}, seen("fire+")}},
      {"EmptyComboIsPressedAfterEveryStep", R"(action("combo", ComboInput.new()))",
       {Steps{}, seen("combo+"), down(SDLK_z), Steps{2}, seen(""), Expect{"combo.isPressed", "true"}}},
      {"ComboOfPartsThatNeverShareAnEvent",
       R"(local c = ComboInput.new(); c.inputs[1] = key("KEY_A"); c.inputs[2] = key("KEY_B"); action("ab", c))",
       {down(SDLK_a), down(SDLK_b), Steps{}, seen("")}},
      {"ComboAppliesItsPartsAndIgnoresTheirModifiers",
       R"(local c = ComboInput.new(); c.inputs[1] = key("KEY_A", "MOD_LCTRL"); c.inputs[2] = key("KEY_A"); action("c", c))",
       {down(SDLK_a), Steps{}, seen("c+"), up(SDLK_a, KMOD_LSHIFT), Steps{}, seen("c-")}},
      {"PriorityInputHoldsTheActionBack",
       R"(local shift = key("KEY_LSHIFT"); local a = key("KEY_A"); a.priorityInputs[1] = shift
          action("a", a); action("shift", shift))",
       {down(SDLK_LSHIFT), down(SDLK_a), Steps{}, seen("shift+"), up(SDLK_LSHIFT), Steps{}, seen("a+ shift-")}},
      {"PressHoldAndReleaseEachShowForOneStep",
       R"(action("a", key("KEY_A"))
          function flags() return (a.justPressed and "P" or "-") .. (a.isPressed and "H" or "-") .. (a.justReleased and "R" or "-") end)",
       {down(SDLK_a), Expect{"flags()", "---"}, Steps{}, Expect{"flags()", "PH-"}, Steps{}, Expect{"flags()", "-H-"},
        up(SDLK_a), down(SDLK_a), Steps{}, Expect{"flags()", "-H-"}, up(SDLK_a), Steps{}, Expect{"flags()", "--R"},
        Steps{}, Expect{"flags()", "---"}, seen("a+ a-")}},
      {"RequireReleaseOnAHeldAction", R"(action("a", key("KEY_A")))",
       {down(SDLK_a), Steps{}, seen("a+"), Expect{"a:requireRelease()", ""}, Steps{3}, seen(""),
        Expect{"a.isPressed", "true"}, up(SDLK_a), Steps{}, seen("a-"),
        Expect{"tostring(a.requiresRelease) .. tostring(a.justReleased)", "falsetrue"}}},
      {"RequireReleaseWhileTheBindingIsAlreadyHeld", R"(action("a", key("KEY_A")); a:requireRelease())",
       {down(SDLK_a), Steps{2}, seen(""),
        Expect{"tostring(a.justPressed) .. tostring(a.isPressed) .. tostring(a.requiresRelease)", "truefalsetrue"},
        up(SDLK_a), Steps{}, seen(""), Expect{"a.requiresRelease", "false"}, down(SDLK_a), Steps{}, seen("a+")}},
      {"RequireReleaseIsClearedByAStepWithNothingHeld", R"(action("a", key("KEY_A")); a:requireRelease())",
       {Steps{}, Expect{"a.requiresRelease", "false"}, down(SDLK_a), Steps{}, seen("a+")}},
      {"WhilePressedAndElapsedCountFixedSteps",
       R"(action("a", key("KEY_A")); held = {}
          a.whilePressed:listen(function(x) held[#held + 1] = x.elapsed; return true end)
          a.onChange:listen(function(x) pressElapsed = x.elapsed; return true end))",
       {Steps{2}, down(SDLK_a), Steps{3}, Expect{"table.concat(held, ' ')", "0 16 32"},
        Expect{"pressElapsed", "48"}, up(SDLK_a), Steps{}, Expect{"#held", "3"}, Expect{"pressElapsed", "48"},
        down(SDLK_a), Steps{}, Expect{"pressElapsed", "64"}, Expect{"a.elapsed", "0"}}},
      {"DisabledActionIsNeitherFedNorStepped", R"(action("a", key("KEY_A")); a.isDisabled = true)",
       {down(SDLK_a), Steps{}, seen(""), Expect{"a.inputs[1].isPressed", "nil"}, Expect{"a.elapsed", "0"}}},
      {"DisablingAContextReleasesItsActionsOnce",
       R"(local c = ComboInput.new(); c.inputs[1] = key("KEY_A"); action("a", key("KEY_A")); action("c", c))",
       {down(SDLK_a), Steps{}, seen("a+ c+"), Expect{"input:disable()", ""}, Steps{}, seen("a-"),
        Expect{"c.isPressed", "true"}, up(SDLK_a), Steps{}, seen(""), Expect{"input:isEnabled()", "false"},
        Expect{"input:enable()", ""}, down(SDLK_a), Steps{}, seen("a+")}},
      {"ResetReleasesBindingsAndCombinationParts",
       R"(local c = ComboInput.new(); c.inputs[1] = key("KEY_A"); action("c", c))",
       {down(SDLK_a), Steps{}, seen("c+"), Expect{"input:reset()", ""}, Steps{}, seen("c-")}},
      {"ARecreatedContextReplacesTheOld", R"(action("a", key("KEY_A")); InputManager.create(1))",
       {down(SDLK_a), Steps{}, seen(""), Expect{"InputManager.get(1) == input", "false"}}},
      {"ListenersMayDestroyActionsAndContextsWhileStepping",
       R"(action("a", key("KEY_A")); action("b", key("KEY_A"))
          a.onChange:listen(function() input:destroy(b); InputManager.destroy(1); InputManager.create(2); return true end))",
       {down(SDLK_a), Steps{}, seen("a+"), Expect{"InputManager.get(1)", "nil"},
        up(SDLK_a), Steps{}, seen(""), Expect{"InputManager.get(2) ~= nil", "true"}}},
  };
  // The list is built on the first call and lives until the program ends. Some cases rest on
  // limits worth knowing: a mouse binding's click count is a minimum, with 0 accepting any press;
  // a combination applies only if one event suits all its parts; and disabling a context releases
  // its plain key action but leaves a combination pressed.
  return all;
}

// Joins the Lua helpers with the table's parameter. Each case is a test of its own, so SetUp gives
// it a fresh registry, context 1 and empty notes.
class BindingCases : public test::InputFixture, public testing::WithParamInterface<BindingCase> {};

TEST_P(BindingCases, Run) {
  const BindingCase& c = GetParam();
  // Must come before the operations, which use the actions and functions that the setup defines as
  // Lua globals.
  lua(c.setup);
  for (size_t i = 0; i < c.ops.size(); ++i) {
    const Op& op = c.ops[i];
    // An operation holds exactly one of the three alternatives, so only one of these checks
    // succeeds per round.
    if (const auto* event = std::get_if<SDL_Event>(&op)) send(*event);
    if (const auto* steps = std::get_if<Steps>(&op)) step(steps->count);
    if (const auto* expect = std::get_if<Expect>(&op)) {
      // The number counts from 0 through all operations, events and steps included, so it is the
      // index in the case's list and not a count of expectations. The check does not stop the
      // case, so later mismatches are reported too; notes missed by one seen() cannot turn up in
      // the next.
      EXPECT_EQ(eval(expect->expression), expect->value) << "line " << i << ": " << expect->expression;
    }
  }
}

// The lambda names tests after their case instead of an index, so a single scenario can be picked
// with a filter and keeps its name when cases are inserted before it.
INSTANTIATE_TEST_SUITE_P(Input, BindingCases, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvo
