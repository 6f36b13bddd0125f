#pragma once

// The current scene: a Lua object made by a scene module of the game scripts, whose methods the
// main loop calls every frame. Loading another scene resets the world of the old one (every entity
// above the prefab prototypes, every system's state, the UI) and builds the new scene, which makes
// its own world from its `activate`.
//
// A scene module's value holds a table `scene` with a function `create` returning the scene
// object; every method of the object (activate, deactivate, updateStart, updateFixed, update,
// cleanup, the event handlers) is optional and looked up at each call.
//
// Each frame: updateStart; (not paused) the events the UI did not take; (not paused) updateFixed
// per fixed step; update; cleanup, right before EntityManager::cleanup.

#include "base/time/Time.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <string>
#include <string_view>

union SDL_Event;

namespace torvo {

class SceneManager {
public:
  // The manager while the "Scene" module runs, else null.
  static SceneManager* instance();

  SceneManager();
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Switches to the scene module `name`, synchronously. A module that cannot be required, or whose
  // create fails, leaves the previous (deactivated) scene object current.
  void load(std::string_view name);
  // The same, handing `data` to the new scene's activate (kept for the next scene that activates
  // when this load stops early).
  void load(std::string_view name, binding::Object data);
  // A new reference to the current scene object, nil when there is none.
  binding::Object get() const;

  // Offers an input event to the current scene's handler; true when the scene took it.
  bool handleEvent(const Vector& mouse, const SDL_Event& event);
  void updateStart(FrameTime frameTime);
  void updateFixed(FrameTime frameTime);
  void update(FrameTime frameTime);
  void cleanup();

  // Lets go of the scene and the pending data when their Lua state closes first.
  void releaseScripts(lua_State* L);

  binding::Object scene;
  binding::Object sceneData;
};

}  // namespace torvo
