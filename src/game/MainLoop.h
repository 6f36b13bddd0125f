#pragma once

#include "base/time/Time.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"
#include "game/FrameTiming.h"

#include <chrono>
#include <cstdint>
#include <functional>

union SDL_Event;

namespace torvo {

// The game's frame: time, file work, script hooks, events, fixed steps, the variable update and
// clean-up. Pausing (the Lua global `isPaused`) stops the game clock, delayed calls and the fixed
// and variable updates of the simulation, but not the hooks or the fixed-step rhythm. Nothing a
// script does in a frame stops the loop: failures are logged and the next frame runs.
class MainLoop {
public:
  // Steady-clock nanoseconds; tests give a clock of their own.
  using Clock = std::function<uint64_t()>;

  // The hooks are the fields `updateStart`, `update`, `updateFixed` and `resolutionResize` of the
  // Lua global `GameEvents`, looked up once here; each must be a table or userdata (an event),
  // anything else counts as absent. The settings entry "WorldGenerationSlice" (milliseconds, 8
  // without it) is read here too: the part of each frame world generation may take; 0 gives it one
  // step a frame, so the number of frames a generation spans does not depend on the machine.
  explicit MainLoop(Clock clock = steadyNanoseconds);

  // Runs one frame; false once a script (or the window's close) has cleared `isRunning`.
  bool frame();

  // The frame-rate display the loop samples after every update (none: not sampled).
  void setFrameRate(class FrameRate* frameRate) { frameRate_ = frameRate; }
  const FrameTime& fixedStep() const { return fixedStep_; }

private:
  void runFrame();
  void handleEvents(bool paused);
  void quit();
  void handleWindowEvent(const SDL_Event& event);
  void callHook(const binding::Object& hook, const char* zoneName, const char* context, const FrameTime& time);

  Clock clock_;
  uint64_t lastFrameStart_;
  FrameTiming timing_;
  FrameTime fixedStep_ = FrameTime::ms(16);
  std::chrono::milliseconds worldGenerationSlice_{8};
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
  bool quitting_ = false;
  class FrameRate* frameRate_ = nullptr;

  binding::Object updateStart_;
  binding::Object update_;
  binding::Object updateFixed_;
  binding::Object resolutionResize_;
};

// Lua truth of a global (nil counts as false).
bool luaGlobalIsTrue(const char* name);
void setLuaGlobal(const char* name, bool value);
// The exit code a script chose through the global `exitCode` (an integer from 0 to 255); 0 when
// it is unset, and 1 (logged) when it holds anything else.
int scriptExitCode();

}  // namespace torvo
