#include "scripting/LuaApi.h"

namespace torvo {

// IntRange and FloatRange: filled by the change that binds them.
void lua_expose_usertypes_Range(binding::StateView state) {}

}  // namespace torvo
