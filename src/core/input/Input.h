#pragma once

#include "base/time/Time.h"
#include "core/input/InputAction.h"

#include <memory>
#include <vector>

namespace torvo {

// An input context: the actions of one part of the game (walking, a menu), switched on and off
// together. A disabled context receives no events, but its actions are still stepped, so that
// they see their bindings released.
class Input {
public:
  // A new action at the end of the list.
  std::shared_ptr<InputAction> create();
  // Removes that very action; nothing happens when it is not in the list.
  void destroy(const std::shared_ptr<InputAction>& action);
  // Releases every binding listed directly in an action (the parts of combinations keep their
  // state) and stops the events.
  void disable();
  void enable() { enabled = true; }
  bool isEnabled() const { return enabled; }
  // Resets every binding of every action.
  void reset();

  void updateFixed(const FrameTime& time);

  std::vector<std::shared_ptr<InputAction>> actions;
  bool enabled = true;
};

}  // namespace torvo
