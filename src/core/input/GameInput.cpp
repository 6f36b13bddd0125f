/*
 * Tracks whether keys, mouse buttons, joystick controls and combinations of them are held. A
 * caller first asks matches, then hands the same event to apply, which trusts that answer and does
 * not check again. Simple bindings change their state in apply; a combination passes the event to
 * its parts and works out its own state in update. Each walk through a combination's parts is
 * guarded against the combination containing itself.
 */
#include "core/input/GameInput.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <bit>

#include <fmt/format.h>

namespace torvo {

namespace {

// Marks a combination as being walked for the duration of one pass through its parts.
class Walk {
public:
  // Remembers the flag's old value before setting it, which is how an inner walk learns that an
  // outer one is running.
  explicit Walk(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~Walk() {
    // Only the walk that set the flag clears it. If an inner one did, the outer walk would lose
    // its protection while still going through its parts.
    if (entered_) flag_ = false;
  }
  // False when the combination is already being walked further up (it contains itself).
  bool entered() const { return entered_; }

private:
  bool& flag_;
  bool entered_;
};

char pressedDigit(const GameInput& input) { return input.isPressed ? '1' : '0'; }

}  // namespace

std::string inputAddresses(const std::vector<std::shared_ptr<GameInput>>& inputs) {
  std::string text;
  for (const auto& input : inputs) text += fmt::format("{}", static_cast<const void*>(input.get()));
  return text;
}

GameInput::GameInput(uint32_t modifier)
    : modifier(modifier), modifierCount(static_cast<uint8_t>(std::popcount(modifier))) {}

KeyInput::KeyInput(int32_t key, uint32_t modifier) : GameInput(modifier), key(key) {}

bool KeyInput::matches(const SDL_Event& event) const {
  // The type is tested first because SDL_Event is a union and the key fields mean something only
  // for key events. Releases match too, otherwise the binding would stay held.
  return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == key;
}

// Anything but a key press counts as a release, so an event that did not match must not be passed
// in.
void KeyInput::apply(const SDL_Event& event) { isPressed = event.type == SDL_KEYDOWN; }

MouseInput::MouseInput(uint8_t button, uint8_t clicks, uint32_t modifier)
    : GameInput(modifier), button(button), clicks(clicks) {}

bool MouseInput::matches(const SDL_Event& event) const {
  // A binding for 2 clicks ignores the first press of a double click and takes the second.
  return (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && event.button.button == button &&
         event.button.clicks >= clicks;
}

void MouseInput::apply(const SDL_Event& event) { isPressed = event.type == SDL_MOUSEBUTTONDOWN; }

JoyButtonInput::JoyButtonInput(int32_t id, uint8_t button) : id(id), button(button) {}

bool JoyButtonInput::matches(const SDL_Event& event) const {
  return (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP) && event.jbutton.which == id &&
         event.jbutton.button == button;
}

void JoyButtonInput::apply(const SDL_Event& event) { isPressed = event.type == SDL_JOYBUTTONDOWN; }

JoyAxisInput::JoyAxisInput(int32_t id, uint8_t axis, IntRange threshold) : id(id), axis(axis), threshold(threshold) {}

bool JoyAxisInput::matches(const SDL_Event& event) const {
  // The threshold is left out on purpose of matching: motion that leaves the range must still
  // reach apply to release the binding.
  return event.type == SDL_JOYAXISMOTION && event.jaxis.which == id && event.jaxis.axis == axis;
}

void JoyAxisInput::apply(const SDL_Event& event) {
  axisValue = event.jaxis.value;
  // With a threshold of 8000 to 32767, a value of 12000 presses the binding and a later 3000
  // releases it.
  isPressed = threshold.contains(axisValue);
}

void ComboInput::reset() {
  isPressed = false;
  const Walk walk(walking_);
  if (!walk.entered()) return;
  forEachInput(inputs, [](GameInput& input) { input.reset(); });
}

bool ComboInput::matches(const SDL_Event& event) const {
  const Walk walk(walking_);
  // The inner occurrence answers false, which makes the outer answer false as well.
  if (!walk.entered()) return false;
  return allInputs(inputs, [&](const GameInput& input) { return input.matches(event); });
}

void ComboInput::apply(const SDL_Event& event) {
  const Walk walk(walking_);
  if (!walk.entered()) return;
  // Leaves the combination's own isPressed alone; it changes at the next update.
  forEachInput(inputs, [&](GameInput& input) { input.apply(event); });
}

void ComboInput::update() {
  const Walk walk(walking_);
  if (!walk.entered()) return;
  // Reads the parts' flags as they stand and does not update them, so a nested combination counts
  // with the state it last worked out.
  isPressed = allInputs(inputs, [](const GameInput& input) { return input.isPressed; });
}

// Small numbers (buttons, axes, click counts) show as the byte itself, as scripts have always
// seen them.
std::string toString(const KeyInput& input) {
  return fmt::format("KeyInput<\n    key= {}\n     modifier= {}\n     isPressed={}\n>", input.key, input.modifier,
                     pressedDigit(input));
}

std::string toString(const MouseInput& input) {
  // The button is a uint8_t, which fmt prints as a number, while the cast makes the click count go
  // out as a raw character: 2 becomes the byte 2, not the digit.
  return fmt::format("MouseInput<\n    button= {}\n     clicks= {}\n     isPressed={}\n>", input.button,
                     static_cast<char>(input.clicks), pressedDigit(input));
}

std::string toString(const JoyButtonInput& input) {
  return fmt::format("JoyButtonInput<\n    id= {}\n     button= {}\n     isPressed={}\n>", input.id,
                     static_cast<char>(input.button), pressedDigit(input));
}

std::string toString(const JoyAxisInput& input) {
  return fmt::format("JoyAxisInput<\n    id= {}\n     axis= {}\n     threshold= Range<{}, {}>\n     isPressed={}\n>",
                     input.id, static_cast<char>(input.axis), input.threshold.min, input.threshold.max,
                     pressedDigit(input));
}

std::string toString(const ComboInput& input) {
  return fmt::format("ComboInput<\n{}    isPressed={}\n>", inputAddresses(input.inputs), pressedDigit(input));
}

// Compares what the binding listens to; whether it is held and its priority list are left out.
bool operator==(const KeyInput& a, const KeyInput& b) { return a.key == b.key && a.modifier == b.modifier; }

bool operator==(const MouseInput& a, const MouseInput& b) { return a.button == b.button && a.clicks == b.clicks; }

bool operator==(const JoyButtonInput& a, const JoyButtonInput& b) { return a.id == b.id && a.button == b.button; }

bool operator==(const JoyAxisInput& a, const JoyAxisInput& b) {
  return a.id == b.id && a.axis == b.axis && a.threshold == b.threshold;
}

bool operator==(const ComboInput& a, const ComboInput& b) {
  if (a.inputs.size() != b.inputs.size()) return false;
  // Compares pointers, not keys: two separate objects for the same key are different parts. The
  // order of the parts does not matter.
  return std::all_of(a.inputs.begin(), a.inputs.end(), [&](const auto& input) {
    return std::any_of(b.inputs.begin(), b.inputs.end(), [&](const auto& other) { return other.get() == input.get(); });
  });
}

}  // namespace torvo
