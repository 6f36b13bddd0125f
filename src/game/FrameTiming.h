#pragma once

#include "base/time/Time.h"

#include <cstdint>

namespace torvo {

// Turns measured frame times into the frame's FrameTime, the game clock's advance and the number
// of fixed 16 ms steps. Both accumulators are capped at 320 ms: a stalled frame runs at most 20
// steps and moves the game clock by at most 320 ms, and a pause of any length adds at most 320 ms
// on the first frame after it.
class FrameTiming {
public:
  static constexpr uint32_t FixedStepMicroseconds = 16'000;
  static constexpr uint32_t CapMicroseconds = 320'000;

  struct Frame {
    FrameTime time;
    uint32_t fixedSteps = 0;
    uint64_t gameClockMilliseconds = 0;  // to add to the game clock (0 while paused)
  };

  Frame advance(uint32_t elapsedMicroseconds, bool paused);

private:
  float gameClock_ = 0;   // microseconds not yet added to the game clock
  float fixedSteps_ = 0;  // microseconds not yet run as fixed steps
};

}  // namespace torvo
