/*
 * Holds the current Lua scene object and forwards the main loop's calls to its methods. load()
 * deactivates the old object, resets entities, systems and UI, then runs the new module's create
 * and activate. The forwarding methods do nothing without a scene, and they call through a local
 * copy, so a scene that replaces itself from inside its own method stays referenced until that
 * method returns. Both Lua references are dropped through releaseScripts() when their state
 * closes.
 */
#include "core/Scene.h"

#include "base/log/Log.h"
#include "base/LuaState.h"
#include "base/Module.h"
#include "core/EntityManager.h"
#include "core/ScriptCall.h"
#include "core/SystemManager.h"
#include "profiler/Profiler.h"
#include "scripting/LuaApi.h"
#include "scripting/SdlEvents.h"
#include "ui/screens/UIManager.h"

#include <optional>

namespace torvo {

namespace {
// Set by the constructor, so the manager constructed last is the one instance() returns.
SceneManager* current = nullptr;
std::optional<SceneManager> storage;

// Makes the object refer to a nil in the main Lua state; the pop leaves the stack as it was.
void nilObject(binding::Object& object) {
  lua_State* L = luaState();
  lua_pushnil(L);
  object = binding::Object(L, -1);
  lua_pop(L, 1);
}
}  // namespace

namespace modules {
Module Scene(
    "Scene", {}, [] { storage.emplace(); }, [] { storage.reset(); });
}

SceneManager* SceneManager::instance() {
  return current;
}

SceneManager::SceneManager() {
  current = this;
}

SceneManager::~SceneManager() {
  // An older manager's end must not unset a newer one that has taken its place.
  if (current == this) current = nullptr;
}

void SceneManager::load(std::string_view name, binding::Object data) {
  // Stored before the load because activate is handed sceneData from there; a load that returns
  // early leaves it in place.
  sceneData = std::move(data);
  load(name);
}

void SceneManager::load(std::string_view name) {
  // The old scene object stays referenced while its own methods may still be running (a scene
  // may load another from inside update).
  const binding::Object old = scene;
  if (old.valid()) callScriptMethod("Scene deactivate error", old, "deactivate");

  // The reset follows deactivate, so the old scene can still reach its entities there, and
  // precedes the new module, so nothing that create or activate builds is swept away.
  EntityManager::instance().resetWithPrefabs();
  SystemManager::instance().reset();
  // The old scene's screens go before the new scene builds its own.
  if (UIManager* ui = UIManager::getInstance()) ui->clear();

  binding::State& state = luaState();
  binding::Object module = requireModule(state, name);
  if (module.empty()) return;
  binding::Object sceneTable = detail::fieldOf(module, "scene");
  if (sceneTable.type() != LUA_TTABLE) {
    LOG_WARN << "Scene module " << name << " has no scene table";
    return;
  }
  binding::Object create = detail::fieldOf(sceneTable, "create");
  std::optional<binding::Object> made = callLuaResult<binding::Object>("Scene create error", binding::ProtectedFunction(create));
  // Empty when create raised an error, which callLuaResult has been given the context for; a
  // result that is not a table is refused separately below.
  if (!made) return;
  if (made->type() != LUA_TTABLE) {
    LOG_WARN << "Scene " << name << " create did not return a table";
    return;
  }
  scene = std::move(*made);

  // Local copies, because activate may itself load another scene and so overwrite both members
  // while this call is still running.
  const binding::Object activated = scene;
  binding::Object data = sceneData;
  if (data.empty()) nilObject(data);
  callScriptMethod("Scene activate error", activated, "activate", data);
  // Dropped once handed over, so a later load without data passes nil to its scene.
  sceneData.reset();
}

binding::Object SceneManager::get() const {
  if (scene.valid()) return scene;
  binding::Object nil;
  nilObject(nil);
  return nil;
}

void SceneManager::updateStart(FrameTime frameTime) {
  profiler::Zone zone("Scene Start Update");
  if (const binding::Object object = scene; object.valid()) {
    callScriptMethod("SceneManager::updateStart error", object, "updateStart", frameTime);
  }
}

void SceneManager::updateFixed(FrameTime frameTime) {
  profiler::Zone zone("Scene Fixed Update");
  if (const binding::Object object = scene; object.valid()) {
    callScriptMethod("SceneManager::updateFixed error", object, "updateFixed", frameTime);
  }
}

bool SceneManager::handleEvent(const Vector& mouse, const SDL_Event& event) {
  profiler::Zone zone("Scene Handle Event");
  const binding::Object object = scene;
  // Without a scene the answer is false, so the event counts as not taken.
  return object.valid() && handleEventInLua(object, mouse, event);
}

void SceneManager::update(FrameTime frameTime) {
  profiler::Zone zone("Scene Update");
  if (const binding::Object object = scene; object.valid()) {
    callScriptMethod("SceneManager::update error", object, "update", frameTime);
  }
}

void SceneManager::cleanup() {
  if (const binding::Object object = scene; object.valid()) {
    callScriptMethod("SceneManager::cleanup error", object, "cleanup");
  }
}

void SceneManager::releaseScripts(lua_State* L) {
  auto inState = [L](const binding::Object& object) {
    // An object may have been created through a coroutine's lua_State, so the main states are
    // compared and not the raw pointers.
    return object.lua() != nullptr && binding::detail::mainState(object.lua()) == L;
  };
  if (inState(scene)) scene.reset();
  if (inState(sceneData)) sceneData.reset();
}

void lua_expose_usertypes_SceneManager(binding::StateView state) {
  state.usertype<SceneManager>("SceneManager")
      .fn("load",
          [](std::string_view name) {
            // Without a running manager, load does nothing and get below returns nil, so scripts
            // need no check of their own.
            if (SceneManager* manager = SceneManager::instance()) manager->load(name);
          },
          [](std::string_view name, binding::Object data) {
            if (SceneManager* manager = SceneManager::instance()) manager->load(name, std::move(data));
          })
      .fn("get", [](lua_State* L) {
        if (SceneManager* manager = SceneManager::instance()) return manager->get();
        lua_pushnil(L);
        binding::Object nil(L, -1);
        lua_pop(L, 1);
        return nil;
      });
  // The hook captures the main state, since the given view may belong to a coroutine, and looks
  // the manager up only at closing time, when it may already be gone.
  lua_State* L = binding::detail::mainState(state.lua());
  state.onClose([L] {
    if (SceneManager* manager = SceneManager::instance()) manager->releaseScripts(L);
  });
}

}  // namespace torvo
