#pragma once

// How leaf nodes (and the creature components' prefab readers) read their settings table, once, when they are made. A key that is missing or of
// another Lua type gives the reader's fallback; nothing is raised or logged.

#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"

#include <cstdint>
#include <string>

namespace torvo {

class LeafSettings {
public:
  explicit LeafSettings(const binding::Table& table) : table_(table) {}

  // Whether the key holds anything but nil.
  bool has(const char* key) const;
  // A string, or a number as its text; else "".
  std::string text(const char* key) const;
  // The text interned as a blackboard key.
  HashedString key(const char* key) const { return HashString(text(key)); }
  // A string or a HashedString; else the empty HashedString.
  HashedString name(const char* key) const;
  // A number or numeric string as a float; else 0.
  float number(const char* key) const;
  // A number rounded to the nearest integer, halves away from zero; else (and for NaN and
  // infinities) 0.
  int32_t whole(const char* key) const;
  // A number rounded to the nearest integer as an entity id (32 bits, unsigned); else 0.
  uint32_t entity(const char* key) const;
  // A number with no fractional part as 8 bits; else 0.
  uint8_t small(const char* key) const { return smallOr(key, 0); }
  // Only a Lua number counts; else the default.
  float numberOr(const char* key, float fallback) const;
  // A Lua number: its 8 bits when it has no fractional part, else 0; not a number: the default.
  uint8_t smallOr(const char* key, uint8_t fallback) const;
  // Only a Lua boolean counts; else the default.
  bool flagOr(const char* key, bool fallback) const;
  // Lua truth: anything but nil and false.
  bool truth(const char* key) const;
  // A function, or an empty reference.
  binding::ProtectedFunction function(const char* key) const;
  // A Vector; (0, 0) when missing.
  Vector vectorOr(const char* key) const { return object<Vector>(key); }
  // The value as a usertype T; T{} when missing or of another type.
  template <class T>
  T object(const char* key) const {
    binding::Object value = table_.get<binding::Object>(key);
    return value.is<T>() ? value.as<T>() : T{};
  }

private:
  // Pushes the key's value on the table's state; the caller pops it.
  lua_State* push(const char* key) const;

  const binding::Table& table_;
};

}  // namespace torvo
