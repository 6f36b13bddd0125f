#pragma once

#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <SDL2/SDL_events.h>

namespace torvo {

// Offers an SDL event to the matching handler method of a script object (a scene or a UI view):
// "handleKeyDown" for a key press, "handleMouseMotion" for mouse motion and so on. `mouse` is the
// caller's mouse position, passed instead of the event's own coordinates. True when a handler was
// called and answered true; a handler's error is logged and counts as false.
bool handleEventInLua(const binding::Object& handlers, const Vector& mouse, const SDL_Event& event);

}  // namespace torvo
