/*
 * Gives the error text of a script call and reads named fields of script objects.
 */
#include "core/ScriptCall.h"

namespace torvo {

std::string scriptErrorText(const binding::CallResult& result) {
  return result.error();
}

namespace {
int readField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
}  // namespace

binding::Object scriptField(const binding::Object& object, const char* name) {
  const int type = object.type();
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) return {};
  lua_State* L = object.lua();
  // The lookup runs under lua_pcall because an __index metamethod may raise an error; a failure
  // then yields an empty object.
  lua_pushcfunction(L, &readField);
  object.push(L);
  lua_pushstring(L, name);
  if (lua_pcall(L, 2, 1, 0) != 0) {
    lua_pop(L, 1);
    return {};
  }
  binding::Object field(L, -1);
  lua_pop(L, 1);
  return field;
}

}  // namespace torvo
