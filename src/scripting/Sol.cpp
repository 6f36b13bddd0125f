/*
 * Runs script functions under protection and makes their errors readable. Failed calls reach
 * mapLuaError, which scans the text for Lua positions and swaps each for its TypeScript position
 * through the state's global source map. Code that works on the Lua stack directly restores its
 * height before returning, because callers may have values of their own on it.
 */
#include "scripting/Sol.h"

#include "base/LuaState.h"

#include <cmath>

namespace torvo {

// Works on a copy, since replace_extension changes the path in place. Only the last extension
// goes: "ui/list.d.lua" gives "ui.list.d".
std::string moduleName(const std::filesystem::path& path) {
  std::string text = std::filesystem::path(path).replace_extension().string();
  for (char& c : text) {
    if (c == '/') c = '.';
  }
  return text;
}

binding::Object requireModule(binding::StateView state, std::string_view name) {
  binding::ProtectedFunction require = state.get<binding::ProtectedFunction>("_require");
  binding::CallResult result = require.call(name);
  if (!result.valid()) {
    LOG_WARN << "require(\"" << name << "\") error: " << mapLuaError(result);
    return {};
  }
  // With no results there is no slot for index(0) to name, so a nil is pushed for the object to
  // refer to.
  if (result.count() == 0) {
    lua_pushnil(result.lua());
    return binding::Object(result.lua(), -1);
  }
  return binding::Object(result.lua(), result.index(0));
}

namespace {

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
         c == '\\';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The first error position whose ".lua:" is at or after `from` (nothing before `from` is one):
// a run of [\w\\/] characters, ".lua:" and digits. A plain scan, not a regular expression
// engine, so that long texts cost linear time and no deep recursion.
struct Position {
  // Half-open offsets into the text. In "at ui/a.lua:12: x" begin is 3, fileEnd 7, lineBegin 12
  // and end 14.
  size_t begin, fileEnd, lineBegin, end;
};

bool findPosition(std::string_view text, size_t from, Position& found) {
  constexpr std::string_view Marker = ".lua:";
  for (size_t at = text.find(Marker, from); at != std::string_view::npos; at = text.find(Marker, at + 1)) {
    size_t begin = at;
    while (begin > 0 && isWordCharacter(text[begin - 1])) --begin;
    size_t end = at + Marker.size();
    while (end < text.size() && isDigit(text[end])) ++end;
    // Needs both a name and digits: "a.lua: x" is passed over and the search goes on one character
    // later.
    if (begin == at || end == at + Marker.size()) continue;
    found = Position{begin, at, at + Marker.size(), end};
    return true;
  }
  return false;
}

// The mapped line of `file` (the position's file with ".lua") and `line`, from the source map on
// top of the stack.
std::string mappedLine(lua_State* L, const std::string& file, std::string_view line) {
  std::string result(line);
  const int type = lua_type(L, -1);
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) return result;
  lua_getfield(L, -1, file.c_str());
  const int fileType = lua_type(L, -1);
  if (fileType == LUA_TTABLE || fileType == LUA_TUSERDATA) {
    // The line is a string key: "12" finds the entry ["12"], which in Lua differs from [12].
    lua_pushlstring(L, line.data(), line.size());
    lua_gettable(L, -2);
    if (lua_type(L, -1) == LUA_TNUMBER) {
      // Converted to an integer first, as std::to_string of a double would print 41 as
      // "41.000000".
      result = std::to_string(static_cast<int64_t>(std::round(lua_tonumber(L, -1))));
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return result;
}

// The source-map tables of ordinary scripts have no metamethods; a read that raises an error
// anyway leaves the line unmapped.
int protectedMappedLine(lua_State* L) {
  auto* text = static_cast<std::string*>(lua_touserdata(L, 1));
  const std::string file = lua_tostring(L, 2);
  const std::string line = lua_tostring(L, 3);
  // Both strings are copied before this, because clearing the stack may free the Lua strings
  // behind them.
  lua_settop(L, 0);
  lua_getglobal(L, "__TS__sourcemap");
  *text = mappedLine(L, file, line);
  return 0;
}

}  // namespace

std::string mapLuaError(std::string_view text) {
  std::string result(text);
  lua_State* L = luaState();
  lua_getglobal(L, "__TS__sourcemap");
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!present) return result;

