#include "game/Game.h"

#include "base/time/DelayedCalls.h"
#include "base/log/FileLog.h"
#include "base/log/Log.h"
#include "base/LuaState.h"
#include "base/Module.h"
#include "base/settings/Settings.h"
#include "base/settings/Vars.h"
#include "base/time/WallTime.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/Scene.h"
#include "core/SystemManager.h"
#include "core/overlay/OverlayComponents.h"
#include "core/audio/Audio.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/effect/SpineComponent.h"
#include "core/image/ImageUtil.h"
#include "core/level/Pois.h"
#include "core/locale/Locale.h"
#include "core/resource/Resource.h"
#include "file/FileAsync.h"
#include "file/FileChanges.h"
#include "file/FileQueries.h"
#include "file/VirtualFileSystem.h"
#include "game/FrameRate.h"
#include "game/FrameStatsReport.h"
#include "game/HotReload.h"
#include "game/MainLoop.h"
#include "system/animation/AnimationSystem.h"
#include "system/animation/AttachmentSystem.h"
#include "system/behavior/BehaviorSystem.h"
#include "system/behavior/SpawnerSystem.h"
#include "system/overlay/OverlaySystem.h"
#include "system/debug/DebugRenderer.h"
#include "system/particles/ParticleManager.h"
#include "system/particles/ParticleSystems.h"
#include "system/render/Renderer.h"
#include "ui/UIEnums.h"
#include "ui/screens/UIManager.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace torvo {

