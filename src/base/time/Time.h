#pragma once

#include <cstdint>
#include <type_traits>

namespace torvo {

// Elapsed time handed to every update. All three fields come from one whole number of
// microseconds: milliseconds = microseconds / 1000 and seconds = milliseconds / 1000, each
// division in single precision.
struct FrameTime {
  float microseconds = 0;
  float milliseconds = 0;
  float seconds = 0;

  constexpr FrameTime() = default;
  constexpr explicit FrameTime(uint32_t microseconds)
      : microseconds(static_cast<float>(microseconds)),
        milliseconds(static_cast<float>(microseconds) / 1000.0f),
        seconds(static_cast<float>(microseconds) / 1000.0f / 1000.0f) {}

  // From whole milliseconds (the fixed step) and whole seconds; the product is taken in single
  // precision and keeps its low 32 bits.
  static FrameTime ms(uint32_t milliseconds);
  static FrameTime s(uint32_t seconds);
};

static_assert(sizeof(FrameTime) == 12 && std::is_trivially_copyable_v<FrameTime>);

// The game clock: milliseconds of unpaused play, 0 at start. The main loop advances it once per
// unpaused frame; loading a save sets it. Main thread only.
uint64_t GetGameTicks();
void SetGameTicks(uint64_t ticks);
void advanceGameTicks(uint64_t milliseconds);

// The platform's milliseconds since it started; runs on while the game is paused.
uint64_t GetTicks();

// Nanoseconds of the monotonic clock (from an unspecified start): for measuring durations.
uint64_t steadyNanoseconds();

// Durations in milliseconds: the truncated single-precision product, low 32 bits (so hours(-1) is
// 4291367296).
uint32_t seconds(float x);
uint32_t minutes(float x);
uint32_t hours(float x);

}  // namespace torvo
