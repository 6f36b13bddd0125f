/*
 * Binds the clock to Lua so that scripts create it, advance it with update, listen to its three
 * events and save or load it.
 */
#include "base/stream/DataStream.h"
#include "core/environment/WorldTime.h"
#include "scripting/LuaApi.h"

namespace torvo {

void lua_expose_usertypes_WorldTime(binding::StateView state) {
  // The pace can be set from Lua but not read back. The static dayLength is wrapped in a lambda
  // that takes a clock, so scripts call it on an object like the other methods.
  state.usertype<WorldTime>("WorldTime")
      .constructors<WorldTime()>()
      .field("onDayChange", &WorldTime::onDayChange)
      .field("onHourChange", &WorldTime::onHourChange)
      .field("onMinuteChange", &WorldTime::onMinuteChange)
      .fn("update", &WorldTime::update)
      .fn("setPace", &WorldTime::setPace)
      .fn("setDay", &WorldTime::setDay)
      .fn("setHour", &WorldTime::setHour)
      .fn("setMinute", &WorldTime::setMinute)
      .fn("getDay", &WorldTime::getDay)
      .fn("getHour", &WorldTime::getHour)
      .fn("getMinute", &WorldTime::getMinute)
      .fn("getNextHour", &WorldTime::getNextHour)
      .fn("isDaytime", &WorldTime::isDaytime)
      .fn("isNight", &WorldTime::isNight)
      .fn("dayLength", [](const WorldTime&) { return WorldTime::dayLength(); })
      .fn("serialize", &WorldTime::serialize)
      .fn("deserialize", &WorldTime::deserialize);
}

}  // namespace torvo
