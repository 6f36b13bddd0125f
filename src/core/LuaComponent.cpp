/*
 * Backs a script-defined component with a Lua table and a vector of typed slots, and handles both
 * through construction, comparison, patching, saving and cloning. The constructor sizes the slots
 * and publishes them as the table's data entry before the script's ____constructor runs, so script
 * code can already use them. Comparison and patching treat slots as C++ values and walk the other
 * table entries raw. Saving writes the slots alone, so other table entries do not pass through
 * these streams. Cloning makes an empty table with the source's metatable and sends it through the
 * same constructor.
 */
#include "core/LuaComponent.h"

#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "scripting/Sol.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace torvo {

void ScriptComponentData::serialize(WriteStream& out) const {
  out.append(static_cast<uint8_t>(slots.size()));
  for (const ScriptData& slot : slots) {
    out.append(static_cast<uint64_t>(slot.index()));
    writeScriptData(slot.index(), out, slot);
  }
}

void ScriptComponentData::deserialize(ReadStream& in) {
  const size_t count = std::min<size_t>(in.read<uint8_t>(), slots.size());
  for (size_t i = 0; i < count && !in.failed(); ++i) {
    ScriptData value = in.readScriptData();
    // A failed read leaves this slot and the later ones at their earlier values, because the store
    // comes after this check.
    if (in.failed()) break;
    if (auto* id = std::get_if<EntityIDContainer>(&value)) id->id = in.remapEntity(id->id);
    if (auto* item = std::get_if<Item>(&value)) item->entityID = in.remapEntity(item->entityID);
    slots[i] = std::move(value);
  }
}

LuaComponent::LuaComponent(std::string typeName, uint32_t cid, uint8_t serialization, binding::Table instance,
                           const binding::Object& data)
    : typeName(std::move(typeName)), cid(cid), serialization(serialization), instance(std::move(instance)) {
  // A serialization of 3 gives three slots, while 254 and 255 leave the vector empty. The largest
  // size made here is 253, which fits the u8 count that serialize writes.
  if (serialization < SavedAsObject) this->data.slots.resize(serialization);
  // The parameter of the same name has been moved from, so the member is read through this.
  // Without a table no script code runs.
  if (!this->instance.valid()) return;
  this->instance.set("data", &this->data);
  const std::string context = "Failed to create component " + this->typeName;
  binding::ProtectedFunction constructor(detail::fieldOf(this->instance, "____constructor"));
  if (data.empty()) callLua(context, constructor, this->instance);
  else callLua(context, constructor, this->instance, data);
}

namespace {
// Lua equality of two values with metamethods, outside any protected call: an __eq that raises
// counts as unequal.
bool luaEqual(lua_State* L, const binding::Object& a, int b) {
  // Makes the top-relative index absolute before the pushes below move the top: with 7 values on
  // the stack, -1 becomes 7.
  b = lua_gettop(L) + b + 1;
  lua_pushcfunction(L, [](lua_State* S) -> int {
    lua_pushboolean(S, lua_equal(S, 1, 2));
    return 1;
  });
  a.push(L);
  lua_pushvalue(L, b);
  if (lua_pcall(L, 2, 1, 0) != 0) {
    lua_pop(L, 1);
    return false;
  }
  const bool equal = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return equal;
}

// Calls visit(key index, value index) for every raw entry of the table but `data`, which each
// component sets to its own slots (compared and patched as slots instead).
template <class Visit>
void forEachEntry(const binding::Table& table, Visit&& visit) {
  lua_State* L = table.lua();
  table.push(L);
  const int t = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    // The type is tested first because lua_tostring turns a number key into a string in place,
    // which would confuse the next lua_next.
    if (lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)) == "data") {
      lua_pop(L, 1);
      continue;
    }
    const bool goOn = visit(L, lua_gettop(L) - 1, lua_gettop(L));
    lua_pop(L, 1);
    // An early stop leaves the key on the stack, where a finished lua_next would have removed it.
    // Popping it here lets the last pop remove just the table in both cases.
    if (!goOn) {
      lua_pop(L, 1);
      break;
    }
  }
  lua_pop(L, 1);
}

// Slot values compare by kind and value (plain values without an equality by their bytes).
bool sameSlot(const ScriptData& a, const ScriptData& b) {
  // The kinds must match before the visit, since std::get throws when b holds another kind.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, std::monostate>) return true;
        else if constexpr (requires { x == y; }) return static_cast<bool>(x == y);
        else return std::memcmp(&x, &y, sizeof(T)) == 0;
      },
      static_cast<const ScriptDataValue&>(a));
}

bool sameSlots(const std::vector<ScriptData>& a, const std::vector<ScriptData>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameSlot);
}

const LuaComponent* sameKind(const Component& other, uint32_t cid) {
  if (other.getCid() != cid) return nullptr;
  return dynamic_cast<const LuaComponent*>(&other);
}
}  // namespace

