#include "base/LuaState.h"
#include "base/time/Time.h"
#include "scripting/Sol.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

// The engine's call helper: protected, through the message handler, logging on failure.
void CallLuaFrameTime(benchmark::State& bench) {
  binding::State& state = luaState();
  state.run("function emptyHook(frameTime) end");
  binding::ProtectedFunction hook = state.get<binding::ProtectedFunction>("emptyHook");
  const FrameTime frame(16000);
  for (auto _ : bench) callLua("hook", hook, frame);
}
BENCHMARK(CallLuaFrameTime);

// The same call written directly on the C API: no message handler, no result handling.
void BarePcallFrameTime(benchmark::State& bench) {
  binding::State& state = luaState();
  state.run("function emptyHook(frameTime) end");
  lua_State* L = state;
  lua_getglobal(L, "emptyHook");
  const int function = luaL_ref(L, LUA_REGISTRYINDEX);
  const FrameTime frame(16000);
  for (auto _ : bench) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, function);
    binding::detail::push<FrameTime>(L, FrameTime(frame));
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, function);
}
BENCHMARK(BarePcallFrameTime);

}  // namespace
