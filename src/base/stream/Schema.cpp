/*
 * Describes the value kinds by stream width and name, and finds the schema of a Lua object. The
 * width functions and the name table depend on the DataTypes codes, so a new kind has to be
 * considered in each. getSchema works on the Lua stack, trying the object first and its
 * constructor second.
 */
#include "base/stream/Schema.h"

namespace torvo {
namespace {

// Indexed by the DataTypes code, so the order must match the enum; INVALID, code 32, comes last.
constexpr const char* typeNames[] = {
    "BOOL",       "INT8",        "INT16",    "INT32",       "INT64",      "UINT8",     "UINT16",   "UINT32",    "UINT64",
    "FLOAT",      "DOUBLE",      "STRING",   "HASHEDSTRING", "ARRAY",     "SET",       "HASHMAP",  "COLOR",     "PIXELVECTOR",
    "VECTOR",     "TILEVECTOR",  "RECT",     "PIXELRECT",   "TILERECT",   "FLOATRANGE", "INTRANGE", "TIMER",     "GAMETIMER",
    "ENTITY",     "ATLAS",       "RESOURCE", "ANIMATION",   "COMPLEX",    "INVALID"};

}  // namespace

uint32_t fixedWidth(DataTypes type) {
  switch (type) {
    case DataTypes::BOOL:
    case DataTypes::INT8:
    case DataTypes::UINT8: return 1;
    case DataTypes::INT16:
    case DataTypes::UINT16:
    case DataTypes::ATLAS: return 2;
    case DataTypes::INT32:
    case DataTypes::UINT32:
    case DataTypes::FLOAT:
    case DataTypes::COLOR:
    case DataTypes::ENTITY:
    case DataTypes::RESOURCE:
    case DataTypes::ANIMATION: return 4;
    case DataTypes::INT64:
    case DataTypes::UINT64:
    case DataTypes::DOUBLE:
    case DataTypes::PIXELVECTOR:
    case DataTypes::VECTOR:
    case DataTypes::TILEVECTOR:
    case DataTypes::FLOATRANGE:
    case DataTypes::INTRANGE:
    case DataTypes::TIMER:
    case DataTypes::GAMETIMER: return 8;
    case DataTypes::RECT:
    case DataTypes::PIXELRECT:
    case DataTypes::TILERECT: return 16;
    default: return 0;
  }
}

uint32_t minimumWidth(DataTypes type) {
  switch (type) {
    case DataTypes::STRING:
    case DataTypes::HASHEDSTRING:
    case DataTypes::ARRAY:
    case DataTypes::SET:
    case DataTypes::HASHMAP: return 2;
    case DataTypes::COMPLEX: return 4;
    default: return fixedWidth(type);
  }
}

std::string dataTypeName(DataTypes type) {
  const auto code = static_cast<uint8_t>(type);
  if (code <= static_cast<uint8_t>(DataTypes::INVALID)) return typeNames[code];
  return "UNKNOWN(" + std::to_string(code) + ")";
}

const Schema* getSchema(lua_State* L, int index) {
  // Made absolute because the pushes below shift relative positions: with three values on the
  // stack, -1 becomes 3. Pseudo-indexes stay as they are.
  index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
  const int type = lua_type(L, index);
  bool found = false;
  if (type == LUA_TTABLE || type == LUA_TUSERDATA) {
    lua_getfield(L, index, "SCHEMA");
    found = !lua_isnil(L, -1);
    if (!found) lua_pop(L, 1);
  }
  // A SCHEMA that is present but of another type does not fall back to the constructor; the result
  // is then null.
  if (!found) {
    lua_getfield(L, index, "constructor");
    lua_getfield(L, -1, "SCHEMA");
    // Drops the constructor from under its SCHEMA, so both routes leave one value for the caller
    // to pop.
    lua_remove(L, -2);
  }
  return binding::detail::check<Schema&>(L, -1) ? &binding::detail::get<Schema&>(L, -1) : nullptr;
}

}  // namespace torvo
