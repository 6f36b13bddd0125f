#include "scripting/LuaApi.h"

namespace torvo {

// the table utils: filled by the change that binds them.
void lua_expose_usertypes_Utils(binding::StateView state) {}

}  // namespace torvo