namespace modules {
// Everything the game itself needs running; the application module adds the process services.
// Modules start in this order: the renderer (and what draws through it), audio, localization,
// input, the UI, then the scene manager (a start scene builds its input contexts and screens).
Module Game("Game", {&FileSystem, &Var, &Renderer, &DebugRenderer, &Font, &Audio, &Locale, &Input, &UI, &Scene});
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

// Registers a built-in system, stepped on every call, and associates it with its component kind.
template <class Kind>
void registerSystem(const char* name, uint32_t cid) {
  SystemManager& systems = SystemManager::instance();
  systems.registerSystem(HashString(name), std::make_unique<Kind>(), 0);
  systems.associate(HashString(name), cid);
}

// The player's volumes are whole percentages in the settings store; buses are indices into the
// first loaded bank's bus list (the AudioBus enum).
void applyVolumeSettings() {
  auto volume = [](const char* key) -> std::optional<float> {
    const std::optional<int32_t> percent = settings::findInt(HashString(key));
    return percent ? std::optional<float>(static_cast<float>(*percent) / 100.0f) : std::nullopt;
  };
  if (auto master = volume("MasterVolume")) audio::setVolume(11, *master);
  if (auto music = volume("MusicVolume")) audio::setVolume(5, *music);
  if (auto sfx = volume("SfxVolume")) {
    for (int bus : {4, 1, 2}) audio::setVolume(bus, *sfx);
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
    exitCode = run();
    SDL_Quit();
  }
  application->release();
  return exitCode;
}

int run() {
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
  // The window and the GPU come before anything that loads textures or shaders; without them
  // nothing can be shown, so the game ends here.
  Renderer& renderer = *Renderer::instance();
  if (!renderer.initialize(var::GameName.get(), PixelVector(var::GraphicsResolutionWidth.get(), var::GraphicsResolutionHeight.get()),
                           static_cast<uint32_t>(var::GraphicsWindowMode.get()), var::GraphicsVSync.get(), true)) {
    LOG_FAIL << "The renderer could not start: the game cannot run without a window";
    return 1;
  }
  entities.registerComponents();
  // The built-in systems exist before any prefab loads, so every prototype can be offered to them.
  registerSystem<AnimationSystem>("Animation", AnimationComponent::Cid);
  registerSystem<SpineAnimationSystem>("SpineAnimation", SpineComponent::Cid);
  registerSystem<AttachmentSystem>("Attachment", AttachmentComponent::Cid);
  registerSystem<BehaviorSystem>("Behavior", BehaviorComponent::Cid);
  registerSystem<EmitterSystem>("Emitter", EmitterComponent::Cid);
  registerSystem<ParticleSystem>("Particle", ParticleComponent::Cid);
  registerSystem<SpawnerSystem>("Spawner", SpawnerComponent::Cid);
  registerSystem<OverlaySystem>("Overlay", OverlayComponent::Cid);
  // Particle definitions name atlas regions by key; a region named before its image loads is
  // filled in place when the image arrives.
  startUpStep("Loading particles", [] { ParticleManager::load(); });
  startUpStep("Loading localizations", [] { locale::load("scripts/localizations"); });
  locale::change(var::GameLocaleCode.get());
  // Images load before the prefabs that name their regions, one after another: a sprite file
  // built on a base needs the base stored first.
  image::installLoaders();
  resource::installSkeletonLoaders();
  startUpStep("Loading textures", [] { image::loadImages("textures"); });
  startUpStep("Loading components and prefabs", [&] { Prefab::load(lua, "scripts/components", "scripts/prefabs"); });
  // Level files name prefabs, so they come after them; their worlds arrive over the next frames.
  pois::installLoader();
  startUpStep("Loading points of interest", [] { pois::load("pois/"); });
  startUpStep("Loading fonts", [&] {
    file::enumerate(files, "fonts", [](const std::string& path, const file::FileInfo&, uint64_t) {
      resource::loadAndWait(resource::ResourceType::Font, path);
      return int64_t{0};
    }, 0, std::nullopt, file::Recursive);
  });
  // The master bank first: its bus list gives the bus indices. The strings bank names the events.
  audio::installBankLoader();
  resource::loadByKey(resource::ResourceType::Audio, HashString("audio/Desktop/Master.bank"));
  resource::loadByKey(resource::ResourceType::Audio, HashString("audio/Desktop/Master.strings.bank"));
  const PixelVector windowSize = renderer.getSize();
  renderer.setCamera(Rect(0, 0, static_cast<float>(windowSize.x), static_cast<float>(windowSize.y)), 1.0f, Rect());
  // The software cursor's regions exist once the textures are loaded.
  UIManager& uiManager = *UIManager::getInstance();
  uiManager.loadCursors();
  // Views made from now on take their sizes and fonts at the player's scales.
  ui::applyScaleSettings();
  applyVolumeSettings();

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

  FrameRate frameRate(renderer);
  loop->setFrameRate(&frameRate);
  // The UI pass: speech boxes, then the view stack, then the software cursor over everything.
  renderer.addLayer(150, RenderPassTypes::UI, [&uiManager](Renderer& target, RenderLayer& layer, const PixelRect&) {
    uiManager.drawDialogues(target, layer);
  });
  renderer.addLayer(200, RenderPassTypes::UI,
                    [&uiManager](Renderer& target, RenderLayer& layer, const PixelRect&) { uiManager.draw(target, layer); });
  renderer.addLayer(260, RenderPassTypes::UI,
                    [&uiManager](Renderer& target, RenderLayer&, const PixelRect&) { uiManager.drawCursor(target); });
  renderer.addLayer(670, RenderPassTypes::Main, [](Renderer& target, RenderLayer&, const PixelRect&) {
    if (DebugRenderer* debug = DebugRenderer::instance()) debug->draw(target);
  });
  if (DebugRenderer* debug = DebugRenderer::instance()) debug->setEnable(var::GameEnableDeveloperMode.get());

  lua.set("showDebugInfo", var::GameEnableDeveloperMode.get());
  lua.set("isRunning", true);
  lua.set("isPaused", false);
  // Frame statistics, when the settings ask for them, cover the loop's frames and nothing else.
  FrameStatsReport frameStats(var::ProfilerFrameStats.get(), var::ProfilerFrameStatsSkip.get());
  if (luaGlobalIsTrue("isRunning")) {
    while (loop->frame()) {
    }
  }
  frameStats.finish();

  file::waitAll();
  // Script references go before the state does.
  loop.reset();
  DelayedCalls::clear();
  // The GPU objects and the window go while SDL and the GL driver are still there.
  renderer.shutdown();
  return scriptExitCode();
}

}  // namespace torvo
