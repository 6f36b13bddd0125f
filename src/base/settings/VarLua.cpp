#include "base/settings/Var.h"
#include "scripting/LuaApi.h"

namespace torvo {

// Scripts may change settings variables; they cannot read them.
void lua_expose_usertypes_Var(binding::StateView state) {
  state.table("var").fn("set", [](std::string_view path, std::string_view text) { return var::set(path, text); });
}

}  // namespace torvo
