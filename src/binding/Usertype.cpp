#include "binding/detail/StateData.h"

#include <cxxabi.h>

#include <atomic>

namespace torvo::binding::detail {
namespace {

// The metatables this thread pushed last, by type and state: a hit reads the registry's array
// part by reference instead of hashing the metatable's key, which is most of a value push. A
// state is known by its registry, alive as long as the state; the epoch changes whenever a state
// closes, so that a state made later at the same address never sees the old references.
struct CachedMetatable {
  const char* key;  // the type's registry key of that metatable
  const void* registry;
  uint64_t epoch;
  int reference;
};
constexpr size_t MetatableCacheSize = 64;
thread_local CachedMetatable metatableCache[MetatableCacheSize];
std::atomic<uint64_t> stateEpoch{1};  // 0 marks an empty cache entry

CachedMetatable& cacheEntry(const char* key) {
  const auto bits = reinterpret_cast<uintptr_t>(key);
  return metatableCache[(bits ^ (bits >> 6)) % MetatableCacheSize];
}

TypeInfo& upvalueType(lua_State* L) {
  return *static_cast<TypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Visits the type and then its bases, depth first, until `visit` returns true.
template <class Visit>
bool forEachType(TypeInfo& type, Visit&& visit) {
  if (visit(type)) return true;
  const int count = type.baseCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    if (forEachType(*type.bases[i].type(), visit)) return true;
  }
  return false;
}

// Runs a container operation inside the exception boundary.
template <class F>
int guarded(lua_State* L, F&& operation) {
  {
    try {
      return operation();
    } catch (const std::exception& exception) {
      lua_pushstring(L, exception.what());
    }
  }
  return lua_error(L);
}

TypeState& upvalueState(lua_State* L) {
  return *static_cast<TypeState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Fills the type's resolved members afresh: every property of the type and its bases, the nearest
// of each name, and the nearest index and newindex fallbacks.
void resolveMembers(lua_State* L, TypeState& state) {
  StateData& data = *state.data;
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.resolved);
  lua_pushnil(L);
  while (lua_next(L, -2)) {  // clearing an entry during a traversal is allowed
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, -4);
  }
  state.indexFallback = nullptr;
  state.newindexFallback = nullptr;
  forEachType(*state.type, [&](TypeInfo& t) {
    TypeState* other = findTypeState(data, t);
    if (other == nullptr) return false;
    for (const auto& [name, property] : other->properties) {
      lua_pushlstring(L, name.data(), name.size());
      lua_rawget(L, -2);
      const bool known = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (known) continue;
      lua_pushlstring(L, name.data(), name.size());
      lua_pushlightuserdata(L, const_cast<Property*>(&property));
      lua_rawset(L, -3);
    }
    if (!state.indexFallback && other->index) state.indexFallback = other->index.get();
    if (!state.newindexFallback && other->newindex) state.newindexFallback = other->newindex.get();
    return false;
  });
  lua_pop(L, 1);
  state.resolvedVersion = data.version;
  state.resolvedBases = basesEpoch();
}

// The property named by the key at index 2, from the type's resolved members (upvalue 2 of the
// calling closure); null for any other key.
const Property* findProperty(lua_State* L, TypeState& state) {
  if (state.resolvedVersion != state.data->version || state.resolvedBases != basesEpoch()) resolveMembers(L, state);
  if (lua_type(L, 2) != LUA_TSTRING) return nullptr;
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  const auto* property = static_cast<const Property*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return property;
}

// The object at index 1 as the declaring type of a data member; null when it is none, and an
// error raised for a reference to an object that is gone.
void* fieldObject(lua_State* L, const FieldAccess& field) {
  Box* box = toBox(L, 1);
  if (box == nullptr) return nullptr;
  if (box->type == field.owner && !isGone(*box)) return box->object;
  if (!isObject(L, 1, *field.owner)) return nullptr;
  return objectAt(L, 1, *field.owner);  // a base's member, or the error that the object is gone
}

// Reads (value 0) or assigns (value 3) a data member inside the exception boundary; the object
// and the value are checked as for a getter or setter of one signature, and a refused one is named
// as Lua passes it to __index and __newindex: the object #1, the value #3.
int accessField(lua_State* L, const FieldAccess& field, int value) {
  Refusal refusal;
  bool caught = false;
  {
    try {
      void* object = fieldObject(L, field);
      if (object == nullptr) {
        refusal = Refusal{1, field.owner->displayName()};
      } else if (value == 0) {
        return field.get(L, object, field.member);
      } else if (field.set(L, object, field.member, value)) {
        return 0;
      } else {
        refusal = Refusal{value, field.expected()};
      }
    } catch (...) {
      if (!pushCaughtException(L)) throw;
      caught = true;
    }
  }
  if (caught) return lua_error(L);  // once the exception is gone
  return raiseRefusal(L, refusal, lua_tostring(L, 2));
}

// The name under which the type or one of its bases holds `wanted`.
const char* propertyName(TypeState& state, const Property& wanted) {
  const char* found = "?";
  forEachType(*state.type, [&](TypeInfo& t) {
    TypeState* other = findTypeState(*state.data, t);
    if (other == nullptr) return false;
    for (const auto& [name, property] : other->properties) {
      if (&property == &wanted) {
        found = name.c_str();
        return true;
      }
    }
    return false;
  });
  return found;
}

// Calls a property's getter (the object alone on the stack) or setter (the object and the value),
// each a set of one signature; a refused argument is named as for a data member.
int invokeAccessor(lua_State* L, TypeState& state, const Property& property, const FunctionData& accessor) {
  if (accessor.overloads.size() != 1) return invoke(L, accessor, 1);
  const Overload& overload = accessor.overloads[0];
  const int results = invokeOverload(L, overload, 1);
  if (results != NotTaken) return results;
  Refusal refusal = overload.refusal(L, 1);
  if (refusal.index == 2) {  // a setter's value: #3 as Lua passed it, once a stand-in for the key is back
    lua_pushnil(L);
    lua_insert(L, 2);
    refusal.index = 3;
  }
  return raiseRefusal(L, refusal, propertyName(state, property));
}

int indexFallback(lua_State* L) {
  TypeState& state = upvalueState(L);
  if (const Property* property = findProperty(L, state)) {
    if (property->field.get) return accessField(L, property->field, 0);
    lua_settop(L, 1);  // a getter takes the object alone
    return invokeAccessor(L, state, *property, *property->getter);
  }
  if (state.indexFallback) return invoke(L, *state.indexFallback, 1);
  lua_pushnil(L);
  return 1;
}

int newIndexDispatch(lua_State* L) {
  TypeState& state = upvalueState(L);
  if (const Property* property = findProperty(L, state)) {
    if (!property->writable()) {
      return luaL_error(L, "cannot assign to the read-only member '%s' of %s", lua_tostring(L, 2),
                        state.type->displayName());
    }
    if (property->field.get) return accessField(L, property->field, 3);
    lua_remove(L, 2);
    return invokeAccessor(L, state, *property, *property->setter);
  }
  if (state.newindexFallback) return invoke(L, *state.newindexFallback, 1);
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  return luaL_error(L, "%s has no member '%s' to assign", state.type->displayName(), key);
}

// The __index of a class table whose type has bases: the members of the bases, nearest first.
int baseMembers(lua_State* L) {
  TypeInfo& type = upvalueType(L);
  StateData& data = stateData(L);
  const int count = type.baseCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    TypeState* state = findTypeState(data, *type.bases[i].type());
    if (!state || state->methods == LUA_NOREF) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->methods);
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);  // not raw: the base's own bases take part
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);
  }
  return 0;
}

