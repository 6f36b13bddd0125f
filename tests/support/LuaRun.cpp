/*
 * Runs a Lua chunk and reduces its outcome, be it an error, nothing or a value, to one string.
 */
#include "support/LuaRun.h"

#include "scripting/Sol.h"

namespace torvo::test {

std::string runLua(binding::StateView state, const std::string& code) {
  binding::CallResult result = state.run(code);
  if (!result.valid()) return "error: " + result.error();
  if (result.count() == 0) return "";
  return luaToString(binding::Object(result.lua(), result.index(0)));  // in the result's own state
}

}  // namespace torvo::test
