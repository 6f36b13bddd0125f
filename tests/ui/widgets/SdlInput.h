#pragma once

// Synthesized SDL input for widget tests: the events the UI tree receives, and the modifier
// state that widgets read with SDL_GetModState.

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

namespace torvo::test::input {

inline SDL_Event mouseButton(bool down, uint8_t button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return event;
}
inline SDL_Event press(uint8_t button = SDL_BUTTON_LEFT) { return mouseButton(true, button); }
inline SDL_Event release(uint8_t button = SDL_BUTTON_LEFT) { return mouseButton(false, button); }

inline SDL_Event key(SDL_Keycode sym, bool down = true) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = sym;
  return event;
}

inline SDL_Event text(const std::string& typed) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, typed.c_str(), sizeof(event.text.text) - 1);
  return event;
}

inline SDL_Event wheel(int32_t y) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  return event;
}

// Holds modifier keys down for its lifetime.
class Modifiers {
public:
  explicit Modifiers(SDL_Keymod held) { SDL_SetModState(held); }
  ~Modifiers() { SDL_SetModState(KMOD_NONE); }
  Modifiers(const Modifiers&) = delete;
  Modifiers& operator=(const Modifiers&) = delete;
};

}  // namespace torvo::test::input
