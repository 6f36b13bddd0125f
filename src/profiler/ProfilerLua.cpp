/*
 * Gives Lua scripts the profiler hooks as a table of functions. The four begin variants differ in
 * whether they take a name and a depth, and all go through one helper; the others forward straight
 * to the C++ hooks.
 */
#include "profiler/ProfilerLua.h"

#include "binding/Binding.h"
#include "profiler/Profiler.h"

#include <string>

namespace torvo::profiler {
namespace {

// The Lua caller's position, "source:line", for zones named by where they begin.
std::string callerLocation(lua_State* L) {
  lua_Debug ar;
  // Level 0 is the running C function, level 1 its caller; without that information the location
  // is empty.
  if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar)) return {};
  return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
}

void begin(lua_State* L, std::string_view name, int depth) {
  // Tested before callerLocation runs, so a detached profiler costs no stack query or string
  // building.
  if (!attached()) return;
  zoneBegin(name, callerLocation(L), depth);
}

}  // namespace

void pushLuaTable(binding::StateView state) {
  lua_State* L = state;
  lua_newtable(L);
  binding::Table table(L, -1);
  lua_pop(L, 1);
  table.fn("ZoneBegin", [](lua_State* L) { begin(L, {}, 0); })
      .fn("ZoneBeginN", [](lua_State* L, std::string_view name) { begin(L, name, 0); })
      .fn("ZoneBeginS", [](lua_State* L, int depth) { begin(L, {}, depth); })
      .fn("ZoneBeginNS", [](lua_State* L, std::string_view name, int depth) { begin(L, name, depth); })
      .fn("ZoneEnd", [] { zoneEnd(); })
      .fn("ZoneText", [](std::string_view text) { zoneText(text); })
      .fn("ZoneName", [](std::string_view name) { zoneName(name); })
      .fn("Message", [](std::string_view text) { message(text); });
  table.push(L);
}

}  // namespace torvo::profiler
