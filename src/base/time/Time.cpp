/*
 * Holds the game clock and converts durations to the integer units the timers and frame times use.
 */
#include "base/time/Time.h"

#include "base/math/Numeric.h"

#include <SDL.h>

#include <chrono>

namespace torvo {
namespace {
uint64_t gameTicks = 0;
}  // namespace

FrameTime FrameTime::ms(uint32_t milliseconds) {
  // ms(16) gives 16000 microseconds, from which the constructor derives 16 milliseconds and 0.016
  // seconds.
  return FrameTime(numeric::truncToLow32(static_cast<float>(milliseconds) * 1000.0f));
}

FrameTime FrameTime::s(uint32_t seconds) {
  // Beyond 4294 seconds the microseconds no longer fit in 32 bits and wrap.
  return FrameTime(numeric::truncToLow32(static_cast<float>(seconds) * 1000000.0f));
}

uint64_t GetGameTicks() { return gameTicks; }
void SetGameTicks(uint64_t ticks) { gameTicks = ticks; }
void advanceGameTicks(uint64_t milliseconds) { gameTicks += milliseconds; }

uint64_t GetTicks() { return SDL_GetTicks64(); }

uint64_t steadyNanoseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

uint32_t seconds(float x) { return numeric::truncToLow32(x * 1000.0f); }
// The fraction counts before truncation: minutes(1.5f) is 90000.
uint32_t minutes(float x) { return numeric::truncToLow32(x * 60000.0f); }
uint32_t hours(float x) { return numeric::truncToLow32(x * 3600000.0f); }

}  // namespace torvo
