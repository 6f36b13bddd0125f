#pragma once

#include "base/time/Time.h"
#include "base/math/Vector.h"
#include "core/input/Input.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <memory>
#include <vector>

union SDL_Event;

namespace torvo {

// The registry of input contexts under the ids scripts give them. The main loop hands it every
// SDL event that the UI and the scene left alone, and steps it once per unpaused fixed step.
// The module "Input" makes one when it starts and destroys it when it stops.
class InputManager {
public:
  InputManager();
  ~InputManager();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // The running registry, or null outside the module's life.
  static InputManager* instance();

  // Offers the event to the bindings of every enabled context. When several bindings match, the
  // ones naming the most held modifiers win (see InputManager.cpp).
  void handleEvent(const SDL_Event& event);
  // Steps every context, enabled or not; the visiting order is the registry's own.
  void updateFixed(const FrameTime& time);

  // A new enabled context under the id, in place of any earlier one.
  std::shared_ptr<Input> create(uint32_t id);
  // The context under the id, or null.
  std::shared_ptr<Input> get(uint32_t id) const;
  void destroy(uint32_t id) { inputs_.erase(id); }
  void clear() { inputs_.clear(); }

  // SDL's modifier state as it is (both sides of each modifier).
  static uint32_t getModifier();
  static Vector getMousePosition();
  // Moves the pointer inside the renderer's window (nothing before it is open).
  static void warpMouse(const PixelVector& position);

  // Drops the Lua listeners of every action that live in the state L.
  void releaseScripts(lua_State* L);

private:
  absl::flat_hash_map<uint32_t, std::shared_ptr<Input>> inputs_;
  // Scratch lists kept between calls, so that events and steps allocate nothing.
  std::vector<GameInput*> candidates_;
  std::vector<std::shared_ptr<Input>> stepping_;
};

}  // namespace torvo
