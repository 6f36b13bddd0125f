/*
 * Reads and writes fields of script-supplied model tables through the Lua stack, leaving its
 * height unchanged, and carries 64-bit integers through Lua's double numbers by switching to text
 * when they grow too large.
 */
#include "ui/Model.h"

#include <charconv>
#include <string_view>

namespace torvo::ui {
namespace {
// Doubles hold every integer up to 2^53; 2^53 + 1 would already round to its neighbour, so it is
// stored as text.
constexpr uint64_t ExactLimit = uint64_t{1} << 53;
}

bool isModel(const binding::Object& model) {
  const int type = model.type();
  return type == LUA_TTABLE || type == LUA_TUSERDATA;
}

binding::Object modelField(const binding::Object& model, const char* key) {
  lua_State* L = model.lua();
  if (!isModel(model)) {
    if (L == nullptr) return {};
    lua_pushnil(L);
  } else {
    model.push(L);
    lua_getfield(L, -1, key);
    // Drops the model from under the field, so both branches leave exactly one value to wrap and
    // pop.
    lua_remove(L, -2);
  }
  binding::Object result(L, -1);
  lua_pop(L, 1);
  return result;
}

void setModelWide(const binding::Object& model, const char* key, uint64_t value) {
  if (value <= ExactLimit) setModelField(model, key, static_cast<double>(value));
  else setModelField(model, key, std::to_string(value));
}

std::optional<uint64_t> modelWide(const binding::Object& model, const char* key) {
  const binding::Object field = modelField(model, key);
  if (field.type() == LUA_TNUMBER) return binding::detail::toUnsigned(field.as<double>());
  if (field.type() != LUA_TSTRING) return std::nullopt;
  const std::string text = field.as<std::string>();
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit: "12a", "-5", an empty string and an overflowing number
  // all give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace torvo::ui
