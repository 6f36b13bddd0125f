#pragma once

// Schemas describe how a Lua object is saved: an ordered list of fields, each with the kind of
// value it holds. Scripts attach one to a class (or an object) under the key `SCHEMA`:
//
//   Plant.SCHEMA = Schema.new({
//     SchemaField.new("stage", DataTypes.UINT8),
//     SchemaField.new("position", DataTypes.TILEVECTOR),
//     SchemaField.new("drops", DataTypes.ARRAY, DataTypes.COMPLEX, function() return Drop.new() end),
//     SchemaField.new("oldName", DataTypes.STRING, DataTypes.INVALID, nil, FieldStatus.DEPRECATED),
//   })
//
// The stream holds the values back to back in schema order with no names or kind codes, so a field
// no longer needed stays in the schema as DEPRECATED (only its placeholder is written) and new
// fields are appended at the end; older saves stay readable.

#include "binding/Binding.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvo {

// The kinds of saved values; the codes are part of the save format. Codes above INVALID act as
// INVALID.
enum class DataTypes : uint8_t {
  BOOL = 0,
  INT8 = 1,
  INT16 = 2,
  INT32 = 3,
  INT64 = 4,
  UINT8 = 5,
  UINT16 = 6,
  UINT32 = 7,
  UINT64 = 8,
  FLOAT = 9,
  DOUBLE = 10,
  STRING = 11,
  HASHEDSTRING = 12,
  ARRAY = 13,
  SET = 14,
  HASHMAP = 15,
  COLOR = 16,
  PIXELVECTOR = 17,
  VECTOR = 18,
  TILEVECTOR = 19,
  RECT = 20,
  PIXELRECT = 21,
  TILERECT = 22,
  FLOATRANGE = 23,
  INTRANGE = 24,
  TIMER = 25,
  GAMETIMER = 26,
  ENTITY = 27,
  ATLAS = 28,
  RESOURCE = 29,
  ANIMATION = 30,
  COMPLEX = 31,
  INVALID = 32,
};

enum class FieldStatus : uint32_t {
  ACTIVE = 0,      // written and read
  DEPRECATED = 1,  // keeps its place in the stream with a placeholder; readers pass over it
};

// Makes a fresh Lua value for a COMPLEX element that has no object to be read into (from Lua: a
// function called without arguments, its first result taken).
using ValueFactory = std::function<binding::Object()>;

struct SchemaField {
  std::string name;
  DataTypes type = DataTypes::INVALID;
  FieldStatus status = FieldStatus::ACTIVE;
  DataTypes keyType = DataTypes::INVALID;    // of a HASHMAP
  DataTypes valueType = DataTypes::INVALID;  // element of an ARRAY or SET, value of a HASHMAP
  ValueFactory valueFactory;
};

struct Schema {
  std::vector<SchemaField> fields;
};

// The bytes a value of a fixed-width kind takes in a stream, or 0 for the kinds of varying width
// (texts, containers, COMPLEX) and INVALID.
uint32_t fixedWidth(DataTypes type);
// The fewest bytes a value of the kind can take.
uint32_t minimumWidth(DataTypes type);
// "INT32", or "UNKNOWN(40)" for codes above INVALID.
std::string dataTypeName(DataTypes type);

// The schema of the object at `index`: its own `SCHEMA` field, else that of its `constructor`.
// Pushes the value found (which keeps the schema alive while it is used; the caller pops it) and
// returns it, or null when it is not a Schema. Reading the fields may raise Lua errors (an object
// that cannot be indexed, a missing constructor).
const Schema* getSchema(lua_State* L, int index);

}  // namespace torvo
