/*
 * Keeps one Lua state per thread and builds it on demand. createLuaState works in a set order:
 * libraries come before the registrations, and the search path and `_require` are in place before
 * the script debugger is loaded, because that load goes through `_require`.
 */
#include "base/LuaState.h"

#include "base/log/Log.h"
#include "profiler/ProfilerLua.h"
#include "scripting/LuaApi.h"
#include "scripting/Sol.h"

#include <string>

namespace torvo {
namespace {

// True from the start of a build, not from its end; luaState clears it again if the build throws.
thread_local bool built = false;
thread_local std::optional<binding::State> threadState;

void openLibraries(lua_State* L) {
  struct Library {
    const char* name;
    lua_CFunction open;
  };
  static constexpr Library Libraries[] = {
      {"_G", luaopen_base},    {"bit32", luaopen_bit}, {"ffi", luaopen_ffi},       {"jit", luaopen_jit},
      {"debug", luaopen_debug}, {"io", luaopen_io},     {"math", luaopen_math},     {"os", luaopen_os},
      {"package", luaopen_package}, {"string", luaopen_string}, {"table", luaopen_table}};
  for (const Library& library : Libraries) {
    lua_pushcfunction(L, library.open);
    lua_pushstring(L, library.name);
    // Each opener gets its name as the one argument and leaves one result, which the pop at the
    // end of the pass removes.
    lua_call(L, 1, 1);
    if (library.open == luaopen_bit) {
      // LuaJIT's bit library, known to the scripts as bit32 (it records itself as bit too).
      luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 16);
      // Copies the module from below _LOADED so that it can be stored there as bit32;
      // require("bit32") then finds it, as the global does.
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, library.name);
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_setglobal(L, library.name);
    } else if (library.open == luaopen_ffi) {
      // LuaJIT's ffi opener only records the module in package.loaded; scripts use the global.
      lua_pushvalue(L, -1);
      lua_setglobal(L, library.name);
    }
    lua_pop(L, 1);
  }
}

void prependSearchPath(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  // Copied before the pop, since `text` points into the Lua string. For require("a.b") the first
  // path tried is data/scripts/a/b.lua, ahead of the default ones.
  const std::string path = "data/scripts/?.lua;data/scripts/?/init.lua;" + std::string(text ? text : "", size);
  lua_pop(L, 1);
  lua_pushlstring(L, path.data(), path.size());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);
}

void startScriptDebugger(binding::StateView state) {
  binding::ProtectedFunction require = state.get<binding::ProtectedFunction>("_require");
  binding::Object debugger;
  {
    binding::CallResult result = require.call("lldebugger");
    // The call is protected, so a missing module ends up here and the state is still built, just
    // without a debugger.
    if (!result.valid()) {
      LOG_DEBUG << "Failed to start script debugger";
      return;
    }
    if (result.count() > 0) debugger = binding::Object(result.lua(), result.index(0));
  }
  // A module that is not a table has no `start`: nothing to call.
  binding::Object start = detail::fieldOf(debugger, "start");
  callLua("Failed to start script debugger", binding::ProtectedFunction(start));
}

}  // namespace

void createLuaState(std::optional<binding::State>& storage) {
  binding::State& state = storage.emplace();
  openLibraries(state);
  lua_expose_usertypes_All(state);
  lua_expose_usertypes_Extra(state);
  state.setExceptionHandler(&luaExceptionHandler);
  prependSearchPath(state);
  state.set("_require", state.get("require"));
  startScriptDebugger(state);
  profiler::pushLuaTable(state);
  lua_setglobal(state, "tracy");
}

binding::State& luaState() {
  if (built) return *threadState;
  // Set before building, so that a luaState() call made during the build returns the state under
  // construction instead of starting a second build.
  built = true;
  try {
    createLuaState(threadState);
  } catch (...) {
    built = false;
    threadState.reset();
    throw;
  }
  return *threadState;
}

}  // namespace torvo
