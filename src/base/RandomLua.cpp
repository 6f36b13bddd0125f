#include "scripting/LuaApi.h"

namespace torvo {

// Random and Generator: filled by the change that binds them.
void lua_expose_usertypes_Random(binding::StateView state) {}

}  // namespace torvo