// Pushes the class table's `name` as indexing the table gives it: its own entry, else the nearest
// base's through baseMembers. False, with nothing pushed, when a script gave the class table a
// metatable of its own.
bool pushClassMember(lua_State* L, StateData& data, TypeInfo& type, int methods, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, methods);
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1) || !lua_getmetatable(L, -2)) {
    lua_remove(L, -2);
    return true;
  }
  lua_pushliteral(L, "__index");
  lua_rawget(L, -2);
  bool ours = lua_tocfunction(L, -1) == &baseMembers && lua_getupvalue(L, -1, 1) != nullptr;
  if (ours) {
    ours = lua_touserdata(L, -1) == &type;
    lua_pop(L, 1);
  }
  lua_pop(L, 4);
  if (!ours) return false;
  const int count = type.baseCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    TypeInfo& base = *type.bases[i].type();
    TypeState* state = findTypeState(data, base);
    if (!state || state->methods == LUA_NOREF) continue;
    if (!pushClassMember(L, data, base, state->methods, name)) return false;
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  return true;
}

Box& containerAt(lua_State* L) {
  Box* box = toBox(L, 1);
  if (!box || !box->type->container) luaL_argerror(L, 1, "list or map expected");
  return *box;
}

int containerNext(lua_State* L) {
  lua_settop(L, 2);
  Box& box = containerAt(L);
  return guarded(L, [&] { return box.type->container->next(L, box.object, 2); });
}

