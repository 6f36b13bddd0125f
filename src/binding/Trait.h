#pragma once

// The one thing a value type's own header needs to plug into the Lua binding: a declaration of
// `Trait`. Specialize it beside the type:
//
//   template <> struct binding::Trait<HashedString> {
//     static bool check(lua_State* L, int index);          // strict test, picks overloads
//     static HashedString get(lua_State* L, int index);    // reads; throws binding::Error on bad input
//     static int push(lua_State* L, const HashedString&);  // pushes; returns the count of values
//     static constexpr const char* name = "HashedString";  // what argument errors say is expected
//   };
//
// Types without a Trait are usertypes: userdata registered with StateView::usertype.
struct lua_State;

namespace torvo::binding {

template <class T, class Enable = void>
struct Trait;

}  // namespace torvo::binding
