#pragma once

// One creature's run-time side of a behaviour tree: its entity id, the blackboard of named typed
// values through which nodes and scripts pass information, and one pointer per node of the shared
// tree into the instance's state buffer.

#include "base/HashedString.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <typeinfo>
#include <variant>
#include <vector>

namespace torvo {

class ReadStream;
class WriteStream;

// An entity id kept on the blackboard (its own type, so it is not taken for a number).
struct BehaviorEntity {
  uint32_t id = 0;
  friend bool operator==(BehaviorEntity, BehaviorEntity) = default;
};

// The blackboard's tagged value; the alternative's index is the type index that saves carry:
// 0 none, 1 bool, 2 int, 3 float, 4 Vector, 5 PixelVector, 6 TileVector, 7 string, 8 entity, 9 timer.
using BehaviorValue =
    std::variant<std::monostate, bool, int32_t, float, Vector, PixelVector, TileVector, HashedString, BehaviorEntity, GameTimer>;

// A typed getter met a value of another type.
class BehaviorBadCast : public std::bad_cast {
public:
  const char* what() const noexcept override { return "bad cast"; }
};

class BehaviorData {
public:
  using Blackboard = absl::flat_hash_map<HashedString, BehaviorValue>;

  BehaviorValue get(HashedString key) const {
    auto it = blackboard.find(key);
    return it != blackboard.end() ? it->second : BehaviorValue();
  }
  void set(HashedString key, const BehaviorValue& value) { blackboard[key] = value; }
  // The key's entry, made empty (type none) when missing.
  BehaviorValue& find(HashedString key) { return blackboard[key]; }
  bool contains(HashedString key) const { return blackboard.contains(key); }
  void erase(HashedString key) { blackboard.erase(key); }
  void clear() { blackboard.clear(); }

  // The value of type T under the key; T's zero value when the key is missing; throws
  // BehaviorBadCast when the key holds another type.
  template <class T>
  T getAs(HashedString key) const {
    auto it = blackboard.find(key);
    if (it == blackboard.end()) return T{};
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    throw BehaviorBadCast();
  }
  // Pointer to the value of type T under the key, or null (missing or another type).
  template <class T>
  const T* tryGet(HashedString key) const {
    auto it = blackboard.find(key);
    return it != blackboard.end() ? std::get_if<T>(&it->second) : nullptr;
  }
  template <class T>
  void setAs(HashedString key, const T& value) {
    find(key) = value;
  }

  // u64 count, then per entry: key (u16 length and text), u64 type index, the value's bytes.
  void serialize(WriteStream& out) const;
  // Reads entries over the ones held (others stay); entity values go through the stream's entity
  // mapping. An entry of an unknown type fails the stream and ends the read.
  void deserialize(ReadStream& in);

  uint32_t owner = 0;
  Blackboard blackboard;
  std::vector<uint8_t*> nodeStates;
};

}  // namespace torvo
