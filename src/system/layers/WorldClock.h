#pragma once

// The world clock as the drawing layers read it: the hour (0 to 23) and minute (0 to 59) of the
// world's day. Scripts hand a layer the world's WorldTime (read directly, WorldTimeClock) or any
// object with the methods getHour and getMinute (ScriptWorldClock); clockFrom picks the one that
// fits.

#include "binding/Binding.h"

#include <cstdint>
#include <memory>

namespace torvo {

class WorldTime;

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

// Reads a WorldTime. The script's reference keeps a Lua-owned clock alive for as long as the
// layer reads it.
class WorldTimeClock final : public WorldClock {
public:
  WorldTimeClock(const WorldTime& time, binding::Object owner) : time_(time), owner_(std::move(owner)) {}
  int32_t getHour() const override;
  int32_t getMinute() const override;

private:
  const WorldTime& time_;
  binding::Object owner_;
};

// The clock a script passed: a WorldTime is read directly, any other object through its methods.
std::shared_ptr<const WorldClock> clockFrom(binding::Object clock);

}  // namespace torvo
