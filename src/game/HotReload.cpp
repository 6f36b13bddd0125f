/*
 * Reloads edited Lua scripts in the running game. The replacement `require` notes, for a requested
 * module, the module that asked for it. When a file changes, its path becomes a dotted module
 * name, that name is dropped from Lua's table of loaded modules, and the recorded dependents and
 * then the module itself are required again. Both halves share one map, so running scripts fills
 * the record that the next reload uses.
 */
#include "game/HotReload.h"

#include "base/log/Log.h"
#include "base/time/WallTime.h"
#include "core/resource/Resource.h"
#include "file/FileQueries.h"
#include "file/Paths.h"
#include "scripting/Sol.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>

namespace torvo::hotreload {
namespace {

// Main thread only; never saved.
absl::flat_hash_map<std::string, std::vector<std::string>>& scriptDependents() {
  // The key is the name as passed to `require`; the value holds names made by `moduleOfSource`.
  static absl::flat_hash_map<std::string, std::vector<std::string>> dependents;
  return dependents;
}

std::string_view withoutFirstComponent(std::string_view path) {
  const size_t slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

// "ui/menu.lua" -> "ui.menu"
std::string dottedModule(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // Cuts an extension off the last component only: "a.b/c" keeps its dot, and so does "ui/.lua",
  // where the dot comes right after the slash.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1)) path = path.substr(0, dot);
  std::string module(path);
  std::replace(module.begin(), module.end(), '/', '.');
  return module;
}

// Lua's package library skips a module found in `package.loaded`, so clearing the entry lets the
// next require run the file again.
void forget(lua_State* L, const std::string& module) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_pushnil(L);
  lua_setfield(L, -2, module.c_str());
  lua_pop(L, 2);
}

// The `source` of the function that called require: level 2 as debug.getinfo counts from inside
// require. Empty when debug.getinfo fails or gives no source text.
std::string callerSource(lua_State* L) {
  const int top = lua_gettop(L);
  // The handler sits at top + 1, below the function and its argument, which is the index
  // `lua_pcall` gets.
  lua_rawgeti(L, LUA_REGISTRYINDEX, binding::detail::messageHandler(L));
  lua_getglobal(L, "debug");
  std::string source;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "getinfo");
    lua_remove(L, -2);
    lua_pushinteger(L, 2);
    if (lua_pcall(L, 1, 1, top + 1) == 0 && lua_istable(L, -1)) {
      lua_getfield(L, -1, "source");
      if (lua_type(L, -1) == LUA_TSTRING) source = lua_tostring(L, -1);
    }
  }
  // Drops whatever the path taken left on the stack; `source` is already a copy by then.
  lua_settop(L, top);
  return source;
}

// The Lua global `require` while hot reloading: records the caller as a dependent of the module,
// then requires it. Exactly one result: the module's value, or nil when loading failed.
int recordingRequire(lua_State* L) {
  // C++ exceptions must not travel through Lua's C frames, so they become Lua errors here.
  try {
    const std::string name = luaToString(binding::Object(L, 1));
    LOG_INFO << "require " << name;
    const std::string source = callerSource(L);
    // Recorded before loading, so a dependent is known even when the module fails to load.
    if (!source.empty()) scriptDependents()[name].push_back(moduleOfSource(source));
    requireModule(binding::StateView(L), name).push(L);
    return 1;
  } catch (const std::exception& error) {
    return luaL_error(L, "%s", error.what());
  }
}

}  // namespace

// "@./data/scripts/ui/menu.lua" loses "@./", then "data/", then "scripts/", and ends as "ui.menu".
// A source without a slash gives an empty name.
std::string moduleOfSource(std::string_view source) {
  std::string path;
  if (source.size() > 2 && (source.starts_with("@.\\") || source.starts_with("@./"))) path = source.substr(3);
  else path = source.substr(std::min<size_t>(1, source.size()));
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string_view rest = path;
  if (rest.starts_with("data")) rest = withoutFirstComponent(rest);
  return dottedModule(withoutFirstComponent(rest));
}

void installRequire(binding::StateView state) {
  lua_pushcfunction(state.lua(), &recordingRequire);
  lua_setglobal(state.lua(), "require");
}

// The reference points into the map, so it may dangle once another require adds an entry; copy the
// list to keep it.
const std::vector<std::string>& dependentsOf(const std::string& module) {
  static const std::vector<std::string> none;
  const auto it = scriptDependents().find(module);
  return it == scriptDependents().end() ? none : it->second;
}

int64_t reloadChangedFile(void* context, const std::string& path) {
  if (context == nullptr) return -1;
  binding::StateView state(*static_cast<binding::State*>(context));
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  if (name == "lualib_bundle.lua") return 0;

  LOG_INFO << "CurrentTime is " << TimeStamp{wallNow(), 23};
  if (!file::exists(path)) return 0;  // deleted
  if (resource::reloadChangedFile(path)) return 0;
  // An extension in capitals is not a script.
  if (file::extensionOf(name) != ".lua") return 0;
  LOG_INFO << "Reloading script " << path;
  const std::string module = dottedModule(withoutFirstComponent(path));
  forget(state.lua(), module);

  // Moved out first because re-run dependents call `require`, which appends to this same map while
  // the loop runs. Starting from an empty list also keeps entries from doubling with each reload.
  std::vector<std::string> dependents = std::move(scriptDependents()[module]);
  scriptDependents()[module].clear();
  for (const std::string& dependent : dependents) {
    if (auto it = scriptDependents().find(dependent); it != scriptDependents().end()) it->second.clear();
    forget(state.lua(), dependent);
    requireModule(state, dependent);
  }
  // Covers a module with no recorded dependents too.
  requireModule(state, module);
  return 0;
}

}  // namespace torvo::hotreload