  Position position;
  size_t from = 0;
  while (findPosition(result, from, position)) {
    std::string file = result.substr(position.begin, position.fileEnd - position.begin);
    const std::string line = result.substr(position.lineBegin, position.end - position.lineBegin);
    std::string mapped = line;
    lua_pushcfunction(L, &protectedMappedLine);
    lua_pushlightuserdata(L, &mapped);
    lua_pushstring(L, (file + ".lua").c_str());
    lua_pushstring(L, line.c_str());
    if (lua_pcall(L, 3, 0, 0) != 0) {
      mapped = line;
      lua_pop(L, 1);
    }
    if (file.rfind("data", 0) == 0) {
      const size_t slash = file.find('/');
      file = slash == std::string::npos ? std::string() : file.substr(slash + 1);
    }
    std::string replacement = file + ".ts:" + mapped;
    result.replace(position.begin, position.end - position.begin, replacement);
    // Continues behind the inserted text, whose length may differ from the old, so it is not
    // scanned again.
    from = position.begin + replacement.size();
  }
  return result;
}

std::string mapLuaError(const binding::CallResult& result) {
  return mapLuaError(result.error());
}

int luaExceptionHandler(lua_State* L, const std::exception* exception, std::string_view description) {
  LOG_WARN << "An exception occurred in a function, here's what it says ";
  if (exception) {
    LOG_WARN << "(straight from the exception): " << exception->what();
  } else {
    LOG_WARN << "(from the description parameter): " << description;
  }
  // The description becomes the Lua error value even when the exception's own text was logged.
  lua_pushlstring(L, description.data(), description.size());
  return 1;
}

std::string luaToString(const binding::Object& value) {
  // An empty object has no state of its own, so the thread's state serves.
  lua_State* L = value.lua() ? value.lua() : luaState().lua();
  const int top = lua_gettop(L);
  lua_getglobal(L, "tostring");
  value.push(L);
  std::string text;
  if (lua_pcall(L, 1, 1, 0) == 0) {
    const int type = lua_type(L, -1);
    // A replaced `tostring` may return another type; the text then stays empty.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      size_t size = 0;
      const char* chars = lua_tolstring(L, -1, &size);
      text.assign(chars, size);
    }
  } else {
    value.push(L);
    text = luaL_typename(L, -1);
  }
  lua_settop(L, top);
  return text;
}

// Chosen over the template when there are no arguments to pass.
void callLua(std::string_view context, const binding::ProtectedFunction& function) {
  if (!function.valid()) return;
  binding::CallResult result = function.call();
  if (!result.valid()) {
    LOG_WARN << context << ": " << mapLuaError(result);
  }
}

namespace detail {
namespace {

int readField(lua_State* L) {
  // Runs inside lua_pcall, so an error raised by __index ends in fieldOf and not in its caller.
  lua_gettable(L, 1);
  return 1;
}

}  // namespace

binding::Object fieldOf(const binding::Object& object, const char* name) {
  const int type = object.type();
  // Strings are turned away too, although Lua could index them through their metatable.
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) return {};
  lua_State* L = object.lua();
  lua_pushcfunction(L, &readField);
  object.push(L);
  lua_pushstring(L, name);
  if (lua_pcall(L, 2, 1, 0) != 0) {
    lua_pop(L, 1);
    return {};
  }
  // Built while the value is still on the stack, then the slot is released.
  binding::Object field(L, -1);
  lua_pop(L, 1);
  return field;
}

}  // namespace detail
}  // namespace torvo
