#include "core/terraform/DataKeys.h"

#include <cmath>
#include <limits>

namespace torvo::terraform {

int32_t readInt(const binding::Table& table, const char* key) {
  const binding::Object value = table.get(key);
  if (value.type() != LUA_TNUMBER) return 0;
  const double rounded = std::round(value.as<double>());
  // Out of range (or NaN) reads as 0 rather than as whatever the conversion makes of it.
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(rounded);
}

float readNumber(const binding::Table& table, const char* key) {
  const binding::Object value = table.get(key);
  return value.type() == LUA_TNUMBER ? static_cast<float>(value.as<double>()) : 0.0f;
}

}  // namespace torvo::terraform
