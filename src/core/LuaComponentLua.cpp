// The Lua faces of script components: LuaComponent and the typed slots ScriptComponentData.

#include "base/stream/DataStream.h"
#include "base/Errors.h"
#include "core/Entity.h"
#include "core/LuaComponent.h"
#include "core/LuaComponentLua.h"

#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Bounds check shared by the slot getters and setters. Indexes start at zero: with three slots, 0
// to 2 are accepted and 3 throws, and a component without typed slots rejects every index.
ScriptData& slotAt(ScriptComponentData& data, uint8_t index) {
  if (index >= data.slots.size()) {
    throw std::out_of_range("script data slot " + std::to_string(index) + " out of range (" +
                            std::to_string(data.slots.size()) + " slots)");
  }
  return data.slots[index];
}

// Returns a reference into the slot, so callers can change the value in place. The kind must match
// exactly, with no conversion between number types: a slot last set by setInt8 throws BadCast when
// read by getInt32.
template <class T>
T& held(ScriptComponentData& data, uint8_t index) {
  T* value = std::get_if<T>(&slotAt(data, index));
  if (value == nullptr) throw BadCast();
  return *value;
}

// Lua numbers hold integers exactly up to 2^53. A 64-bit slot value beyond that reaches Lua as its
// decimal text, which the setter takes back exactly, so the engine's value is never rounded.
constexpr int64_t ExactLimit = int64_t{1} << 53;

template <class T>
binding::Object wide(lua_State* L, T value) {
  bool exact;
  // The limit itself still counts as exact: 9007199254740992 is pushed as a number and
  // 9007199254740993 as text. The branches are split by signedness so that an unsigned value is
  // never compared with a negative bound.
  if constexpr (std::is_signed_v<T>) exact = value >= -ExactLimit && value <= ExactLimit;
  else exact = value <= static_cast<uint64_t>(ExactLimit);
  if (exact) lua_pushnumber(L, static_cast<double>(value));
  else lua_pushstring(L, std::to_string(value).c_str());
  binding::Object result(L, -1);
  lua_pop(L, 1);
  return result;
}

template <class T>
T parseWide(std::string_view text) {
  const std::string copy(text);
  size_t used = 0;
  T value{};
  try {
    if constexpr (std::is_signed_v<T>) value = static_cast<T>(std::stoll(copy, &used, 10));
    else value = static_cast<T>(std::stoull(copy, &used, 10));
  } catch (const std::exception&) {
    // Text that is no number and text out of range both end as zero characters used, so they get
    // the same error below as other bad input.
    used = 0;
  }
  // The whole text must be consumed, so "12x" fails with 2 of 3 characters used. The minus check
  // is needed because stoull accepts "-1" and wraps it to 18446744073709551615.
  if (used == 0 || used != copy.size() || (std::is_unsigned_v<T> && copy.find('-') != std::string::npos)) {
    throw std::invalid_argument("not a " + std::string(std::is_signed_v<T> ? "signed" : "unsigned") +
                                " 64-bit integer: " + copy);
  }
  return value;
}

// The getter returns a copy, so changing the result in Lua leaves the slot as it was until the
// setter is called. The setter replaces whatever the slot held, including its kind, and so decides
// which getter works afterwards.
template <class T>
void plainSlot(binding::Usertype<ScriptComponentData>& type, const char* getter, const char* setter) {
  type.fn(getter, [](ScriptComponentData& data, uint8_t index) -> T { return held<T>(data, index); });
  type.fn(setter, [](ScriptComponentData& data, uint8_t index, const T& value) { slotAt(data, index) = value; });
}

template <class T>
void wideSlot(binding::Usertype<ScriptComponentData>& type, const char* getter, const char* setter) {
  type.fn(getter, [](lua_State* L, ScriptComponentData& data, uint8_t index) { return wide(L, held<T>(data, index)); });
  // Two overloads let a script pass back whatever the getter returned: a number within the exact
  // range, or decimal text beyond it.
  type.fn(setter, [](ScriptComponentData& data, uint8_t index, T value) { slotAt(data, index) = value; },
          [](ScriptComponentData& data, uint8_t index, std::string_view text) {
            slotAt(data, index) = parseWide<T>(text);
          });
}

}  // namespace

