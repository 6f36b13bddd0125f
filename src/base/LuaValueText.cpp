/*
 * Turns a Lua stack value into log text through luaToString.
 */
#include "base/LuaValueText.h"

#include "scripting/Sol.h"

namespace torvo {

void appendLuaValue(TextOut& line, lua_State* L, int index) { line << luaToString(binding::Object(L, index)); }

}  // namespace torvo
