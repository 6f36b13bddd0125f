#pragma once

// The typed value of a script component's data slot: one of 23 kinds, or none. Streamed as its
// u64 alternative index followed by the value through the generic WriteStream::write<T> and
// ReadStream::read<T> (texts through their handlers, everything else raw).
//
//   stream.append(uint64_t{slot.index()});
//   writeScriptData(slot.index(), stream, slot);
//   ...
//   ScriptData value = in.readScriptData();
//   if (auto* id = std::get_if<EntityIDContainer>(&value)) id->id = in.remapEntity(id->id);

#include "base/math/Color.h"
#include "base/stream/DataStream.h"
#include "base/HashedString.h"
#include "base/Item.h"
#include "base/math/Rect.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"

#include <cstdint>
#include <string>
#include <variant>

namespace torvo {

// An entity id held in script data. Saved as it is; its owner remaps it after reading.
struct EntityIDContainer {
  uint32_t id = 0;

  friend constexpr bool operator==(const EntityIDContainer& a, const EntityIDContainer& b) = default;
};

// The alternative index is the stream's tag: the order is part of the save format.
using ScriptDataValue =
    std::variant<std::monostate, bool, int8_t, int16_t, int32_t, int64_t, uint8_t, uint16_t, uint32_t, uint64_t, float,
                 Vector, PixelVector, TileVector, Rect, PixelRect, TileRect, std::string, HashedString,
                 EntityIDContainer, Color, Timer, GameTimer, Item>;

struct ScriptData : ScriptDataValue {
  using ScriptDataValue::ScriptDataValue;
  using ScriptDataValue::operator=;

  static constexpr uint64_t None = 0;
  static constexpr uint64_t Last = std::variant_size_v<ScriptDataValue> - 1;  // 23
};

// Appends the slot's value (not its index, which the caller writes). `index` must be the slot's own
// index, else BadCast is thrown; index 0 appends nothing.
void writeScriptData(uint64_t index, WriteStream& stream, const ScriptData& slot);

}  // namespace torvo
