/*
 * Defines the OpenGL function pointers of the list, null at first, and has load() look each up by
 * name; a missing one is logged and the loop goes on, so one run reports them all.
 */
#include "gpu/gl/Functions.h"

#include "base/log/Log.h"

#include <SDL2/SDL.h>

namespace torvo::gpu::gl {

#define TORVO_GL_DEFINE(type, name) type name = nullptr;
TORVO_GL_FUNCTIONS(TORVO_GL_DEFINE)
#undef TORVO_GL_DEFINE

bool load() {
  bool complete = true;
#define TORVO_GL_LOAD(type, name)                                          \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));             \
  if (!name) {                                                             \
    LOG_FAIL << "OpenGL function " << #name << " is not available";       \
    complete = false;                                                      \
  }
  TORVO_GL_FUNCTIONS(TORVO_GL_LOAD)
#undef TORVO_GL_LOAD
  return complete;
}

}  // namespace torvo::gpu::gl
