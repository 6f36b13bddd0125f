#include "game/Game.h"

#include "base/DelayedCalls.h"
#include "base/FileLog.h"
#include "base/Log.h"
#include "base/LuaState.h"
#include "base/Module.h"
#include "base/Vars.h"
#include "base/WallTime.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/Scene.h"
#include "core/SystemManager.h"
#include "core/creature/BehaviorComponent.h"
#include "file/FileAsync.h"
#include "file/FileChanges.h"
#include "file/VirtualFileSystem.h"
#include "game/HotReload.h"
#include "game/MainLoop.h"
#include "system/behavior/BehaviorSystem.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace torvo {

namespace modules {
// Everything the game itself needs running; the application module adds the process services.
Module Game("Game", {&FileSystem, &Var, &Scene});
}  // namespace modules

namespace {

std::string asciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A start-up step that meets a disk error (a folder that cannot be read or made) reports it and
// start-up goes on, like a step whose data is missing.
template <class Step>
void startUpStep(const char* name, Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    LOG_FAIL << name << " failed: " << error.what();
  }
}

}  // namespace

int main() {
  std::optional<Module> application;
  Module::makeApplication(application, "Gloamwick",
                          {&modules::Crash, &modules::Setting, &modules::Var, &modules::Log, &modules::Debug, &modules::Game});
  int exitCode = 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("SDL_Init Error: %s\n", SDL_GetError());
    std::fflush(stdout);
    exitCode = 1;
  } else {
    run();
    SDL_Quit();
  }
  application->release();
  return exitCode;
}

void run() {
  file::VirtualFileSystem& files = *file::virtualFileSystem;
  // Modes: 1 watched, 4 must exist; bit 2 is carried along. Saves outrank everything, mods
  // outrank the data folder.
  startUpStep("Mounting data/", [&] { files.mount("", "data/", 7, 0); });
  startUpStep("Mounting saves/", [&] { files.mount("saves/", "saves/", 1, static_cast<uint64_t>(-1)); });
  const WallTime now = wallNow();
  log::Main.setLevel(static_cast<log::Level>(var::LogDefaultLevel.get()));
  LOG_NOTE << "CurrentTime is " << TimeStamp{now, 23};
  const std::string mods = "mods/" + asciiLower(var::GameName.get());
  startUpStep("Mounting the mods folder", [&] { files.mount("", mods, 3, 1); });
  // The working folder is watched once the settings mount it; the engine's own files in it are
  // not changes to react to.
  file::ignoreChangesTo(file::log::destination().path());
  file::ignoreChangesTo("settings.json");

  binding::State& lua = luaState();
  lua.set("HOT_RELOADING", var::GameEnableHotReloading.get() || var::GameEnableDeveloperMode.get());
  EntityManager& entities = EntityManager::instance();
  entities.registerComponents();
  // The built-in systems, stepped every time and told of the entities holding their kind.
  SystemManager& systems = SystemManager::instance();
  systems.registerSystem(HashString("Behavior"), std::make_unique<BehaviorSystem>(), 0);
  systems.associate(HashString("Behavior"), BehaviorComponent::Cid);
  startUpStep("Loading components and prefabs", [&] { Prefab::load(lua, "scripts/components", "scripts/prefabs"); });

  // The loop's clock starts, hot reload is installed and the script hooks are looked up, all
  // before the start scene loads.
  std::optional<MainLoop> loop;
  loop.emplace();
  if (var::GameEnableHotReloading.get() || var::GameEnableDeveloperMode.get())
    file::addChangeListener(hotreload::reloadChangedFile, &lua);
  if (var::GameEnableHotReloading.get()) hotreload::installRequire(lua);
  LOG_INFO << "\n" << files.dump();
  startUpStep("Loading the start scene", [&] { SceneManager::instance()->load(var::GameStartScene.get()); });
  Prefab::addToSystems();

  lua.set("showDebugInfo", var::GameEnableDeveloperMode.get());
  lua.set("isRunning", true);
  lua.set("isPaused", false);
  if (luaGlobalIsTrue("isRunning")) {
    while (loop->frame()) {
    }
  }

  file::waitAll();
  // Script references go before the state does.
  loop.reset();
  DelayedCalls::clear();
}

}  // namespace torvo
