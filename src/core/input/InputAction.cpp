#include "core/input/InputAction.h"

#include <fmt/format.h>

namespace torvo {

void InputAction::clear() {
  inputs.clear();
  isDisabled = requiresRelease = isPressed = justPressed = justReleased = false;
  elapsed = 0;
}

void InputAction::reset() {
  forEachInput(inputs, [](GameInput& input) { input.reset(); });
}

// Every binding is brought up to date, also after one has been found pressed.
bool InputAction::bindingsPressed() const {
  bool pressed = false;
  forEachInput(inputs, [&](GameInput& input) {
    input.update();
    if (!input.isPressed) return;
    // The priority inputs are brought up to date only until the first pressed one.
    const bool overruled = !allInputs(input.priorityInputs, [](GameInput& priority) {
      priority.update();
      return !priority.isPressed;
    });
    pressed = pressed || !overruled;
  });
  return pressed;
}

void InputAction::updateFixed(const FrameTime& time) {
  if (isDisabled) return;
  elapsed += time.milliseconds;
  const bool pressed = bindingsPressed();
  justPressed = pressed && !isPressed;
  justReleased = !pressed && isPressed;
  if (requiresRelease) {
    if (pressed) return;
    requiresRelease = false;
  }
  // Listeners may drop the last other reference to this action.
  const std::shared_ptr<InputAction> self = shared_from_this();
  const bool was = isPressed;
  isPressed = pressed;
  if (was != isPressed) {
    onChange.invoke(self);
    // Listeners of the press still see the time since the press before.
    if (justPressed) elapsed = 0;
  }
  if (isPressed) whilePressed.invoke(self);
}

std::string toString(const InputAction& action) {
  return fmt::format("InputAction<\n{}    isPressed={}\n>", inputAddresses(action.inputs), action.isPressed ? 1 : 0);
}

}  // namespace torvo
