#include "binding/detail/Function.h"

#include "binding/detail/StateData.h"

#include <cxxabi.h>

namespace torvo::binding::detail {
namespace {

constexpr const char* NoMatchText = "sol: no matching function call takes this number of arguments and the specified types";

int callFunction(lua_State* L) {
  return invoke(L, **static_cast<FunctionData**>(lua_touserdata(L, lua_upvalueindex(1))), 1);
}

int callUnary(lua_State* L) {
  lua_settop(L, 1);
  return callFunction(L);
}

int collectFunction(lua_State* L) {
  auto** function = static_cast<FunctionData**>(lua_touserdata(L, 1));
  delete *function;
  *function = nullptr;
  return 0;
}

const char FunctionMetatableKey = 0;

}  // namespace

FunctionData::~FunctionData() {
  for (Overload& overload : overloads) overload.destroy(overload.target);
}

const Overload* select(lua_State* L, const FunctionData& function, int first) {
  for (const Overload& overload : function.overloads) {
    if (overload.refusal(L, first).index == Refusal::Fits) return &overload;
  }
  return nullptr;
}

bool pushCaughtException(lua_State* L) {
  // LuaJIT raises its own errors as foreign exceptions through C++ frames.
  if (!abi::__cxa_current_exception_type()) return false;
  try {
    throw;
  } catch (const Error& error) {
    lua_pushstring(L, error.what());
  } catch (const std::exception& exception) {
    StateData& data = stateData(L);
    if (data.exceptionHandler) data.exceptionHandler(L, &exception, exception.what());
    else lua_pushstring(L, exception.what());
  } catch (...) {
    constexpr const char* Description = "caught (...) exception";
    StateData& data = stateData(L);
    if (data.exceptionHandler) data.exceptionHandler(L, nullptr, Description);
    else lua_pushstring(L, Description);
  }
  return true;
}

int invokeOverload(lua_State* L, const Overload& overload, int first) {
  // The Lua error is raised after the handlers have finished: nothing of the C++ exception is
  // alive while Lua unwinds.
  {
    try {
      return overload.call(L, overload.target, first);
    } catch (...) {
      if (!pushCaughtException(L)) throw;
    }
  }
  return lua_error(L);
}

int raiseNoMatch(lua_State* L) {
  return luaL_error(L, NoMatchText);
}

[[gnu::cold, gnu::noinline]] int raiseRefused(lua_State* L, Refusal (*refusal)(lua_State* L, int first), int first) {
  return raiseRefusal(L, refusal(L, first));
}

// The text is built on the Lua stack, so that no C++ object is alive while Lua unwinds.
[[gnu::cold, gnu::noinline]] int raiseRefusal(lua_State* L, const Refusal& refusal, const char* member) {
  if (refusal.index <= Refusal::Fits) return raiseNoMatch(L);
  const char* got = typeNameAt(L, refusal.index);
  if (member != nullptr) {
    return luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", refusal.index, member, refusal.expected, got);
  }
  // Lua's own argument error names the function as the caller reached it, and counts a method's
  // arguments after its object ("calling 'f' on bad self" when the object is refused).
  return luaL_argerror(L, refusal.index, lua_pushfstring(L, "%s expected, got %s", refusal.expected, got));
}

// The first member of the set that takes the arguments is called. A single signature is checked
// like each member of a set: the same arguments are refused whether or not it has other forms, but
// its refusal names the argument.
int invoke(lua_State* L, const FunctionData& function, int first) {
  for (const Overload& overload : function.overloads) {
    const int results = invokeOverload(L, overload, first);
    if (results != NotTaken) return results;
  }
  if (function.overloads.size() == 1) return raiseRefused(L, function.overloads[0].refusal, first);
  return raiseNoMatch(L);
}

void pushFunction(lua_State* L, FunctionPtr function, bool unary) {
  auto** slot = static_cast<FunctionData**>(lua_newuserdata(L, sizeof(FunctionData*)));
  const lua_CFunction single = function->single;
  *slot = function.release();
  lua_pushlightuserdata(L, const_cast<char*>(&FunctionMetatableKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &collectFunction);
    lua_setfield(L, -2, "__gc");
    lua_pushlightuserdata(L, const_cast<char*>(&FunctionMetatableKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, unary ? &callUnary : single ? single : &callFunction, 1);
}

}  // namespace torvo::binding::detail