int containerPairs(lua_State* L) {
  containerAt(L);
  lua_pushcfunction(L, &containerNext);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int containerSize(lua_State* L) {
  Box& box = containerAt(L);
  lua_pushnumber(L, static_cast<lua_Number>(box.type->container->size(box.object)));
  return 1;
}

bool containerMethod(lua_State* L, int key) {
  if (lua_type(L, key) != LUA_TSTRING) return false;
  const std::string_view name = lua_tostring(L, key);
  if (name == "pairs" || name == "ipairs") lua_pushcfunction(L, &containerPairs);
  else if (name == "size") lua_pushcfunction(L, &containerSize);
  else return false;
  return true;
}

int containerIndex(lua_State* L) {
  Box& box = containerAt(L);
  const ContainerOps& ops = *box.type->container;
  if (!ops.map && containerMethod(L, 2)) return 1;
  guarded(L, [&] { return ops.get(L, box.object, 2); });
  if (ops.map && lua_isnil(L, -1) && containerMethod(L, 2)) return 1;
  return 1;
}

int containerNewIndex(lua_State* L) {
  Box& box = containerAt(L);
  return guarded(L, [&] {
    box.type->container->set(L, box.object, 2, 3);
    return 0;
  });
}

// Builders of the metamethods through which scripts index objects. With LuaJIT's ffi module, a
// type's own scalar data members are read (and floating-point ones assigned) in place by Lua code
// that the JIT compiles, with no call into C; the metatable being the type's own proves that the
// value is one of its boxes. Everything else goes to the engine's lookup, as without ffi.
constexpr char MemberBuilders[] = R"(
local ffi, getmetatable, type = ...
local builders = {}
if not (ffi and getmetatable and type) then
  function builders.index(methods, fallback)
    return function(self, key)
      local value = methods[key]
      if value ~= nil then return value end
      return fallback(self, key)
    end
  end
  function builders.newindex(assign) return assign end
  return builders
end
local cast = ffi.cast
local Box = ffi.typeof("struct { uint64_t magic; const void *type; char *object; const void *destroy; } *")
local kinds = {}
for kind, name in ipairs({"float", "double", "int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t", "uint32_t", "bool"}) do
  kinds[kind] = ffi.typeof(name .. " *")
end
builders.ffi = true
function builders.field(kind, offset) return {kinds[kind], offset} end
function builders.index(methods, fallback, fields, plain, collected)
  return function(self, key)
    local value = methods[key]
    if value ~= nil then return value end
    local field = fields[key]
    if field ~= nil then
      local metatable = getmetatable(self)
      if metatable == plain or metatable == collected then
        return cast(field[1], cast(Box, self).object + field[2])[0]
      end
    end
    return fallback(self, key)
  end
end
function builders.newindex(assign, fields, plain, collected)
  return function(self, key, value)
    local field = fields[key]
    if field ~= nil and type(value) == "number" then
      local metatable = getmetatable(self)
      if metatable == plain or metatable == collected then
        cast(field[1], cast(Box, self).object + field[2])[0] = value
        return
      end
    end
    return assign(self, key, value)
  end
end
return builders
)";

