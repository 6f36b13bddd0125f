#pragma once

// Calls from the entity code into script objects (scenes, script systems, script components).
// Every call is protected: a Lua error is logged at level 2 as the context, ": " and the error
// text, and the caller carries on. A function or method that is absent (nil) is skipped silently.

#include "base/Log.h"
#include "binding/Binding.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace torvo {

// The error text of a failed call, with its script positions mapped.
std::string scriptErrorText(const binding::CallResult& result);

// The field `name` of a table or userdata, read through its metatable; empty when the value has no
// fields or the read raised an error.
binding::Object scriptField(const binding::Object& object, const char* name);

// The first result (nil when there is none); empty when the function is absent or failed.
template <class... A>
std::optional<binding::Object> callScript(std::string_view context, const binding::Object& function, A&&... args) {
  if (!function.valid()) return std::nullopt;
  binding::ProtectedFunction protectedFunction(function);
  binding::CallResult result = protectedFunction.call(std::forward<A>(args)...);
  if (!result.valid()) {
    LOG_WARN << context << ": " << scriptErrorText(result);
    return std::nullopt;
  }
  lua_State* L = result.lua();
  if (result.count() == 0) {
    lua_pushnil(L);
    binding::Object nil(L, -1);
    lua_pop(L, 1);
    return nil;
  }
  return binding::Object(L, result.index(0));
}

// Calls object:name(args...).
template <class... A>
std::optional<binding::Object> callScriptMethod(std::string_view context, const binding::Object& object,
                                                const char* name, A&&... args) {
  return callScript(context, scriptField(object, name), object, std::forward<A>(args)...);
}

}  // namespace torvo
