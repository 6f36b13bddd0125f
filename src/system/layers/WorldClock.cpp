/*
 * Reads the hour and minute either by calling a script object's Lua methods or straight from a
 * WorldTime, choosing by the type of the object passed.
 */
#include "system/layers/WorldClock.h"

#include "core/environment/WorldTime.h"
#include "scripting/Sol.h"

namespace torvo {

int32_t ScriptWorldClock::getHour() const { return callLuaMethod<int32_t>(clock_, "getHour").value_or(0); }

int32_t ScriptWorldClock::getMinute() const { return callLuaMethod<int32_t>(clock_, "getMinute").value_or(0); }

int32_t WorldTimeClock::getHour() const { return time_.getHour(); }

int32_t WorldTimeClock::getMinute() const { return time_.getMinute(); }

std::shared_ptr<const WorldClock> clockFrom(binding::Object clock) {
  if (clock.type() == LUA_TUSERDATA && clock.is<WorldTime*>()) {
    // A userdata that yields a null WorldTime falls through to the script clock.
    if (const WorldTime* time = clock.as<WorldTime*>()) return std::make_shared<WorldTimeClock>(*time, std::move(clock));
  }
  return std::make_shared<ScriptWorldClock>(std::move(clock));
}

}  // namespace torvo
