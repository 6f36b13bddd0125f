/*
 * Makes the input classes usable from Lua: binding kinds, actions, contexts and the registry.
 * Scripts reach contexts through the registry's functions, fill an action's `inputs` with bindings
 * made by `new`, and listen on its two events. The fixed-step and event-handling calls are not
 * bound, so stepping stays with C++. When the Lua state closes, the listeners it left on
 * registered actions are dropped.
 */
#include "core/input/InputManager.h"

#include "scripting/LuaApi.h"

#include <memory>
#include <stdexcept>

namespace torvo {

namespace {

// Throws instead of handing out null, so the lambdas below can use the result without a test.
InputManager& manager() {
  InputManager* input = InputManager::instance();
  if (!input) throw std::runtime_error("InputManager is not running");
  return *input;
}

// A binding kind: made shared through `new`, shown and compared through its own operators.
template <class T, class... Args>
binding::Usertype<T> bindingKind(binding::StateView state, const char* name) {
  // Args are spelled out by the caller, because the factory must have a concrete parameter list
  // for Lua's arguments to be converted to.
  auto type = state.usertype<T>(name);
  type.template bases<GameInput>()
      .factory([](Args... args) { return std::make_shared<T>(args...); })
      .meta(binding::Meta::ToString, [](const T& input) { return toString(input); })
      .meta(binding::Meta::Eq, [](const T& a, const T& b) { return a == b; });
  return type;
}

}  // namespace

void lua_expose_usertypes_Input(binding::StateView state) {
  state.usertype<GameInput>("GameInput").field("priorityInputs", &GameInput::priorityInputs);
  bindingKind<KeyInput, int32_t, uint32_t>(state, "KeyInput");
  bindingKind<MouseInput, uint8_t, uint8_t, uint32_t>(state, "MouseInput");
  bindingKind<JoyButtonInput, int32_t, uint8_t>(state, "JoyButtonInput");
  bindingKind<JoyAxisInput, int32_t, uint8_t, IntRange>(state, "JoyAxisInput");
  bindingKind<ComboInput>(state, "ComboInput").field("inputs", &ComboInput::inputs);

  state.usertype<InputAction>("InputAction")
      .fn("clear", &InputAction::clear)
      .fn("requireRelease", &InputAction::requireRelease)
      .fn("reset", &InputAction::reset)
      .field("inputs", &InputAction::inputs)
      .field("isDisabled", &InputAction::isDisabled)
      .field("requiresRelease", &InputAction::requiresRelease)
      .field("isPressed", &InputAction::isPressed)
      .field("justPressed", &InputAction::justPressed)
      .field("justReleased", &InputAction::justReleased)
      .field("elapsed", &InputAction::elapsed)
      .field("onChange", &InputAction::onChange)
      .field("whilePressed", &InputAction::whilePressed)
      .meta(binding::Meta::ToString, [](const InputAction& action) { return toString(action); });

  state.usertype<Input>("Input")
      .fn("create", &Input::create)
      .fn("destroy", &Input::destroy)
      .fn("disable", &Input::disable)
      .fn("enable", &Input::enable)
      .fn("isEnabled", &Input::isEnabled)
      .fn("reset", &Input::reset);

  // The first four look the registry up on each call, so scripts hold no pointer to it and a
  // restarted module is picked up. The other three are static and need no running registry.
  state.usertype<InputManager>("InputManager")
      .fn("clear", [] { manager().clear(); })
      .fn("create", [](uint32_t id) { return manager().create(id); })
      .fn("destroy", [](uint32_t id) { manager().destroy(id); })
      .fn("get", [](uint32_t id) { return manager().get(id); })
      .fn("getModifier", &InputManager::getModifier)
      .fn("getMousePosition", &InputManager::getMousePosition)
      .fn("warpMouse", &InputManager::warpMouse);

  // Actions keep Lua listeners: the registry lets go of them before the state closes.
  lua_State* L = binding::detail::mainState(state.lua());
  // The registry is looked up when the state closes, not captured now, since the module may have
  // stopped by then.
  state.onClose([L] {
    if (InputManager* input = InputManager::instance()) input->releaseScripts(L);
  });
}

}  // namespace torvo
