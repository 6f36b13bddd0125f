#include "core/input/InputManager.h"

#include "base/Module.h"
#include "system/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <optional>

namespace torvo {

namespace {
InputManager* current = nullptr;
std::optional<InputManager> storage;

// Right shift and right ctrl count as their left keys; of the rest only left shift, left ctrl
// and left alt take part in choosing a binding (right alt is AltGr on many layouts).
constexpr uint32_t PrimaryModifiers = KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT;

uint32_t foldModifiers(uint32_t held) {
  if (held & KMOD_RSHIFT) held |= KMOD_LSHIFT;
  if (held & KMOD_RCTRL) held |= KMOD_LCTRL;
  return held & PrimaryModifiers;
}
}  // namespace

namespace modules {
Module Input(
    "Input", {},
    [] {
      storage.reset();
      storage.emplace();
    },
    [] { storage.reset(); });
}  // namespace modules

InputManager::InputManager() { current = this; }

InputManager::~InputManager() {
  if (current == this) current = nullptr;
}

InputManager* InputManager::instance() { return current; }

// Of the bindings that match the event and whose modifiers are all held, the ones naming the
// most held modifiers are applied: with shift held, Shift+A wins over plain A. When bindings
// naming the same number of modifiers disagree on which (Ctrl+X and Shift+X with both held),
// nothing is applied.
void InputManager::handleEvent(const SDL_Event& event) {
  candidates_.clear();
  for (const auto& [id, input] : inputs_) {
    if (!input->enabled) continue;
    for (const auto& action : input->actions) {
      if (action->isDisabled) continue;
      for (const auto& binding : action->inputs) {
        if (binding && binding->matches(event)) candidates_.push_back(binding.get());
      }
    }
  }
  if (candidates_.empty()) return;

  const bool isKey = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  const uint32_t held = foldModifiers(isKey ? event.key.keysym.mod : static_cast<uint32_t>(SDL_GetModState()));
  std::erase_if(candidates_, [held](const GameInput* binding) { return (binding->modifier & held) != binding->modifier; });

  // What is left names held modifiers only, so no more of them than `held` has.
  const int heldCount = std::popcount(held);
  uint32_t named[4] = {};
  for (const GameInput* binding : candidates_) named[binding->modifierCount] |= binding->modifier;
  for (int count = heldCount; count >= 0; --count) {
    const int bits = std::popcount(named[count]);
    if (bits > count) return;
    if (bits < count) continue;
    for (GameInput* binding : candidates_) {
      if (binding->modifierCount == count) binding->apply(event);
    }
    return;
  }
}

// Listeners may create, replace and destroy contexts while they run: the step walks the
// contexts as they were when it began, each held until the step ends.
void InputManager::updateFixed(const FrameTime& time) {
  stepping_.clear();
  for (const auto& [id, input] : inputs_) stepping_.push_back(input);
  for (const auto& input : stepping_) input->updateFixed(time);
  stepping_.clear();
}

std::shared_ptr<Input> InputManager::create(uint32_t id) {
  auto input = std::make_shared<Input>();
  inputs_.insert_or_assign(id, input);
  return input;
}

std::shared_ptr<Input> InputManager::get(uint32_t id) const {
  const auto found = inputs_.find(id);
  return found == inputs_.end() ? nullptr : found->second;
}

uint32_t InputManager::getModifier() { return static_cast<uint32_t>(SDL_GetModState()); }

Vector InputManager::getMousePosition() {
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  return Vector(static_cast<float>(x), static_cast<float>(y));
}

// The renderer's window, whether or not it has the mouse: SDL's default (the window with mouse
// focus) is none while the pointer is elsewhere, and always none under the offscreen driver.
// Before the renderer has opened its window nothing moves.
void InputManager::warpMouse(const PixelVector& position) {
  const Renderer* renderer = Renderer::instance();
  SDL_Window* window = renderer != nullptr ? renderer->getWindow() : nullptr;
  if (window != nullptr) SDL_WarpMouseInWindow(window, position.x, position.y);
}

void InputManager::releaseScripts(lua_State* L) {
  for (const auto& [id, input] : inputs_) {
    for (const auto& action : input->actions) {
      action->onChange.releaseLua(L);
      action->whilePressed.releaseLua(L);
    }
  }
}

}  // namespace torvo
