/*
 * Turns one SDL event into at most one call of a Lua handler. The switch picks the handler's name,
 * the log context and the arguments from the event's type; offer then looks the handler up, calls
 * it protected with the script object as first argument and reduces the outcome to a bool. An
 * object without the handler, a failed call and an unlisted event type all give false, so the
 * caller can treat false as "not consumed" and offer the event elsewhere.
 */
#include "scripting/SdlEvents.h"

#include "scripting/Sol.h"

namespace torvo {
namespace {

// Calls handlers[name](handlers, args...) when the handler exists.
template <class... A>
bool offer(const binding::Object& handlers, const char* name, const char* context, A&&... args) {
  // Looked up anew for each event, so a handler that a script adds or replaces takes effect at the
  // next event.
  const binding::Object handler = detail::fieldOf(handlers, name);
  if (!handler.valid()) return false;
  // The answer follows Lua truth: a handler that returns nothing or nil gives false, while one
  // that returns 0 or "" gives true.
  return callLuaResult<bool>(context, binding::ProtectedFunction(handler), handlers, std::forward<A>(args)...)
      .value_or(false);
}

}  // namespace

// The argument order differs between events and is part of the script interface: key handlers get
// the state first and the key code last, mouse-button handlers the state before the position, the
// joystick and controller button handlers the state before the button.
bool handleEventInLua(const binding::Object& handlers, const Vector& mouse, const SDL_Event& event) {
  if (!handlers.valid()) return false;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      // SDL reports many window changes under this one type. Only the size change is passed on,
      // with the new width in data1 and the new height in data2.
      if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) return false;
      return offer(handlers, "handleWindowSizeChanged", "handleEvent SDL_WINDOWEVENT_SIZE_CHANGED error",
                   event.window.data1, event.window.data2);
    case SDL_KEYDOWN:
      // Held keys repeat this event. The repeat flag is neither tested nor passed on, so the
      // handler is called for repeats too.
      return offer(handlers, "handleKeyDown", "handleEvent SDL_KEYDOWN error", event.key.state, event.key.keysym.mod,
                   event.key.keysym.sym);
    case SDL_KEYUP:
      return offer(handlers, "handleKeyUp", "handleEvent SDL_KEYUP error", event.key.state, event.key.keysym.mod,
                   event.key.keysym.sym);
    case SDL_MOUSEMOTION:
      // The movement comes from the event itself, unlike the position, so a caller that scales or
      // shifts `mouse` does not change it.
      return offer(handlers, "handleMouseMotion", "handleEvent SDL_MOUSEMOTION error", mouse,
                   Vector(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)));
    case SDL_MOUSEBUTTONDOWN:
      return offer(handlers, "handleMouseButtonDown", "handleEvent SDL_MOUSEBUTTONDOWN error", event.button.state,
                   mouse, event.button.button, event.button.clicks);
    case SDL_MOUSEBUTTONUP:
      return offer(handlers, "handleMouseButtonUp", "handleEvent SDL_MOUSEBUTTONUP error", event.button.state, mouse,
                   event.button.button, event.button.clicks);
    case SDL_MOUSEWHEEL:
      // Wheel handlers get the scroll amounts but no mouse position.
      return offer(handlers, "handleMouseWheel", "handleEvent SDL_MOUSEWHEEL error", event.wheel.x, event.wheel.y);
    case SDL_JOYAXISMOTION:
      return offer(handlers, "handleJoyAxisMotion", "handleEvent SDL_JOYAXISMOTION error", event.jaxis.which,
                   event.jaxis.axis, event.jaxis.value);
    case SDL_JOYBALLMOTION:
      // The ball's movement goes out as a PixelVector, where mouse motion uses a float Vector.
      return offer(handlers, "handleJoyBallMotion", "handleEvent SDL_JOYBALLMOTION error", event.jball.which,
                   event.jball.ball, PixelVector(event.jball.xrel, event.jball.yrel));
    case SDL_JOYHATMOTION:
      return offer(handlers, "handleJoyHatMotion", "handleEvent SDL_JOYHATMOTION error", event.jhat.which,
                   event.jhat.hat, event.jhat.value);
    case SDL_JOYBUTTONDOWN:
      return offer(handlers, "handleJoyButtonDown", "handleEvent SDL_JOYBUTTONDOWN error", event.jbutton.which,
                   event.jbutton.state, event.jbutton.button);
    case SDL_JOYBUTTONUP:
      return offer(handlers, "handleJoyButtonUp", "handleEvent SDL_JOYBUTTONUP error", event.jbutton.which,
                   event.jbutton.state, event.jbutton.button);
    case SDL_JOYDEVICEADDED:
      // For an added device SDL puts a device index in `which`; the removal, axis and button
      // events carry an instance id instead, so scripts cannot match the two directly.
      return offer(handlers, "handleJoyDeviceAdded", "handleEvent SDL_JOYDEVICEADDED error", event.jdevice.which);
    case SDL_JOYDEVICEREMOVED:
      return offer(handlers, "handleJoyDeviceRemoved", "handleEvent SDL_JOYDEVICEREMOVED error", event.jdevice.which);
    case SDL_CONTROLLERAXISMOTION:
      // SDL can report one gamepad both as joystick and as controller, so a script with both kinds
      // of handler may see an input twice.
      return offer(handlers, "handleControllerAxisMotion", "handleEvent SDL_CONTROLLERAXISMOTION error",
                   event.caxis.which, event.caxis.axis, event.caxis.value);
    case SDL_CONTROLLERBUTTONDOWN:
      return offer(handlers, "handleControllerButtonDown", "handleEvent SDL_CONTROLLERBUTTONDOWN error",
                   event.cbutton.which, event.cbutton.state, event.cbutton.button);
    case SDL_CONTROLLERBUTTONUP:
      return offer(handlers, "handleControllerButtonUp", "handleEvent SDL_CONTROLLERBUTTONUP error",
                   event.cbutton.which, event.cbutton.state, event.cbutton.button);
    case SDL_CONTROLLERDEVICEADDED:
      return offer(handlers, "handleControllerDeviceAdded", "handleEvent SDL_CONTROLLERDEVICEADDED error",
                   event.cdevice.which);
    case SDL_CONTROLLERDEVICEREMOVED:
      return offer(handlers, "handleControllerDeviceRemoved", "handleEvent SDL_CONTROLLERDEVICEREMOVED error",
                   event.cdevice.which);
    default:
      return false;
  }
}

}  // namespace torvo
