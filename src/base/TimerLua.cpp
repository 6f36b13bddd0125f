#include "scripting/LuaApi.h"

namespace torvo {

// Timer and GameTimer: filled by the change that binds them.
void lua_expose_usertypes_Timer(binding::StateView state) {}

}  // namespace torvo
