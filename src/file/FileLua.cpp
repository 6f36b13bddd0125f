#include "scripting/LuaApi.h"

namespace torvo {

// FileInfo and the table file: filled by the change that binds them.
void lua_expose_usertypes_File(binding::StateView state) {}

}  // namespace torvo
