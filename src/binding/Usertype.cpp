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

// The property named by the key at index 2, searched in the type and then its bases.
const Property* findProperty(lua_State* L, StateData& data, TypeInfo& type) {
  if (lua_type(L, 2) != LUA_TSTRING) return nullptr;
  size_t size = 0;
  const char* text = lua_tolstring(L, 2, &size);
  const absl::string_view name(text, size);
  const Property* property = nullptr;
  forEachType(type, [&](TypeInfo& t) {
    if (TypeState* state = findTypeState(data, t)) {
      auto found = state->properties.find(name);
      if (found != state->properties.end()) property = &found->second;
    }
    return property != nullptr;
  });
  return property;
}

// The nearest __index or __newindex fallback of the type or its bases.
const FunctionData* findFallback(StateData& data, TypeInfo& type, FunctionPtr TypeState::*member) {
  const FunctionData* fallback = nullptr;
  forEachType(type, [&](TypeInfo& t) {
    TypeState* state = findTypeState(data, t);
    if (state && state->*member) fallback = (state->*member).get();
    return fallback != nullptr;
  });
  return fallback;
}

int indexFallback(lua_State* L) {
  TypeInfo& type = upvalueType(L);
  StateData& data = stateData(L);
  if (const Property* property = findProperty(L, data, type)) return invoke(L, *property->getter, 1);
  if (const FunctionData* fallback = findFallback(data, type, &TypeState::index)) return invoke(L, *fallback, 1);
  lua_pushnil(L);
  return 1;
}

int newIndexDispatch(lua_State* L) {
  TypeInfo& type = upvalueType(L);
  StateData& data = stateData(L);
  if (const Property* property = findProperty(L, data, type)) {
    if (!property->setter) {
      return luaL_error(L, "cannot assign to the read-only member '%s' of %s", lua_tostring(L, 2), type.displayName());
    }
    lua_remove(L, 2);
    return invoke(L, *property->setter, 1);
  }
  if (const FunctionData* fallback = findFallback(data, type, &TypeState::newindex)) return invoke(L, *fallback, 1);
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  return luaL_error(L, "%s has no member '%s' to assign", type.displayName(), key);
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

void setFunctionField(lua_State* L, const char* name, lua_CFunction function) {
  lua_pushcfunction(L, function);
  lua_setfield(L, -2, name);
}

// Pushes the type's metatable after making both of them and the type's record in this state.
void makeMetatable(lua_State* L, TypeInfo& type, bool collected) {
  StateData& data = stateData(L);
  TypeState& state = data.types[&type];
  if (state.methods == LUA_NOREF) {
    lua_newtable(L);
    state.methods = luaL_ref(L, LUA_REGISTRYINDEX);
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
      lua_pushlightuserdata(L, &type);
      lua_pushcclosure(L, &newIndexDispatch, 1);
      lua_setfield(L, -2, "__newindex");
    }
    lua_pushvalue(L, -1);
    state.metatables[withGc] = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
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
  lua_rawgeti(L, LUA_REGISTRYINDEX, stateData(L).indexFactory);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state.methods);
  lua_pushlightuserdata(L, &type);
  lua_pushcclosure(L, &indexFallback, 1);
  lua_call(L, 2, 1);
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
  typeState(L, type).properties.insert_or_assign(std::string(name), Property{std::move(getter), std::move(setter)});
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
      makeDynamicWithDerived(L, type);
      return;
    case Meta::NewIndex: state.newindex = std::move(function); return;
    default: break;
  }
  static constexpr const char* Names[] = {"__eq",  "__lt",       "__le",  "__add",  "__sub",   "__mul",
                                          "__div", "__unm",      "__tostring", "__len", "__call", "__index",
                                          "__newindex", "__concat"};
  pushFunction(L, std::move(function), meta == Meta::Unm || meta == Meta::Len);
  setMetaField(L, type, Names[static_cast<int>(meta)]);
}

}  // namespace torvo::binding::detail
