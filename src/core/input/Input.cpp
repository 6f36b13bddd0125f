#include "core/input/Input.h"

#include <algorithm>

namespace torvo {

std::shared_ptr<InputAction> Input::create() {
  return actions.emplace_back(std::make_shared<InputAction>());
}

void Input::destroy(const std::shared_ptr<InputAction>& action) {
  const auto found = std::find(actions.begin(), actions.end(), action);
  if (found != actions.end()) actions.erase(found);
}

void Input::disable() {
  enabled = false;
  for (const auto& action : actions) {
    forEachInput(action->inputs, [](GameInput& input) { input.isPressed = false; });
  }
}

void Input::reset() {
  for (const auto& action : actions) action->reset();
}

// Listeners may create and destroy actions while the list is walked: each action is held while
// its events run, and the walk goes by index over the list as it is now.
void Input::updateFixed(const FrameTime& time) {
  for (size_t i = 0; i < actions.size(); ++i) {
    const std::shared_ptr<InputAction> action = actions[i];
    action->updateFixed(time);
  }
}

}  // namespace torvo
