#include "scripting/LuaApi.h"

namespace torvo {

// Vector, IntVector, PixelVector and TileVector: filled by the change that binds them.
void lua_expose_usertypes_Vector(binding::StateView state) {}

}  // namespace torvo
