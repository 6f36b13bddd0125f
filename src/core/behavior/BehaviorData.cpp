/*
 * Saves and restores a blackboard as a count followed by key, type index and value for each entry.
 * The write and read helpers choose the encoding from the C++ type and must stay mirror images,
 * because nothing in the stream marks where a value ends.
 */
#include "core/behavior/BehaviorData.h"

#include "base/stream/DataStream.h"

namespace torvo {

namespace {

template <class T>
void writeValue(WriteStream& out, const T& value) {
  if constexpr (std::is_same_v<T, std::monostate>) {
  } else if constexpr (std::is_same_v<T, HashedString>) {
    out.hashedString(value);
  } else if constexpr (std::is_same_v<T, BehaviorEntity>) {
    out.writeEntity(value.id);
  } else {
    out.append(value);
  }
}

template <class T>
T readValue(ReadStream& in) {
  if constexpr (std::is_same_v<T, std::monostate>) {
    return {};
  } else if constexpr (std::is_same_v<T, HashedString>) {
    return in.hashedString();
  } else if constexpr (std::is_same_v<T, BehaviorEntity>) {
    return BehaviorEntity{in.readEntity()};
  } else {
    return in.read<T>();
  }
}

template <size_t... I>
BehaviorValue readByIndex(ReadStream& in, uint64_t type, std::index_sequence<I...>) {
  // The fold stops at the first matching index: type 3 skips 0, 1 and 2, then reads a float. With
  // no match the value would stay empty, so the caller checks the range first.
  BehaviorValue value;
  (void)((type == I ? (value = readValue<std::variant_alternative_t<I, BehaviorValue>>(in), true) : false) || ...);
  return value;
}

}  // namespace

void BehaviorData::serialize(WriteStream& out) const {
  out.append(static_cast<uint64_t>(blackboard.size()));
  for (const auto& [key, value] : blackboard) {
    out.hashedString(key);
    out.append(static_cast<uint64_t>(value.index()));
    std::visit([&](const auto& v) { writeValue(out, v); }, value);
  }
}

void BehaviorData::deserialize(ReadStream& in) {
  const uint64_t count = in.read<uint64_t>();
  for (uint64_t i = 0; i < count && !in.failed(); ++i) {
    const HashedString key = in.hashedString();
    const uint64_t type = in.read<uint64_t>();
    if (in.failed()) break;
    if (type >= std::variant_size_v<BehaviorValue>) {
      // The length of an unknown value cannot be known, so the entries after it cannot be found
      // either.
      in.fail("a blackboard entry of an unknown type");
      break;
    }
    BehaviorValue value = readByIndex(in, type, std::make_index_sequence<std::variant_size_v<BehaviorValue>>());
    // Checked before storing, so a value cut short never replaces the one held.
    if (in.failed()) break;
    blackboard[key] = value;
  }
}

}  // namespace torvo
