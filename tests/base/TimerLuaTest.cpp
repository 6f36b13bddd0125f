/*
 * Checks the Lua bindings of Timer, GameTimer, FrameTime and the game clock by running short
 * scripts and comparing the text they return. Each LuaCase holds a name, a chunk and the expected
 * text, and the LuaChunk suite runs them. The chunks build their answer with show or tostring,
 * which puts several results into one string. The game clock is shared between chunks, so those
 * that move it off 0 save their text in a local, set the clock back and then return.
 */
#include "LuaChunk.h"

namespace torvo {
namespace {

// FrameTime.new takes microseconds, so 20 - 16 - 4 reaches 0 and fires. RestartWithFrameTime fires
// at 16 - 16, reloads 16 and ends at 6. After stop() the remaining 20 still runs out once, then
// the timer reloads a total of 0 and stays quiet. GameTimer keeps whole milliseconds: reset(50.5)
// at tick 100 gives a total of 51, so 11 remain at tick 140. Setting the clock from 1000 back to
// 900 gives 200 remaining and (900 - 1000) / 100 = -1. The long seconds value is single-precision
// 0.016 widened to a Lua number.
INSTANTIATE_TEST_SUITE_P(
    TimerLua, LuaChunk,
    testing::Values(
        LuaCase{"ExpiresOnce",
                "local t = Timer.new(100) return show(t:update(40), t:update(40), t:update(40), t:update(40), t:remaining(), "
                "t:expired(), t:percentage())",
                "false false true false -20 true 1"},
        LuaCase{"DefaultNeverRuns", "local t = Timer.new() return show(t:update(10), t:remaining(), t:expired(), t:percentage())",
                "false 0 true 0"},
        LuaCase{"FrameTimeFirst",
                "local t = Timer.new(20) return show(t:update(FrameTime.ms(16)), t:update(FrameTime.new(4000)), t:remaining())",
                "false true 0"},
        LuaCase{"RestartDropsOvershoot", "local t = Timer.new(100) return show(t:updateRestart(150), t:remaining())", "true 100"},
        LuaCase{"RestartWithFrameTime",
                "local t = Timer.new(16) return show(t:updateRestart(FrameTime.ms(16)), t:updateRestart(FrameTime.ms(10)), t:remaining())",
                "true false 6"},
        LuaCase{"StopLetsTheCountdownRunOutOnce",
                "local t = Timer.new(30) t:updateRestart(10) t:stop() return show(t:percentage(), t:updateRestart(25), "
                "t:updateRestart(25), t:expired(), t:total())",
                "0 true false true 0"},
        LuaCase{"ResetAndRestart",
                "local t = Timer.new(10) t:update(5) local p = t:percentage() t:restart() local r = t:remaining() t:reset(50) "
                "return show(p, r, t:total(), t:remaining())",
                "0.5 10 50 50"},
        LuaCase{"TimerText", "local t = Timer.new(100) t:update(40) return tostring(t)",
                "Timer<\n    remaining= 60\n     total= 100\n     percentage=0.4\n>"},
        LuaCase{"FrameTimeConversions",
                "return show(FrameTime.s(2).milliseconds, FrameTime.us(16).microseconds, FrameTime.ms(16).seconds)",
                "2000 16000 0.016000000759959"},
        LuaCase{"GameClockIs64Bit", "SetGameTicks(2^40 + 1) local t = GetGameTicks() SetGameTicks(0) return t", "1099511627777"},
        // GameTimer runs on the game clock: each row sets the clock and puts it back to 0.
        LuaCase{"GameTimerOnTheClock",
                "SetGameTicks(1000) local g = GameTimer.new(500) local a = show(g:expired(), g:remaining(), g:percentage()) "
                "SetGameTicks(1250) local b = show(g:expired(), g:remaining(), g:percentage()) "
                "SetGameTicks(1500) local out = show(a, '|', b, '|', g:expired(), g:remaining(), g:percentage()) SetGameTicks(0) return out",
                "false 500 0 | false 250 0.5 | true 0 1"},
        LuaCase{"GameTimerOfZero", "SetGameTicks(77) local g = GameTimer.new(0) local out = show(g:expired(), g:percentage()) "
                                   "SetGameTicks(0) return out",
                "true 0"},
        LuaCase{"GameTimerDefault", "local g = GameTimer.new() return show(g:expired(), g:remaining(), g:total())", "true 0 0"},
        LuaCase{"GameTimerStop",
                "SetGameTicks(0) local g = GameTimer.new(1000) g:stop() return show(g:expired(), g:remaining(), g:total())", "true 0 0"},
        LuaCase{"GameTimerClockSetBack",
                "SetGameTicks(1000) local g = GameTimer.new(100) SetGameTicks(900) local out = show(g:remaining(), g:percentage()) "
                "SetGameTicks(0) return out",
                "200 -1"},
        LuaCase{"GameTimerResetAndRestart",
                "SetGameTicks(100) local g = GameTimer.new() g:reset(50.5) SetGameTicks(140) local a = g:remaining() g:restart() "
                "local out = show(a, g:remaining(), g:total()) SetGameTicks(0) return out",
                "11 51 51"},
        LuaCase{"GameTimerText",
                "SetGameTicks(0) local g = GameTimer.new(200) SetGameTicks(50) local out = tostring(g) SetGameTicks(0) return out",
                "GameTimer<\n    remaining= 150\n     total= 200\n     percentage=0.25\n>"}),
    luaCaseName);

}  // namespace
}  // namespace torvo
