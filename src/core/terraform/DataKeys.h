#pragma once

// Reading the keys of the world and data tables the way every terraform rule does: integer keys
// round to the nearest integer and number keys read as floats, 0 when missing; objects and lists
// must be there.

#include "binding/Binding.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace torvo {
class TileMap;
}

namespace torvo::terraform {

int32_t readInt(const binding::Table& table, const char* key);
float readNumber(const binding::Table& table, const char* key);

// The object under `key`; a missing key or one of another type raises an error naming the key.
template <class T>
T require(const binding::Table& table, const char* key) {
  binding::Object value = table.get(key);
  if (!value.is<T>() || value.isNil()) throw std::runtime_error(std::string("terraform: the key '") + key + "' is missing or of the wrong type");
  return value.as<T>();
}

// The world's map of that layer ("ground", "backwall", ...).
std::shared_ptr<TileMap> mapOf(const binding::Table& world, const char* layer);
// A tile type id under `key`: 0..254, anything else raises an error naming the key.
uint8_t tileIdOf(const binding::Table& data, const char* key);

}  // namespace torvo::terraform
