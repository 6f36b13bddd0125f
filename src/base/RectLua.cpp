#include "scripting/LuaApi.h"

namespace torvo {

// Rect, PixelRect and TileRect: filled by the change that binds them.
void lua_expose_usertypes_Rectangle(binding::StateView state) {}

}  // namespace torvo