// Pushes LuaJIT's ffi module as `require` gives it, or nil when the state has none.
void pushFfi(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, "ffi");
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  // luaL_openlibs leaves it for require to load: load it as require would.
  lua_getfield(L, -1, "package");
  if (lua_istable(L, -1)) lua_getfield(L, -1, "preload");
  else lua_pushnil(L);
  if (lua_istable(L, -1)) lua_getfield(L, -1, "ffi");
  else lua_pushnil(L);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 4);
    lua_pushnil(L);
    return;
  }
  lua_pushliteral(L, "ffi");
  if (lua_pcall(L, 1, 1, 0) != 0 || lua_isnil(L, -1)) {
    lua_pop(L, 4);
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -5, "ffi");
  lua_replace(L, -4);
  lua_pop(L, 2);
}

// Pushes the member builders; made once the state has ffi, remembered from then on.
void pushMemberBuilders(lua_State* L, StateData& data) {
  if (data.memberBuilders != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, data.memberBuilders);
    return;
  }
  luaL_loadbuffer(L, MemberBuilders, sizeof(MemberBuilders) - 1, "=binding");
  pushFfi(L);
  lua_getglobal(L, "getmetatable");
  lua_getglobal(L, "type");
  lua_call(L, 3, 1);
  lua_getfield(L, -1, "ffi");
  const bool withFfi = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (withFfi) {
    lua_pushvalue(L, -1);
    data.memberBuilders = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

// Offers the type's own data member `name` to the in-place access of the member builders, or
// withdraws the name when it is no such member any more.
void offerField(lua_State* L, TypeState& state, const char* name, const FieldAccess* access) {
  StateData& data = *state.data;
  pushMemberBuilders(L, data);
  lua_getfield(L, -1, "ffi");
  const bool inPlace = lua_toboolean(L, -1) && access && access->kind != FieldAccess::Other &&
                       access->owner == state.type && !state.type->tracker;
  lua_pop(L, 1);
  if (inPlace) {
    lua_getfield(L, -1, "field");
    lua_pushinteger(L, access->kind);
    lua_pushinteger(L, access->offset);
    lua_call(L, 2, 1);
  } else {
    lua_pushnil(L);
  }
  const bool assignable = inPlace && access->set && (access->kind == FieldAccess::Float || access->kind == FieldAccess::Double);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.fastReads);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, name);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.fastWrites);
  if (assignable) lua_pushvalue(L, -3);
  else lua_pushnil(L);
  lua_setfield(L, -2, name);
  lua_pop(L, 4);
}

// A closure over the type's state and its resolved members.
void pushMemberClosure(lua_State* L, TypeState& state, lua_CFunction function) {
  lua_pushlightuserdata(L, &state);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.resolved);
  lua_pushcclosure(L, function, 2);
}

void setFunctionField(lua_State* L, const char* name, lua_CFunction function) {
  lua_pushcfunction(L, function);
  lua_setfield(L, -2, name);
}

