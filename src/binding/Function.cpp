#include "binding/detail/Function.h"

#include "binding/detail/StateData.h"

#include <cxxabi.h>

namespace torvo::binding::detail {
namespace {

constexpr const char* NoMatch = "sol: no matching function call takes this number of arguments and the specified types";

int callFunction(lua_State* L) {
  const FunctionData& function = **static_cast<FunctionData**>(lua_touserdata(L, lua_upvalueindex(1)));
  if (function.overloads.size() == 1) return invokeOverload(L, function.overloads[0], 1);
  return invoke(L, function, 1);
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
    if (overload.matches(L, first)) return &overload;
  }
  return nullptr;
}

int invokeOverload(lua_State* L, const Overload& overload, int first) {
  // The Lua error is raised after the handlers have finished: nothing of the C++ exception is
  // alive while Lua unwinds.
  {
    try {
      return overload.call(L, overload.target, first);
    } catch (const Error& error) {
      lua_pushstring(L, error.what());
    } catch (const std::exception& exception) {
      StateData& data = stateData(L);
      if (data.exceptionHandler) data.exceptionHandler(L, &exception, exception.what());
      else lua_pushstring(L, exception.what());
    } catch (...) {
      // LuaJIT raises its own errors as foreign exceptions through C++ frames: let them pass.
      if (!abi::__cxa_current_exception_type()) throw;
      constexpr const char* Description = "caught (...) exception";
      StateData& data = stateData(L);
      if (data.exceptionHandler) data.exceptionHandler(L, nullptr, Description);
      else lua_pushstring(L, Description);
    }
  }
  return lua_error(L);
}

int invoke(lua_State* L, const FunctionData& function, int first) {
  if (function.overloads.size() == 1) return invokeOverload(L, function.overloads[0], first);
  if (const Overload* overload = select(L, function, first)) return invokeOverload(L, *overload, first);
  return luaL_error(L, NoMatch);
}

void pushFunction(lua_State* L, FunctionPtr function, bool unary) {
  auto** slot = static_cast<FunctionData**>(lua_newuserdata(L, sizeof(FunctionData*)));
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
  lua_pushcclosure(L, unary ? &callUnary : &callFunction, 1);
}

}  // namespace torvo::binding::detail
