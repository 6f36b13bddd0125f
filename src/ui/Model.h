#pragma once

// Model tables: the plain Lua tables (or userdata with fields) that scripts hand to saveToModel and
// loadFromModel. Elements write and read their persistent values through these helpers only.

#include "binding/Binding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace torvo::ui {

// A model is usable when it is a table or a userdata.
bool isModel(const binding::Object& model);

// The field `key` of the model; nil (not empty) when absent or when the model is unusable.
binding::Object modelField(const binding::Object& model, const char* key);

template <class V>
void setModelField(const binding::Object& model, const char* key, V&& value) {
  if (!isModel(model)) return;
  lua_State* L = model.lua();
  model.push(L);
  binding::detail::pushArgument<V>(L, std::forward<V>(value));
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}

// 64-bit values in a model survive exactly: a number within +-2^53, decimal text beyond it.
void setModelWide(const binding::Object& model, const char* key, uint64_t value);
// A number (rounded, halves away from zero) or decimal text; nothing for anything else.
std::optional<uint64_t> modelWide(const binding::Object& model, const char* key);

}  // namespace torvo::ui
