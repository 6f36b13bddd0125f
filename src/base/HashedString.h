#pragma once

#include "binding/Trait.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace torvo {

// FNV-1a over a text up to its first NUL. Each byte is taken as a signed char and sign-extended
// before it is XORed in: for 7-bit text this is the published function, for bytes of 0x80 and
// above it is not, and every stored hash (saves, component ids) depends on that rule.
constexpr uint64_t hash_str(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) {
    if (c == '\0') break;
    hash ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
    hash *= 0x100000001b3ull;
  }
  return hash;
}

constexpr uint32_t hash_str32(std::string_view text) {
  uint32_t hash = 0x811c9dc5u;
  for (char c : text) {
    if (c == '\0') break;
    hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    hash *= 16777619u;
  }
  return hash;
}

// FNV-1a 64 over whole 64-bit words (identifies a layout from a list of offsets).
constexpr uint64_t hashWords64(std::span<const uint64_t> words) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint64_t word : words) hash = (hash ^ word) * 0x100000001b3ull;
  return hash;
}

// A name as one 64-bit word plus a pointer to its interned text. Equality is by hash alone.
// The empty value {null, 0} is distinct from HashString(""), which has a text and a hash.
struct HashedString {
  const char* text = nullptr;
  uint64_t hash = 0;

  constexpr uint64_t value() const { return hash; }
  constexpr const char* str() const { return text; }
  constexpr bool isEmpty() const { return hash == 0; }
  constexpr void clear() { text = nullptr; hash = 0; }

  friend constexpr bool operator==(const HashedString& a, const HashedString& b) { return a.hash == b.hash; }

  template <class H>
  friend H AbslHashValue(H state, const HashedString& value) {
    return H::combine(std::move(state), value.hash);
  }
};

// Interns the text (the first text stored for a hash wins) and returns its HashedString.
// Thread-safe; an already interned text allocates nothing.
HashedString HashString(std::string_view text);

// "<\"text\", hash>", or "<EmptyHash>" for the empty value.
std::string toString(const HashedString& value);
std::ostream& operator<<(std::ostream& out, const HashedString& value);

}  // namespace torvo

// Lua: a string converts as HashString does, a HashedString userdata is copied out; anything else
// is refused with a Lua error. Results are HashedString userdata.
template <>
struct torvo::binding::Trait<torvo::HashedString> {
  static constexpr const char* name = "HashedString";
  static bool check(lua_State* L, int index);
  static HashedString get(lua_State* L, int index);
  static int push(lua_State* L, const HashedString& value);
};

template <>
struct std::hash<torvo::HashedString> {
  size_t operator()(const torvo::HashedString& value) const noexcept { return value.hash; }
};
