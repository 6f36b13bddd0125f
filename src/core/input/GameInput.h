#pragma once

// Bindings: the keys, mouse buttons, joystick buttons and axes, and their combinations, that an
// input action listens to. A binding only remembers whether it is held; the action turns that
// into presses and releases once per fixed step (InputAction).
//
// Bindings are shared: one object may sit in several actions, in a combination and in the
// priority lists of other bindings. Only the bindings listed directly in an action see events;
// the parts of a combination change through the combination.

#include "base/math/Range.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace torvo {

class GameInput {
public:
  virtual ~GameInput() = default;

  virtual void reset() { isPressed = false; }
  // Whether the event concerns this binding (whatever modifiers are held).
  virtual bool matches(const SDL_Event& event) const = 0;
  // Takes the pressed state from a matching event.
  virtual void apply(const SDL_Event& event) = 0;
  // Once per fixed step, before the binding is read.
  virtual void update() {}

  bool isPressed = false;
  // While any of these is pressed, this binding does not count for its action.
  std::vector<std::shared_ptr<GameInput>> priorityInputs;
  // KeyModifier bits that must be held, and how many there are.
  uint32_t modifier = 0;
  uint8_t modifierCount = 0;

protected:
  explicit GameInput(uint32_t modifier = 0);
};

class KeyInput final : public GameInput {
public:
  KeyInput(int32_t key, uint32_t modifier);
  bool matches(const SDL_Event& event) const override;
  void apply(const SDL_Event& event) override;

  int32_t key;
};

class MouseInput final : public GameInput {
public:
  // The binding matches presses of at least `clicks` clicks (0 and 1 match every press).
  MouseInput(uint8_t button, uint8_t clicks, uint32_t modifier);
  bool matches(const SDL_Event& event) const override;
  void apply(const SDL_Event& event) override;

  uint8_t button;
  uint8_t clicks;
};

class JoyButtonInput final : public GameInput {
public:
  JoyButtonInput(int32_t id, uint8_t button);
  bool matches(const SDL_Event& event) const override;
  void apply(const SDL_Event& event) override;

  int32_t id;
  uint8_t button;
};

// Pressed while the axis value lies within the threshold, both ends included.
class JoyAxisInput final : public GameInput {
public:
  JoyAxisInput(int32_t id, uint8_t axis, IntRange threshold);
  bool matches(const SDL_Event& event) const override;
  void apply(const SDL_Event& event) override;

  int32_t id;
  uint8_t axis;
  int16_t axisValue = 0;
  IntRange threshold;
};

// Pressed while every part is pressed; it matches an event only when every part does. An empty
// combination matches everything and is always pressed.
class ComboInput final : public GameInput {
public:
  ComboInput() = default;
  void reset() override;
  bool matches(const SDL_Event& event) const override;
  void apply(const SDL_Event& event) override;
  void update() override;

  std::vector<std::shared_ptr<GameInput>> inputs;

private:
  // A script may put a combination inside itself; the walk through its parts then stops at the
  // inner occurrence instead of recursing without end.
  mutable bool walking_ = false;
};

// Binding lists are script containers, and a script may store nil in one: every walk over a list
// passes over such holes as if they were not there.
using InputList = std::vector<std::shared_ptr<GameInput>>;

template <class F>
void forEachInput(const InputList& inputs, F&& visit) {
  for (const auto& input : inputs) {
    if (input) visit(*input);
  }
}

template <class F>
bool allInputs(const InputList& inputs, F&& test) {
  for (const auto& input : inputs) {
    if (input && !test(*input)) return false;
  }
  return true;
}

// The identities of bindings, back to back, as the texts of combinations and actions show them.
std::string inputAddresses(const std::vector<std::shared_ptr<GameInput>>& inputs);

// Script text of the binding kinds: the fields, then "isPressed=" 1 or 0.
std::string toString(const KeyInput& input);
std::string toString(const MouseInput& input);
std::string toString(const JoyButtonInput& input);
std::string toString(const JoyAxisInput& input);
std::string toString(const ComboInput& input);

bool operator==(const KeyInput& a, const KeyInput& b);
bool operator==(const MouseInput& a, const MouseInput& b);  // the modifier is not compared
bool operator==(const JoyButtonInput& a, const JoyButtonInput& b);
bool operator==(const JoyAxisInput& a, const JoyAxisInput& b);
// The same number of parts, and every part of `a` is the very object of some part of `b`.
bool operator==(const ComboInput& a, const ComboInput& b);

}  // namespace torvo
