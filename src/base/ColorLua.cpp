#include "scripting/LuaApi.h"

namespace torvo {

// Color: filled by the change that binds them.
void lua_expose_usertypes_Color(binding::StateView state) {}

}  // namespace torvo
