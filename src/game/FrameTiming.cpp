#include "game/FrameTiming.h"

#include <algorithm>

namespace torvo {

FrameTiming::Frame FrameTiming::advance(uint32_t elapsedMicroseconds, bool paused) {
  Frame frame;
  frame.time = FrameTime(elapsedMicroseconds);
  const float elapsed = static_cast<float>(elapsedMicroseconds);

  // While paused the clock's share keeps growing, but never past what one frame may take: a long
  // pause cannot overflow it.
  gameClock_ = std::min(gameClock_ + elapsed, static_cast<float>(CapMicroseconds));
  if (!paused) {
    const uint32_t microseconds = static_cast<uint32_t>(gameClock_);
    frame.gameClockMilliseconds = microseconds / 1000;
    gameClock_ = static_cast<float>(microseconds % 1000);
  }

  const uint32_t pending = static_cast<uint32_t>(std::min(fixedSteps_ + elapsed, static_cast<float>(CapMicroseconds)));
  frame.fixedSteps = pending / FixedStepMicroseconds;
  fixedSteps_ = static_cast<float>(pending - frame.fixedSteps * FixedStepMicroseconds);
  return frame;
}

}  // namespace torvo
