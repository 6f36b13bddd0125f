#pragma once

// The world clock as the drawing layers read it: the hour (0 to 23) and minute (0 to 59) of the
// world's day. The world's WorldTime provides it; so does any script object with the methods
// getHour and getMinute (ScriptWorldClock), which is how scripts hand the clock to a layer.

#include "binding/Binding.h"

#include <cstdint>

namespace torvo {

class WorldClock {
public:
  virtual ~WorldClock() = default;
  virtual int32_t getHour() const = 0;
  virtual int32_t getMinute() const = 0;
  int32_t getNextHour() const { return (getHour() + 1) % 24; }
};

// Asks the script object at every read; a missing method or a Lua error reads as 0 (logged by the
// call).
class ScriptWorldClock final : public WorldClock {
public:
  explicit ScriptWorldClock(binding::Object clock) : clock_(std::move(clock)) {}
  int32_t getHour() const override;
  int32_t getMinute() const override;

private:
  binding::Object clock_;
};

}  // namespace torvo
