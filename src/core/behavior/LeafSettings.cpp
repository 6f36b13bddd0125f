/*
 * Reads typed values from a Lua settings table, giving a fallback where a key is missing or has
 * the wrong type. Most readers call push, which leaves one value on the Lua stack, and let a
 * Popped guard remove it on every return path. name and function fetch a binding object instead
 * and leave the stack to it.
 */
#include "core/behavior/LeafSettings.h"

#include <cmath>
#include <limits>

namespace torvo {

// On null nothing has been pushed, so callers must test the result before they touch the stack.
lua_State* LeafSettings::push(const char* key) const {
  lua_State* L = table_.lua();
  if (L == nullptr || !table_.valid()) return nullptr;
  table_.push(L);
  lua_getfield(L, -1, key);
  // Drops the table from beneath the value, leaving the single slot that Popped removes.
  lua_remove(L, -2);
  return L;
}

namespace {
// Its destructor runs after the return value is built, so text can copy the characters while the
// string is still on the stack.
struct Popped {
  lua_State* L;
  ~Popped() {
    if (L != nullptr) lua_pop(L, 1);
  }
};

// A number with an integral value, as 8 bits (wrapped), or the fallback.
uint8_t eightBits(double value, uint8_t fallback) {
  // Infinity equals its own truncation, so it needs the separate finite test.
  if (!std::isfinite(value) || std::trunc(value) != value) return fallback;
  // fmod keeps the sign, hence the added 256: 300 gives 44, and -1 gives 255.
  const double wrapped = std::fmod(value, 256.0);
  return static_cast<uint8_t>(static_cast<int>(wrapped < 0 ? wrapped + 256.0 : wrapped));
}
}  // namespace

bool LeafSettings::has(const char* key) const {
  lua_State* L = push(key);
  Popped pop{L};
  return L != nullptr && !lua_isnil(L, -1);
}

std::string LeafSettings::text(const char* key) const {
  lua_State* L = push(key);
  Popped pop{L};
  if (L == nullptr || (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER)) return {};
  size_t length = 0;
  // lua_tolstring turns a number into its text in place: it is our own copy on the stack.
  const char* chars = lua_tolstring(L, -1, &length);
  return std::string(chars, length);
}

HashedString LeafSettings::name(const char* key) const {
  binding::Object value = table_.get<binding::Object>(key);
  // Unlike text, this does not accept a number.
  if (value.type() == LUA_TSTRING || value.is<HashedString>()) return value.as<HashedString>();
  return {};
}

binding::ProtectedFunction LeafSettings::function(const char* key) const {
  binding::Object value = table_.get<binding::Object>(key);
  if (value.type() != LUA_TFUNCTION) return {};
  return binding::ProtectedFunction(value);
}

float LeafSettings::number(const char* key) const {
  lua_State* L = push(key);
  Popped pop{L};
  // lua_isnumber also accepts numeric strings, so "2.5" reads as 2.5 here but not in numberOr.
  if (L == nullptr || !lua_isnumber(L, -1)) return 0;
  return static_cast<float>(lua_tonumber(L, -1));
}

int32_t LeafSettings::whole(const char* key) const {
  lua_State* L = push(key);
  Popped pop{L};
  if (L == nullptr || lua_type(L, -1) != LUA_TNUMBER) return 0;
  const double value = std::round(lua_tonumber(L, -1));
  if (!std::isfinite(value)) return 0;
  // Clamped before the cast, since converting an out-of-range double is undefined: 3e9 gives
  // 2147483647.
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

uint32_t LeafSettings::entity(const char* key) const {
  lua_State* L = push(key);
  Popped pop{L};
  if (L == nullptr || lua_type(L, -1) != LUA_TNUMBER) return 0;
  const double value = std::round(lua_tonumber(L, -1));
  // Written as a negation so that NaN, which fails every comparison, also gives 0. Out-of-range
  // ids become 0 and are not clamped as in whole.
  if (!(value >= 0 && value <= std::numeric_limits<uint32_t>::max())) return 0;
  return static_cast<uint32_t>(value);
}

float LeafSettings::numberOr(const char* key, float fallback) const {
  lua_State* L = push(key);
  Popped pop{L};
  if (L == nullptr || lua_type(L, -1) != LUA_TNUMBER) return fallback;
  return static_cast<float>(lua_tonumber(L, -1));
}

uint8_t LeafSettings::smallOr(const char* key, uint8_t fallback) const {
  lua_State* L = push(key);
  Popped pop{L};
  if (L == nullptr || lua_type(L, -1) != LUA_TNUMBER) return fallback;
  // The fallback covers only values that are not numbers: 2.5 gives 0 and 257 gives 1.
  return eightBits(lua_tonumber(L, -1), 0);
}

bool LeafSettings::flagOr(const char* key, bool fallback) const {
  lua_State* L = push(key);
  Popped pop{L};
  if (L == nullptr || lua_type(L, -1) != LUA_TBOOLEAN) return fallback;
  return lua_toboolean(L, -1) != 0;
}

bool LeafSettings::truth(const char* key) const {
  lua_State* L = push(key);
  Popped pop{L};
  return L != nullptr && lua_toboolean(L, -1) != 0;
}

}  // namespace torvo
