#pragma once

// What the binding keeps per Lua state (internal to the binding's sources).

#include "binding/Binding.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>

#include <functional>
#include <vector>

namespace torvo::binding::detail {

struct Property {
  FunctionPtr getter;
  FunctionPtr setter;  // null: read-only
};

// The Lua side of one usertype in one state.
struct TypeState {
  int methods = LUA_NOREF;  // the class table: functions, constants and `new`
  absl::flat_hash_map<std::string, Property> properties;
  FunctionPtr eq, index, newindex;
  bool dynamicIndex = false;  // __index is the closure that also serves properties
  int indexClosure = LUA_NOREF;  // that closure
  int metatables[2] = {LUA_NOREF, LUA_NOREF};  // registry references: plain, collected
};

struct StateData {
  lua_State* main = nullptr;
  ExceptionHandler exceptionHandler = nullptr;
  int messageHandler = LUA_NOREF;
  int eq = LUA_NOREF;            // the one __eq every usertype shares
  int indexFactory = LUA_NOREF;  // builds the __index closure of a type with properties
  absl::node_hash_map<TypeInfo*, TypeState> types;
  std::vector<std::function<void()>> closeHooks;
};

// Made on first use and kept in the registry; freed when the state closes.
StateData& stateData(lua_State* L);
// Null when the state has none, or no longer has one (its finalizers run as it closes).
StateData* findStateData(lua_State* L);
// The type's state record, null when the type was never registered in this state.
TypeState* findTypeState(StateData& data, TypeInfo& type);

// Drops what pushMetatable remembers of every state: called when a state closes, since a state
// made later may reuse its addresses.
void forgetStates();

int gcBox(lua_State* L);
int eqDispatch(lua_State* L);
void rememberType(TypeInfo& type, const char* name);
bool derivesFrom(TypeInfo& type, TypeInfo& base);
// The overload of the set that takes these arguments, or null.
const Overload* select(lua_State* L, const FunctionData& function, int first);
int invokeOverload(lua_State* L, const Overload& overload, int first);

}  // namespace torvo::binding::detail
