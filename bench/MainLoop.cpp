#include "base/Event.h"
#include "base/LuaState.h"
#include "game/MainLoop.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace torvo;

void run(const std::string& code) {
  const binding::CallResult result = luaState().run(code);
  if (!result.valid()) throw std::runtime_error(result.error());
}

// One frame of 20 fixed steps (the clock moves 320 ms a frame) with hooks that have no listeners:
// the loop's own overhead around the scripts.
void MainLoopFrameOfTwentySteps(benchmark::State& state) {
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  run(R"(GameEvents = {updateStart = EventUpdate.new(), update = EventUpdate.new(), updateFixed = EventUpdate.new()}
         isRunning = true isPaused = false)");
  uint64_t now = 0;
  MainLoop loop([&] { return now; });
  for (auto _ : state) {
    now += 320'000'000;
    loop.frame();
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(MainLoopFrameOfTwentySteps);

// Firing an event with N Lua listeners that each take the frame time.
void EventInvokeLuaListeners(benchmark::State& state) {
  Event<FrameTime> event;
  luaState().set("event", &event);
  run("sum = 0 for i = 1, " + std::to_string(state.range(0)) +
      " do event:listen(function(t) sum = sum + t.milliseconds end) end");
  const FrameTime time(16'000);
  for (auto _ : state) event.invoke(time);
  event.clear();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EventInvokeLuaListeners)->Arg(0)->Arg(10)->Arg(100);

// The baseline: one protected call into a plain Lua loop that calls as many closures with the
// same argument.
void PlainLuaLoopOfClosures(benchmark::State& state) {
  run("sum = 0 closures = {} for i = 1, " + std::to_string(state.range(0)) +
      " do closures[i] = function(t) sum = sum + t.milliseconds end end "
      "function callAll(t) for i = 1, #closures do closures[i](t) end end");
  const binding::ProtectedFunction callAll = luaState().get<binding::ProtectedFunction>("callAll");
  const FrameTime time(16'000);
  for (auto _ : state) benchmark::DoNotOptimize(callAll.call(time).valid());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainLuaLoopOfClosures)->Arg(0)->Arg(10)->Arg(100);

}  // namespace
