#pragma once

// What the binding keeps per Lua state (internal to the binding's sources).

#include "binding/Binding.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/node_hash_map.h>

#include <functional>
#include <vector>

namespace torvo::binding::detail {

// A member read and written through functions (`property`, a read-only getter), or a data member
// read and written in place (`field`, `readonly` of a member; `field.get` set).
struct Property {
  FunctionPtr getter;
  FunctionPtr setter;  // null: read-only
  FieldAccess field;
  bool writable() const { return field.get ? field.set != nullptr : setter != nullptr; }
};

struct StateData;

// The Lua side of one usertype in one state.
struct TypeState {
  TypeInfo* type = nullptr;
  StateData* data = nullptr;
  int methods = LUA_NOREF;  // the class table: functions, constants and `new`
  absl::flat_hash_map<std::string, Property> properties;
  FunctionPtr eq, index, newindex;
  bool dynamicIndex = false;  // __index is the closure that also serves properties
  int indexClosure = LUA_NOREF;  // that closure
  int metatables[2] = {LUA_NOREF, LUA_NOREF};  // registry references: plain, collected

  // What indexing an object of the type finds beyond its class table, over the type and its bases
  // (nearest first), resolved once after each change to any type of the state instead of on every
  // access: a Lua table from name to the Property (light userdata), and the nearest fallbacks.
  int resolved = LUA_NOREF;
  // The type's own scalar data members that Lua code reads (and assigns) in place: tables from
  // name to {pointer ctype, offset}, filled when the state has ffi.
  int fastReads = LUA_NOREF;
  int fastWrites = LUA_NOREF;
  const FunctionData* indexFallback = nullptr;
  const FunctionData* newindexFallback = nullptr;
  uint64_t resolvedVersion = 0;  // the state's `version` when resolved; 0: never
  uint64_t resolvedBases = 0;    // the process-wide base-list epoch then
};

struct StateData {
  lua_State* main = nullptr;
  ExceptionHandler exceptionHandler = nullptr;
  int messageHandler = LUA_NOREF;
  int eq = LUA_NOREF;            // the one __eq every usertype shares
  int memberBuilders = LUA_NOREF;  // builds the __index and __newindex closures of types
  absl::node_hash_map<TypeInfo*, TypeState> types;
  std::vector<std::function<void()>> closeHooks;
  uint64_t version = 1;  // advanced whenever members, fallbacks, bases or types change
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