// Pushes the type's metatable after making both of them and the type's record in this state.
void makeMetatable(lua_State* L, TypeInfo& type, bool collected) {
  StateData& data = stateData(L);
  TypeState& state = data.types[&type];
  if (state.methods == LUA_NOREF) {
    state.type = &type;
    state.data = &data;
    ++data.version;  // a type that others may name as a base
    lua_newtable(L);
    state.methods = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    state.resolved = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    state.fastReads = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    state.fastWrites = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  for (bool withGc : {false, true}) {
    lua_pushlightuserdata(L, withGc ? &type.collectedKey : &type.plainKey);
    lua_createtable(L, 0, 8);
    if (withGc) setFunctionField(L, "__gc", &gcBox);
    lua_rawgeti(L, LUA_REGISTRYINDEX, data.eq);
    lua_setfield(L, -2, "__eq");
    if (type.container) {
      setFunctionField(L, "__index", &containerIndex);
      setFunctionField(L, "__newindex", &containerNewIndex);
      setFunctionField(L, "__len", &containerSize);
      setFunctionField(L, "__pairs", &containerPairs);
      setFunctionField(L, "__ipairs", &containerPairs);
    } else {
      lua_rawgeti(L, LUA_REGISTRYINDEX, state.methods);
      lua_setfield(L, -2, "__index");
    }
    lua_pushvalue(L, -1);
    state.metatables[withGc] = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  if (!type.container) {
    pushMemberBuilders(L, data);
    lua_getfield(L, -1, "newindex");
    pushMemberClosure(L, state, &newIndexDispatch);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.fastWrites);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.metatables[0]);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.metatables[1]);
    lua_call(L, 4, 1);
    for (int metatable : state.metatables) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, "__newindex");
      lua_pop(L, 1);
    }
    lua_pop(L, 2);
  }
  lua_pushlightuserdata(L, collected ? &type.collectedKey : &type.plainKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pops a value and sets it as the field `name` of both metatables of the type.
void setMetaField(lua_State* L, TypeInfo& type, const char* name) {
  for (bool withGc : {false, true}) {
    pushMetatable(L, type, withGc);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

TypeState& typeState(lua_State* L, TypeInfo& type) {
  pushMetatable(L, type);
  lua_pop(L, 1);
  return stateData(L).types[&type];
}

// From now on the type's __index also serves properties and the __index fallback.
void makeDynamic(lua_State* L, TypeInfo& type) {
  TypeState& state = typeState(L, type);
  if (state.dynamicIndex || type.container) return;
  state.dynamicIndex = true;
  pushMemberBuilders(L, *state.data);
  lua_getfield(L, -1, "index");
  lua_remove(L, -2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.methods);
  pushMemberClosure(L, state, &indexFallback);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.fastReads);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.metatables[0]);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.metatables[1]);
  lua_call(L, 5, 1);
  lua_pushvalue(L, -1);
  state.indexClosure = luaL_ref(L, LUA_REGISTRYINDEX);
  setMetaField(L, type, "__index");
}

// A type gained properties: it and every registered type derived from it look them up.
void makeDynamicWithDerived(lua_State* L, TypeInfo& type) {
  makeDynamic(L, type);
  std::vector<TypeInfo*> derived;
  for (auto& [other, state] : stateData(L).types) {
    if (other != &type && !state.dynamicIndex && derivesFrom(*other, type)) derived.push_back(other);
  }
  for (TypeInfo* other : derived) makeDynamic(L, *other);
}

}  // namespace

bool derivesFrom(TypeInfo& type, TypeInfo& base) {
  return forEachType(type, [&](TypeInfo& t) { return &t == &base; });
}

int gcBox(lua_State* L) {
  if (Box* box = toBox(L, 1)) {
    if (auto destroy = box->destroy) {
      box->destroy = nullptr;
      destroy(box);
    }
  }
  return 0;
}

int eqDispatch(lua_State* L) {
  Box* a = toBox(L, 1);
  Box* b = toBox(L, 2);
  if (!a || !b) {
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
  }
  StateData& data = stateData(L);
  const Overload* chosen = nullptr;
  for (Box* side : {a, b}) {
    forEachType(*side->type, [&](TypeInfo& t) {
      TypeState* state = findTypeState(data, t);
      if (state && state->eq) chosen = select(L, *state->eq, 1);
      return chosen != nullptr;
    });
    if (chosen) return invokeOverload(L, *chosen, 1);
  }
  // References to one tracked object stay equal after it is gone, and equal to nothing else.
  const bool gone = isGone(*a) || isGone(*b);
  lua_pushboolean(L, gone ? trackerOf(*a) == trackerOf(*b) : a->object == b->object);
  return 1;
}

void forgetStates() {
  stateEpoch.fetch_add(1, std::memory_order_relaxed);
}

