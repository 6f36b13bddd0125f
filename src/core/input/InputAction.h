#pragma once

#include "base/Event.h"
#include "base/time/Time.h"
#include "core/input/GameInput.h"

#include <memory>
#include <string>
#include <vector>

namespace torvo {

// A named thing the player does (jump, open the map), pressed while any of its bindings counts.
// Its state changes once per fixed step (Input::updateFixed), never while events arrive.
class InputAction : public std::enable_shared_from_this<InputAction> {
public:
  using ActionEvent = Event<std::shared_ptr<InputAction>>;

  // Empties the bindings and clears the state; listeners stay.
  void clear();
  // The action stays as it is until its bindings have been released once.
  void requireRelease() { requiresRelease = true; }
  // Resets every binding.
  void reset();

  // One fixed step: reads the bindings and fires the events.
  void updateFixed(const FrameTime& time);

  std::vector<std::shared_ptr<GameInput>> inputs;
  bool isDisabled = false;
  bool requiresRelease = false;
  bool isPressed = false;
  bool justPressed = false;
  bool justReleased = false;
  float elapsed = 0;  // milliseconds since the last press, in fixed steps
  ActionEvent onChange;
  ActionEvent whilePressed;

private:
  bool bindingsPressed() const;
};

std::string toString(const InputAction& action);

}  // namespace torvo
