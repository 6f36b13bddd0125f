#pragma once

#include "base/time/Time.h"
#include "base/ValueText.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace torvo {

// A countdown in float milliseconds, driven by the frame time its owner feeds it. Stored as
// {total, remaining} (saves keep these 8 bytes raw).
class Timer {
public:
  constexpr Timer() = default;
  constexpr explicit Timer(float total) : total_(total), remaining_(total) {}

  // True exactly once: on the call that takes remaining to 0 or below. A timer already run out
  // reports false and does not move.
  constexpr bool update(float elapsedMs) {
    if (remaining_ <= 0) return false;
    remaining_ -= elapsedMs;
    return remaining_ <= 0;
  }
  constexpr bool update(const FrameTime& elapsed) { return update(elapsed.milliseconds); }

  // As update, but an expiry restarts the full period; the overshoot is dropped.
  constexpr bool updateRestart(float elapsedMs) {
    if (!update(elapsedMs)) return false;
    remaining_ = total_;
    return true;
  }
  constexpr bool updateRestart(const FrameTime& elapsed) { return updateRestart(elapsed.milliseconds); }

  constexpr bool expired() const { return remaining_ <= 0; }
  // 0 to 1 over the period; 0 for a timer without a period.
  constexpr float percentage() const {
    if (total_ <= 0) return 0;
    return 1.0f - (remaining_ > 0 ? remaining_ : 0.0f) / total_;
  }
  constexpr float remaining() const { return remaining_; }
  constexpr float total() const { return total_; }

  constexpr void reset(float total) { total_ = remaining_ = total; }
  constexpr void restart() { remaining_ = total_; }
  // Drops the period: a countdown in progress still runs out once, a repeating timer then restarts
  // to 0 and reports nothing more.
  constexpr void stop() { total_ = 0; }

private:
  float total_ = 0;
  float remaining_ = 0;
};

// A deadline on the game clock, so it freezes while the game is paused. The end tick is the low 32
// bits of the clock at expiry; a saved GameTimer keeps its meaning together with the saved clock.
class GameTimer {
public:
  constexpr GameTimer() = default;
  explicit GameTimer(uint32_t total) { reset(total); }

  bool expired() const { return GetGameTicks() >= end_; }
  uint32_t remaining() const {
    const uint64_t now = GetGameTicks();
    return now < end_ ? end_ - static_cast<uint32_t>(now) : 0;
  }
  // Below 0 when the clock was set back past the start of the period.
  float percentage() const {
    if (total_ == 0) return 0;
    return 1.0f - static_cast<float>(remaining()) / static_cast<float>(total_);
  }
  constexpr uint32_t total() const { return total_; }

  void reset(uint32_t total) {
    total_ = total;
    restart();
  }
  void restart() { end_ = total_ + static_cast<uint32_t>(GetGameTicks()); }
  // Expired at any clock value from now on.
  constexpr void stop() { end_ = total_ = 0; }

  friend constexpr bool operator==(const GameTimer&, const GameTimer&) = default;

private:
  uint32_t end_ = 0;
  uint32_t total_ = 0;
};

static_assert(sizeof(Timer) == 8 && std::is_trivially_copyable_v<Timer> && std::is_standard_layout_v<Timer>);
static_assert(sizeof(GameTimer) == 8 && std::is_trivially_copyable_v<GameTimer> && std::is_standard_layout_v<GameTimer>);

template <>
inline constexpr bool isPrintedValue<Timer> = true;
template <>
inline constexpr bool isPrintedValue<GameTimer> = true;

// Several lines: "Timer<\n    remaining= 60\n     total= 100\n     percentage=0.4\n>".
std::string toString(const Timer& timer);
std::string toString(const GameTimer& timer);

}  // namespace torvo
