#include "base/HashedString.h"
#include "binding/Binding.h"

namespace torvo::binding {

bool Trait<HashedString>::check(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING || detail::isObject(L, index, detail::typeFor<HashedString>());
}

HashedString Trait<HashedString>::get(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return HashString(std::string_view(text, size));
  }
  return *static_cast<HashedString*>(detail::objectAt(L, index, detail::typeFor<HashedString>()));
}

int Trait<HashedString>::push(lua_State* L, const HashedString& value) {
  detail::pushValue<HashedString>(L, value);
  return 1;
}

}  // namespace torvo::binding
