#pragma once

#include "base/time/Time.h"

#include <functional>

namespace torvo {

// Work engine code asks to run after a delay counted in fixed steps (a projectile's clean-up, for
// one). The list is process-wide and main-thread only; it freezes while the game is paused because
// the main loop ticks it only in unpaused fixed steps.
using DelayedAction = std::function<void()>;

// Appends {delay, action} to the end of the list.
void scheduleDelayedCall(float delayMs, DelayedAction action);

class DelayedCalls {
public:
  // Counts every entry down by step.milliseconds and runs those at or below 0 in list order, each
  // removed as it runs. Entries an action schedules are reached in the same tick and count down by
  // the same step, so one scheduled with delay 0 runs right after the others that are due.
  static void tick(const FrameTime& step);

  // Drops every entry without running it: actions may hold script references that must be released
  // before the script state closes.
  static void clear();
};

}  // namespace torvo
