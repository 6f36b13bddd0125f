/*
 * Typed reads from script tables: a plain number that is missing or unusable becomes 0, while a
 * map or tile id that cannot be used throws.
 */
#include "core/terraform/DataKeys.h"

#include "core/world/TileMap.h"

#include <cmath>
#include <limits>

namespace torvo::terraform {

int32_t readInt(const binding::Table& table, const char* key) {
  const binding::Object value = table.get(key);
  if (value.type() != LUA_TNUMBER) return 0;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  const double rounded = std::round(value.as<double>());
  // Out of range (or NaN) reads as 0 rather than as whatever the conversion makes of it.
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(rounded);
}

float readNumber(const binding::Table& table, const char* key) {
  const binding::Object value = table.get(key);
  return value.type() == LUA_TNUMBER ? static_cast<float>(value.as<double>()) : 0.0f;
}

std::shared_ptr<TileMap> mapOf(const binding::Table& world, const char* layer) {
  return require<std::shared_ptr<TileMap>>(require<binding::Table>(world, "map"), layer);
}

uint8_t tileIdOf(const binding::Table& data, const char* key) {
  const int32_t id = readInt(data, key);
  // A missing key arrives here as 0 and passes, while 254.6 has been rounded to 255 and throws.
  if (id < 0 || id > 254) throw std::runtime_error(std::string("terraform: '") + key + "' " + std::to_string(id) + " is not a tile type");
  return static_cast<uint8_t>(id);
}

}  // namespace torvo::terraform
