/*
 * Drives one frame at a time: measure the time passed, do file, audio and world generation work,
 * handle events, run the fixed steps, then the variable update, clean-up, UI and rendering.
 * Control flows both ways through Lua globals: `isPaused` is read at the start of a frame and
 * `isRunning` at its end, and quitting merely clears the latter. The `GameEvents` hooks are
 * fetched in the constructor, so scripts must have set them up before the loop is built.
 */
#include "game/MainLoop.h"

#include "game/FrameRate.h"

#include "base/time/DelayedCalls.h"
#include "base/log/Log.h"
#include "base/settings/Settings.h"
#include "base/LuaState.h"
#include "core/EntityManager.h"
#include "core/ScriptCall.h"
#include "core/Scene.h"
#include "core/SystemManager.h"
#include "core/audio/Audio.h"
#include "core/input/InputManager.h"
#include "file/FileAsync.h"
#include "file/FileChanges.h"
#include "game/QuitSignal.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"
#include "system/render/Renderer.h"
#include "system/world/TileMapManager.h"
#include "system/worldgen/WorldGenerator.h"
#include "ui/screens/UIManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

namespace torvo {
namespace {

// An empty object stands for an absent hook; `callHook` and `handleWindowEvent` test for it with
// `valid()`.
binding::Object lookUpHook(const binding::Object& events, const char* name) {
  binding::Object hook = detail::fieldOf(events, name);
  const int type = hook.type();
  return type == LUA_TTABLE || type == LUA_TUSERDATA ? hook : binding::Object();
}

}  // namespace

// Follows Lua's rule, where just nil and false are false: a global holding 0 counts as true.
bool luaGlobalIsTrue(const char* name) {
  lua_State* L = luaState().lua();
  lua_getglobal(L, name);
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

void setLuaGlobal(const char* name, bool value) { luaState().set(name, value); }

int scriptExitCode() {
  lua_State* L = luaState().lua();
  lua_getglobal(L, "exitCode");
  // The type is checked as well because `lua_tonumber` also converts strings: "3" would pass as 3,
  // but is refused.
  const int type = lua_type(L, -1);
  const lua_Number number = lua_tonumber(L, -1);
  lua_pop(L, 1);
  if (type == LUA_TNIL) return 0;
  // The range test comes before the casts, which are undefined for values an int cannot hold. 2.5
  // fails the last comparison (2 against 2.5), 256 the range, and both give 1.
  if (type == LUA_TNUMBER && number >= 0 && number <= 255 && number == static_cast<int>(number)) return static_cast<int>(number);
  LOG_FAIL << "The script's exitCode is not a whole number from 0 to 255: the game exits with 1";
  return 1;
}

// `lastFrameStart_` calls the member, as the parameter has been moved from by then; `clock_` must
// therefore stay declared before it.
MainLoop::MainLoop(Clock clock) : clock_(std::move(clock)), lastFrameStart_(clock_()) {
  const binding::Object events = luaState().get("GameEvents");
  updateStart_ = lookUpHook(events, "updateStart");
  update_ = lookUpHook(events, "update");
  updateFixed_ = lookUpHook(events, "updateFixed");
  resolutionResize_ = lookUpHook(events, "resolutionResize");
  if (const std::optional<int32_t> slice = settings::findInt(HashString("WorldGenerationSlice")))
    worldGenerationSlice_ = std::chrono::milliseconds(std::max(*slice, 0));
}

// An exception skips the rest of that frame, but `isRunning` is still read, so a quit asked for
// before the failure takes effect.
bool MainLoop::frame() {
  try {
    runFrame();
  } catch (const std::exception& error) {
    LOG_FAIL << "Frame error: " << error.what();
  } catch (...) {
    LOG_FAIL << "Frame error: unknown exception";
  }
  profiler::frameMark();
  return luaGlobalIsTrue("isRunning");
}

void MainLoop::callHook(const binding::Object& hook, const char* zoneName, const char* context, const FrameTime& time) {
  if (!hook.valid()) return;
  profiler::Zone zone(zoneName);
  callScriptMethod(context, hook, "invoke", time);
}

void MainLoop::runFrame() {
  const uint64_t now = clock_();
  // Nanoseconds to microseconds: 16,700,000 becomes 16,700. The cap, about 71 minutes, keeps the
  // cast to 32 bits from wrapping.
  const uint64_t elapsed = std::min<uint64_t>((now - lastFrameStart_) / 1000, UINT32_MAX);
  // Stored before any work that may throw, so a failed frame's time is not counted twice.
  lastFrameStart_ = now;
  // Read once, so a hook that changes `isPaused` affects the next frame and not half of this one.
  const bool paused = luaGlobalIsTrue("isPaused");
  const FrameTiming::Frame frame = timing_.advance(static_cast<uint32_t>(elapsed), paused);
  if (!paused) advanceGameTicks(frame.gameClockMilliseconds);
  SceneManager* scenes = SceneManager::instance();
  SystemManager& systems = SystemManager::instance();
  InputManager* input = InputManager::instance();
  UIManager* ui = UIManager::getInstance();

  {
    profiler::Zone zone("Files");
    file::process();
    file::processChanges();
  }
  {
    profiler::Zone zone("Audio");
    audio::update();
  }
  if (ui) ui->beginFrame();
  {
    // World generation gets a slice of every frame, so frames go on while a world is made.
    profiler::Zone zone("World generation");
    // The deadline counts from here, not from the frame's start: with the default slice, 8 ms from
    // now.
    WorldGenerator::updateAll(WorldGenerator::Clock::now() + worldGenerationSlice_);
  }
  if (scenes) scenes->updateStart(frame.time);
  callHook(updateStart_, "Lua updateStart", "updateStartEvent Error", frame.time);

  handleEvents(paused);

  {
    profiler::Zone zone("Fixed steps");
    // The count may be zero or several. With 3 steps while paused, the UI and the hook each run
    // three times while delayed calls, input, systems and scenes stand still.
    for (uint32_t step = 0; step < frame.fixedSteps; ++step) {
      if (!paused) {
        DelayedCalls::tick(fixedStep_);
        if (input) input->updateFixed(fixedStep_);
        systems.updateFixed(fixedStep_);
        if (scenes) scenes->updateFixed(fixedStep_);
      }
      // The UI runs while paused too, with the frame's own time.
      if (ui) ui->updateFixed(frame.time);
      callHook(updateFixed_, "Lua updateFixed", "updateFixedEvent Error", fixedStep_);
    }
  }

  // While paused, only the systems are skipped here; scenes and the hook still get their update.
  if (!paused) systems.update(frame.time);
  if (scenes) scenes->update(frame.time);
  callHook(update_, "Lua update", "updateEvent Error", frame.time);

  {
    profiler::Zone zone("Cleanup");
    if (scenes) scenes->cleanup();
    EntityManager::instance().cleanup();
    TileMapManager::cleanup();
  }
  if (ui) ui->update(Vector(static_cast<float>(mouseX_), static_cast<float>(mouseY_)), frame.time);

  Renderer* renderer = Renderer::instance();
  if (frameRate_ && renderer) frameRate_->update(frame.time.microseconds, luaGlobalIsTrue("showDebugInfo"), renderer->getSize());
  if (renderer) {
    profiler::Zone zone("Render");
    renderer->render();
  }
}

// Does not stop anything itself: the current frame runs on through rendering, and then `frame()`
// returns false.
void MainLoop::quit() {
  std::fputs("Quitting...\n", stdout);
  std::fflush(stdout);
  setLuaGlobal("isRunning", false);
}

void MainLoop::handleEvents(bool paused) {
  profiler::Zone zone("Handle Events");
  // Closing the window, Ctrl-C and SIGTERM all end the game after this frame.
  if (quitRequested() && !quitting_) {
    quitting_ = true;
    quit();
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // The position is kept between frames and refreshed on motion, so clicks and the UI's update
    // use the last known one.
    if (event.type == SDL_MOUSEMOTION) SDL_GetMouseState(&mouseX_, &mouseY_);
    // The UI sees every event first; what it consumes goes no further.
    UIManager* ui = UIManager::getInstance();
    if (ui && ui->handleEvent(PixelVector(mouseX_, mouseY_), event)) continue;
    SceneManager* scenes = SceneManager::instance();
    if (!paused && scenes && scenes->handleEvent(Vector(static_cast<float>(mouseX_), static_cast<float>(mouseY_)), event))
      continue;
    // Bindings see events also while paused; the actions catch up at the first unpaused step.
    if (InputManager* input = InputManager::instance()) input->handleEvent(event);
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      quit();
      break;
    }
    if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event);
  }
}

void MainLoop::handleWindowEvent(const SDL_Event& event) {
  // SDL sends this event for size changes made by the program as well as by the user; data1 and
  // data2 hold the new width and height.
  if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
  const PixelVector size(event.window.data1, event.window.data2);
  // The renderer is resized first, so the script hook runs with the new size in place.
  if (Renderer* renderer = Renderer::instance()) renderer->resize(size);
  if (resolutionResize_.valid()) callScriptMethod("resolutionResizeEvent Error", resolutionResize_, "invoke", size);
}

}  // namespace torvo
