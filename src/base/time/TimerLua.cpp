/*
 * Makes the countdown classes Timer and GameTimer usable from Lua scripts. The members both have
 * are registered by one template, which hands the usertype back so that the update calls for Timer
 * alone can be chained on.
 */
#include "base/time/Timer.h"
#include "scripting/LuaApi.h"

namespace torvo {
namespace {

// What Timer and GameTimer share.
template <class T>
binding::Usertype<T> exposeCountdown(binding::Usertype<T> type) {
  // A Usertype holds just the state and a reference to the type's record, so the copies passed in
  // and returned add to the same Lua class.
  return type.fn("expired", &T::expired)
      .fn("percentage", &T::percentage)
      .fn("remaining", &T::remaining)
      .fn("reset", &T::reset)
      .fn("restart", &T::restart)
      .fn("stop", &T::stop)
      .fn("total", &T::total)
      .meta(binding::Meta::ToString, [](const T& timer) { return toString(timer); });
}

}  // namespace

// update and updateRestart take a FrameTime first, then a number of milliseconds.
void lua_expose_usertypes_Timer(binding::StateView state) {
  exposeCountdown(state.usertype<Timer>("Timer").constructors<Timer(), Timer(float)>())
      .fn("update", binding::resolve<bool(const FrameTime&)>(&Timer::update), binding::resolve<bool(float)>(&Timer::update))
      .fn("updateRestart", binding::resolve<bool(const FrameTime&)>(&Timer::updateRestart),
          binding::resolve<bool(float)>(&Timer::updateRestart));
  exposeCountdown(state.usertype<GameTimer>("GameTimer").constructors<GameTimer(), GameTimer(uint32_t)>());
}

}  // namespace torvo
