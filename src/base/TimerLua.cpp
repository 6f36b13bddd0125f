/*
 * Gives Lua the two timer types under matching method names. Timer can be advanced from scripts
 * through update and updateRestart, while GameTimer binds neither, so scripts can only query and
 * control it.
 */
#include "base/Timer.h"
#include "scripting/LuaApi.h"

namespace torvo {

// update and updateRestart take a FrameTime first, then a number of milliseconds.
void lua_expose_usertypes_Timer(binding::StateView state) {
  // update and updateRestart are overloaded, so &Timer::update alone names no single function.
  // resolve picks each one by its signature, and both then share one Lua name.
  state.usertype<Timer>("Timer")
      .constructors<Timer(), Timer(float)>()
      .fn("expired", &Timer::expired)
      .fn("percentage", &Timer::percentage)
      .fn("remaining", &Timer::remaining)
      .fn("reset", &Timer::reset)
      .fn("restart", &Timer::restart)
      .fn("stop", &Timer::stop)
      .fn("total", &Timer::total)
      .fn("update", binding::resolve<bool(const FrameTime&)>(&Timer::update), binding::resolve<bool(float)>(&Timer::update))
      .fn("updateRestart", binding::resolve<bool(const FrameTime&)>(&Timer::updateRestart),
          binding::resolve<bool(float)>(&Timer::updateRestart))
      .meta(binding::Meta::ToString, [](const Timer& timer) { return toString(timer); });

  // Built from a uint32_t where Timer takes a float.
  state.usertype<GameTimer>("GameTimer")
      .constructors<GameTimer(), GameTimer(uint32_t)>()
      .fn("expired", &GameTimer::expired)
      .fn("percentage", &GameTimer::percentage)
      .fn("remaining", &GameTimer::remaining)
      .fn("reset", &GameTimer::reset)
      .fn("restart", &GameTimer::restart)
      .fn("stop", &GameTimer::stop)
      .fn("total", &GameTimer::total)
      .meta(binding::Meta::ToString, [](const GameTimer& timer) { return toString(timer); });
}

}  // namespace torvo