void pushMetatable(lua_State* L, TypeInfo& type, bool collected) {
  const char* key = collected ? &type.collectedKey : &type.plainKey;
  const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
  const uint64_t epoch = stateEpoch.load(std::memory_order_relaxed);
  CachedMetatable& cached = cacheEntry(key);
  if (cached.key == key && cached.registry == registry && cached.epoch == epoch) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cached.reference);
    return;
  }
  lua_pushlightuserdata(L, const_cast<char*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    makeMetatable(L, type, collected);
  }
  // Nothing is remembered of a state that is closing.
  StateData* data = findStateData(L);
  TypeState* state = data ? findTypeState(*data, type) : nullptr;
  if (state && state->metatables[collected] != LUA_NOREF) {
    cached = CachedMetatable{key, registry, epoch, state->metatables[collected]};
  }
}

bool pushSharedMember(lua_State* L, TypeInfo& type, const char* name) {
  StateData& data = stateData(L);
  TypeState* state = findTypeState(data, type);
  if (state == nullptr || type.container || state->methods == LUA_NOREF) return false;
  // A property or a fallback of that name would be asked after the class table: its answer may be
  // the object's own.
  if (state->dynamicIndex && forEachType(type, [&](TypeInfo& t) {
        TypeState* other = findTypeState(data, t);
        return other && (other->index || other->properties.contains(absl::string_view(name)));
      })) {
    return false;
  }
  pushMetatable(L, type);
  lua_pushliteral(L, "__index");
  lua_rawget(L, -2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->dynamicIndex ? state->indexClosure : state->methods);
  const bool ours = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 3);
  return ours && pushClassMember(L, data, type, state->methods, name);
}

void registerUsertype(lua_State* L, TypeInfo& type, const char* name) {
  rememberType(type, name);
  TypeState& state = typeState(L, type);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.methods);
  lua_setglobal(L, name);
}

void pushClassTable(lua_State* L, TypeInfo& type) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, typeState(L, type).methods);
}

void setMember(lua_State* L, TypeInfo& type, const char* name) {
  pushClassTable(L, type);
  lua_insert(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void addProperty(lua_State* L, TypeInfo& type, const char* name, FunctionPtr getter, FunctionPtr setter) {
  TypeState& state = typeState(L, type);
  state.properties.insert_or_assign(std::string(name), Property{std::move(getter), std::move(setter), {}});
  ++state.data->version;
  offerField(L, state, name, nullptr);
  makeDynamicWithDerived(L, type);
}

void addField(lua_State* L, TypeInfo& type, const char* name, const FieldAccess& access) {
  TypeState& state = typeState(L, type);
  state.properties.insert_or_assign(std::string(name), Property{nullptr, nullptr, access});
  ++state.data->version;
  offerField(L, state, name, &access);
  makeDynamicWithDerived(L, type);
}

void addBases(lua_State* L, TypeInfo& type) {
  TypeState& state = typeState(L, type);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.methods);
  lua_createtable(L, 0, 1);
  lua_pushlightuserdata(L, &type);
  lua_pushcclosure(L, &baseMembers, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
  StateData& data = stateData(L);
  ++data.version;
  const bool inherits = forEachType(type, [&](TypeInfo& t) {
    TypeState* other = findTypeState(data, t);
    return other && (other->dynamicIndex || other->index);
  });
  if (inherits) makeDynamic(L, type);
}

void setMeta(lua_State* L, TypeInfo& type, Meta meta, FunctionPtr function) {
  TypeState& state = typeState(L, type);
  switch (meta) {
    case Meta::Eq: state.eq = std::move(function); return;
    case Meta::Index:
      state.index = std::move(function);
      ++stateData(L).version;
      makeDynamicWithDerived(L, type);
      return;
    case Meta::NewIndex:
      state.newindex = std::move(function);
      ++stateData(L).version;
      return;
    default: break;
  }
  static constexpr const char* Names[] = {"__eq",  "__lt",       "__le",  "__add",  "__sub",   "__mul",
                                          "__div", "__unm",      "__tostring", "__len", "__call", "__index",
                                          "__newindex", "__concat"};
  pushFunction(L, std::move(function), meta == Meta::Unm || meta == Meta::Len);
  setMetaField(L, type, Names[static_cast<int>(meta)]);
}

}  // namespace torvo::binding::detail