bool LuaComponent::equals(const Component& other) const {
  const LuaComponent* that = sameKind(other, cid);
  // An other without a table has no keys to check, so it counts as equal. If only this component
  // lacks a table, the result is false.
  if (that == nullptr || !that->instance.valid() || !instance.valid()) return that != nullptr && !that->instance.valid();
  if (!sameSlots(data.slots, that->data.slots)) return false;
  bool equal = true;
  // The walk covers the other's keys alone, so the result depends on direction: {hp=5, x=1} equals
  // {hp=5}, but not the reverse. The raw read ignores values inherited through a metatable.
  forEachEntry(that->instance, [&](lua_State* L, int key, int value) {
    instance.push(L);
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    binding::Object mine(L, -1);
    lua_pop(L, 2);
    // Converts the absolute index into the top-relative one luaEqual expects: value 5 with the top
    // at 5 gives -1.
    equal = mine.valid() && luaEqual(L, mine, value - lua_gettop(L) - 1);
    return equal;
  });
  return equal;
}

void LuaComponent::patch(const Component& oldPrototype, const Component& newPrototype) {
  const LuaComponent* before = sameKind(oldPrototype, cid);
  const LuaComponent* after = sameKind(newPrototype, cid);
  if (before == nullptr || after == nullptr || !instance.valid() || !before->instance.valid() ||
      !after->instance.valid()) {
    return;
  }
  for (size_t i = 0; i < data.slots.size() && i < before->data.slots.size() && i < after->data.slots.size(); ++i) {
    // A slot follows the prototype only while it still has the old value. With old 10 and new 12,
    // a slot at 10 becomes 12 and a slot at 7 stays.
    if (!sameSlot(before->data.slots[i], after->data.slots[i]) && sameSlot(data.slots[i], before->data.slots[i])) {
      data.slots[i] = after->data.slots[i];
    }
  }
  // Walks the new prototype's keys, so a key it dropped stays in this instance, and a key the old
  // prototype lacked is not added.
  forEachEntry(after->instance, [&](lua_State* L, int key, int value) {
    before->instance.push(L);
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    binding::Object old(L, -1);
    instance.push(L);
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    // Tables without an __eq are equal only when they are the same table, so an instance's own
    // copy of a table counts as changed and is kept.
    const bool unchanged = old.valid() && !lua_isnil(L, -1) && luaEqual(L, old, -1);
    lua_pop(L, 4);
    if (unchanged) {
      instance.push(L);
      lua_pushvalue(L, key);
      lua_pushvalue(L, value);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
    return true;
  });
}

binding::Object LuaComponent::toLua(lua_State* L) {
  if (!instance.valid()) {
    lua_pushnil(L);
    binding::Object nil(L, -1);
    lua_pop(L, 1);
    return nil;
  }
  return instance;
}

template <class... A>
void LuaComponent::hook(const char* name, A&&... args) {
  binding::Object function = detail::fieldOf(instance, name);
  if (!function.valid()) return;
  function.as<binding::Function>().call(instance, std::forward<A>(args)...);
}

void LuaComponent::create(Entity& entity) { hook("create", &entity); }
void LuaComponent::destroy(Entity& entity) { hook("destroy", &entity); }
void LuaComponent::simulate(uint32_t steps) { hook("simulate", steps); }

void LuaComponent::serialize(WriteStream& out) {
  out.partition();
  data.serialize(out);
  out.merge();
}

void LuaComponent::deserialize(ReadStream& in) {
  in.partition();
  data.deserialize(in);
  in.merge();
}

// Slot values are not copied here. The script constructor receives the source's instance and
// decides what the new component takes from it.
ComponentPtr LuaComponent::clone(const Component& source) {
  // The kind is final: a type compare finds it without a dynamic_cast, once per entity of a load.
  const auto* original = typeid(source) == typeid(LuaComponent) ? static_cast<const LuaComponent*>(&source) : nullptr;
  if (original == nullptr) throwWrongKind();
  lua_State* L = original->instance.lua();
  if (L == nullptr) return std::make_unique<LuaComponent>(original->typeName, original->cid, original->serialization,
                                                          binding::Table());
  // getmetatable and setmetatable as the scripts see them (a __metatable field is honoured).
  binding::Function getmetatable = binding::StateView(L).get<binding::Function>("getmetatable");
  binding::Function setmetatable = binding::StateView(L).get<binding::Function>("setmetatable");
  binding::Object metatable = getmetatable.call<binding::Object>(original->instance);
  lua_newtable(L);
  binding::Table fresh(L, -1);
  lua_pop(L, 1);
  // The metatable must be set before the component is built, because an empty table can reach
  // ____constructor only through it.
  if (metatable.valid()) setmetatable.call(fresh, metatable);
  return std::make_unique<LuaComponent>(original->typeName, original->cid, original->serialization, std::move(fresh),
                                        original->instance);
}

}  // namespace torvo
