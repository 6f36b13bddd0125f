/*
 * Lets bound functions take a HashedString from Lua either as a plain string, hashed and interned
 * on the way in, or as a userdata. The usertype and the `hash` table registered below work on the
 * same hashes.
 */
#include "base/HashedString.h"
#include "binding/Binding.h"
#include "scripting/LuaApi.h"

namespace torvo::binding {

bool Trait<HashedString>::check(lua_State* L, int index) {
  // Tests the exact Lua type, so a number is not accepted as a name although Lua could convert it
  // to a string.
  return lua_type(L, index) == LUA_TSTRING || detail::isObject(L, index, detail::typeFor<HashedString>());
}

HashedString Trait<HashedString>::get(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    // The size keeps embedded NULs in the view, but hashing stops at the first one: "a\0b" gets
    // the hash of "a".
    return HashString(std::string_view(text, size));
  }
  return *static_cast<HashedString*>(detail::objectAt(L, index, detail::typeFor<HashedString>()));
}

int Trait<HashedString>::push(lua_State* L, const HashedString& value) {
  detail::pushValue<HashedString>(L, value);
  return 1;
}

}  // namespace torvo::binding

namespace torvo {

void lua_expose_usertypes_HashedString(binding::StateView state) {
  // `value` casts the hash to a signed 64-bit integer, so a hash with its top bit set becomes
  // negative; hash_str below does the same and the two stay comparable.
  state.usertype<HashedString>("HashedString")
      .fn("value", [](const HashedString& name) { return static_cast<int64_t>(name.hash); })
      .fn("str", [](const HashedString& name) { return name.text; })  // nil when empty
      .fn("isEmpty", &HashedString::isEmpty)
      .fn("clear", &HashedString::clear)
      .meta(binding::Meta::ToString, [](const HashedString& name) { return toString(name); })
      .meta(binding::Meta::Eq, [](const HashedString& a, const HashedString& b) { return a == b; });
  state.table("hash")
      .fn("hash_str32", [](std::string_view text) { return hash_str32(text); })
      .fn("hash_str", [](std::string_view text) { return static_cast<int64_t>(hash_str(text)); });
}

}  // namespace torvo
