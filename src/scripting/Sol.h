#pragma once

// The engine's calls into Lua and the services around script modules: every call from engine code
// into a script is protected, and a failure is logged at level 2 as the caller's context text,
// ": " and the error text mapped to TypeScript positions. The caller carries on.

#include "base/log/Log.h"
#include "binding/Binding.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvo {

// "scripts/ui/corestyle.lua" -> "scripts.ui.corestyle": the extension removed, "/" made ".".
std::string moduleName(const std::filesystem::path& path);

// Requires a module through `_require` (the package library's own require, even while hot reload
// has replaced the global). Failure: one level-2 line `require("name") error: ` and the mapped
// error text, and an empty object.
binding::Object requireModule(binding::StateView state, std::string_view name);

// Rewrites every "file.lua:N" position of a Lua error text into "file.ts:M" with the line from the
// global `__TS__sourcemap` of the calling thread's state ("data/" is dropped from the front).
// Without a source map the text is returned unchanged.
std::string mapLuaError(std::string_view text);
std::string mapLuaError(const binding::CallResult& result);

// The exception handler of every state: logs the exception at level 2 and raises its text.
int luaExceptionHandler(lua_State* L, const std::exception* exception, std::string_view description);

// The value's text as Lua's `tostring` gives it; a failing __tostring gives the value's type name.
std::string luaToString(const binding::Object& value);

namespace detail {
// The field `name` of a table or userdata (an ordinary read: __index takes part); empty when the
// value has no fields or the read failed.
binding::Object fieldOf(const binding::Object& object, const char* name);
}

// Calls the function when it is valid (a missing callback is normal: nothing happens).
template <class... A>
void callLua(std::string_view context, const binding::ProtectedFunction& function, A&&... args) {
  if (!function.valid()) return;
  binding::CallResult result = function.call(std::forward<A>(args)...);
  if (!result.valid()) {
    LOG_AT(log::Main, log::Warn) << context << ": " << mapLuaError(result);
  }
}
void callLua(std::string_view context, const binding::ProtectedFunction& function);

// The call's first result: for bool Lua truth (nothing returned gives false), for binding::Object
// a reference (nil when nothing was returned). Empty when the function is not valid or failed.
template <class R, class... A>
std::optional<R> callLuaResult(std::string_view context, const binding::ProtectedFunction& function, A&&... args) {
  if (!function.valid()) return std::nullopt;
  binding::CallResult result = function.call(std::forward<A>(args)...);
  if (!result.valid()) {
    LOG_AT(log::Main, log::Warn) << context << ": " << mapLuaError(result);
    return std::nullopt;
  }
  lua_State* L = result.lua();
  const int index = result.index(0);
  if constexpr (std::is_same_v<R, bool>) {
    return result.count() > 0 && lua_toboolean(L, index) != 0;
  } else if constexpr (std::is_same_v<R, binding::Object>) {
    if (result.count() == 0) {
      lua_pushnil(L);
      return binding::Object(L, -1);  // the result pops it with the rest
    }
    return binding::Object(L, index);
  } else {
    if (result.count() == 0 || !binding::detail::check<R>(L, index)) return std::nullopt;
    return result.get<R>(0);
  }
}

// Calls the method `name` of a script object (the object is the first argument) when it has one.
template <class R, class... A>
std::optional<R> callLuaMethod(const binding::Object& table, const char* name, A&&... args) {
  binding::Object field = detail::fieldOf(table, name);
  if (!field.valid()) return std::nullopt;
  static const std::string empty;
  return callLuaResult<R>(empty, binding::ProtectedFunction(field), table, std::forward<A>(args)...);
}

}  // namespace torvo