void registerScriptComponents(binding::StateView state) {
  state.usertype<LuaComponent>("LuaComponent")
      .bases<Component>()
      .fn("getCid", [](const LuaComponent& component) { return component.cid; })
      .fn("getType", [](const LuaComponent& component) { return component.typeName; })
      .fn("isSerializable", [](const LuaComponent& component) { return component.isSerializable(); })
      .meta(binding::Meta::Index, [](lua_State* L, LuaComponent& component, const binding::Object& key) {
        component.instance.push(L);
        key.push(L);
        // A plain gettable, not a raw one, so methods and values inherited through the instance's
        // metatable are found as well as its own entries.
        lua_gettable(L, -2);
        binding::Object value(L, -1);
        lua_pop(L, 2);
        return value;
      });

  auto data = state.usertype<ScriptComponentData>("ScriptComponentData");
  plainSlot<bool>(data, "getBool", "setBool");
  plainSlot<int8_t>(data, "getInt8", "setInt8");
  plainSlot<int16_t>(data, "getInt16", "setInt16");
  plainSlot<int32_t>(data, "getInt32", "setInt32");
  wideSlot<int64_t>(data, "getInt64", "setInt64");
  plainSlot<uint8_t>(data, "getUint8", "setUint8");
  plainSlot<uint16_t>(data, "getUint16", "setUint16");
  plainSlot<uint32_t>(data, "getUint32", "setUint32");
  wideSlot<uint64_t>(data, "getUint64", "setUint64");
  plainSlot<float>(data, "getFloat", "setFloat");
  plainSlot<Vector>(data, "getVector", "setVector");
  plainSlot<PixelVector>(data, "getPixelVector", "setPixelVector");
  plainSlot<TileVector>(data, "getTileVector", "setTileVector");
  plainSlot<Rect>(data, "getRect", "setRect");
  plainSlot<PixelRect>(data, "getPixelRect", "setPixelRect");
  plainSlot<TileRect>(data, "getTileRect", "setTileRect");
  plainSlot<std::string>(data, "getString", "setString");
  plainSlot<HashedString>(data, "getHashedString", "setHashedString");
  // Scripts see a bare number, but the slot keeps its own kind, which is how deserialize knows to
  // remap it to the loaded entity. An id stored with setUint32 would come back from a load
  // unmapped.
  data.fn("getEntityID", [](ScriptComponentData& d, uint8_t index) { return held<EntityIDContainer>(d, index).id; });
  data.fn("setEntityID", [](ScriptComponentData& d, uint8_t index, uint32_t id) { slotAt(d, index) = EntityIDContainer{id}; });
  plainSlot<Color>(data, "getColor", "setColor");
  plainSlot<Timer>(data, "getTimer", "setTimer");
  plainSlot<GameTimer>(data, "getGameTimer", "setGameTimer");
  plainSlot<Item>(data, "getItem", "setItem");
  // This and the timer functions below work on the value inside the slot, which must already hold
  // that kind, or BadCast is thrown. They are needed because getItem and getTimer hand out copies:
  // updating a fetched timer would not advance the stored one.
  data.fn("setItemQuantity", [](ScriptComponentData& d, uint8_t index, int32_t quantity) {
        held<Item>(d, index).quantity = static_cast<uint32_t>(quantity);
      })
      .fn("updateTimer", [](ScriptComponentData& d, uint8_t index, float ms) { return held<Timer>(d, index).update(ms); })
      .fn("updateRestartTimer",
          [](ScriptComponentData& d, uint8_t index, float ms) { return held<Timer>(d, index).updateRestart(ms); })
      .fn("resetTimer", [](ScriptComponentData& d, uint8_t index, float ms) { held<Timer>(d, index).reset(ms); })
      .fn("resetGameTimer",
          [](ScriptComponentData& d, uint8_t index, int32_t total) { held<GameTimer>(d, index).reset(static_cast<uint32_t>(total)); })
      .fn("serialize", [](const ScriptComponentData& d, WriteStream& out) { d.serialize(out); })
      .fn("deserialize", [](ScriptComponentData& d, ReadStream& in) { d.deserialize(in); });
}

}  // namespace torvo
