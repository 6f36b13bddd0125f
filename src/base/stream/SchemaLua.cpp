/*
 * Gives Lua scripts the SchemaField and Schema types and the two enumerations needed to fill them
 * in. Each SchemaField overload passes its arguments to makeField, with defaults for those the
 * script left out, so every field is built in one place. The finished fields are then handed as a
 * list to the Schema factory, which keeps their order, and that order is the order of the values
 * in the stream.
 */
#include "base/stream/Schema.h"
#include "binding/Binding.h"
#include "scripting/LuaApi.h"

#include <utility>

namespace torvo {
namespace {

// Takes the arguments in script order, with the status last, and rearranges them to the member
// order of SchemaField, where status comes third. The key and value types share one C++ type, so
// swapping them here or in a caller would still compile and describe a different field.
SchemaField makeField(std::string name, DataTypes type, DataTypes keyType, DataTypes valueType, ValueFactory factory,
                      FieldStatus status) {
  return SchemaField{std::move(name), type, status, keyType, valueType, std::move(factory)};
}

}  // namespace

void lua_expose_usertypes_Schema(binding::StateView state) {
  // INVALID stands for a key or value type that was not given, the same default SchemaField has.
  constexpr DataTypes none = DataTypes::INVALID;
  constexpr FieldStatus active = FieldStatus::ACTIVE;
  // Chosen by the number of arguments; with four or five, a function in fourth place is the
  // factory (and the key type is absent), anything else the value type after the key type.
  state.usertype<SchemaField>("SchemaField")
      .factory(
          [](std::string name, DataTypes type) { return makeField(std::move(name), type, none, none, {}, active); },
          [](std::string name, DataTypes type, DataTypes valueType) {
            // A third argument alone is the element type, as an ARRAY or SET needs; the key type
            // stays INVALID.
            return makeField(std::move(name), type, none, valueType, {}, active);
          },
          [](std::string name, DataTypes type, DataTypes keyType, DataTypes valueType) {
            // The HASHMAP form: the key type comes before the value type, so HASHEDSTRING, INT32
            // maps hashed strings to 32-bit integers.
            return makeField(std::move(name), type, keyType, valueType, {}, active);
          },
          [](std::string name, DataTypes type, DataTypes valueType, ValueFactory factory) {
            // For example, "drops", ARRAY, COMPLEX and a function give valueType COMPLEX, keyType
            // INVALID and the function as valueFactory.
            return makeField(std::move(name), type, none, valueType, std::move(factory), active);
          },
          [](std::string name, DataTypes type, DataTypes keyType, DataTypes valueType, ValueFactory factory) {
            // Five arguments without a function in fourth place: the factory comes fifth and the
            // field is ACTIVE.
            return makeField(std::move(name), type, keyType, valueType, std::move(factory), active);
          },
          [](std::string name, DataTypes type, DataTypes valueType, ValueFactory factory, FieldStatus status) {
            // Also five arguments, but the function in fourth place makes the fifth the status.
            return makeField(std::move(name), type, none, valueType, std::move(factory), status);
          },
          [](std::string name, DataTypes type, DataTypes keyType, DataTypes valueType, ValueFactory factory,
             FieldStatus status) {
            // The full form, and the only one that takes both a key type and a status.
            return makeField(std::move(name), type, keyType, valueType, std::move(factory), status);
          })
      .field("name", &SchemaField::name)
      .field("type", &SchemaField::type)
      .field("status", &SchemaField::status)
      .field("keyType", &SchemaField::keyType)
      .field("valueType", &SchemaField::valueType)
      .field("valueFactory", &SchemaField::valueFactory);

  // The fields are copied from a list: index 0 first when present, then 1 up to the first nil.
  state.usertype<Schema>("Schema").factory([](std::vector<SchemaField> fields) { return Schema{std::move(fields)}; });

  // Scripts see the kinds only through this list, so a new enumerator needs an entry here as well
  // as in the enum. The codes end up in saves, so existing names must keep their enumerators.
  state.enumeration("DataTypes", {{"BOOL", DataTypes::BOOL},
                                  {"INT8", DataTypes::INT8},
                                  {"INT16", DataTypes::INT16},
                                  {"INT32", DataTypes::INT32},
                                  {"INT64", DataTypes::INT64},
                                  {"UINT8", DataTypes::UINT8},
                                  {"UINT16", DataTypes::UINT16},
                                  {"UINT32", DataTypes::UINT32},
                                  {"UINT64", DataTypes::UINT64},
                                  {"FLOAT", DataTypes::FLOAT},
                                  {"DOUBLE", DataTypes::DOUBLE},
                                  {"STRING", DataTypes::STRING},
                                  {"HASHEDSTRING", DataTypes::HASHEDSTRING},
                                  {"ARRAY", DataTypes::ARRAY},
                                  {"SET", DataTypes::SET},
                                  {"HASHMAP", DataTypes::HASHMAP},
                                  {"COLOR", DataTypes::COLOR},
                                  {"PIXELVECTOR", DataTypes::PIXELVECTOR},
                                  {"VECTOR", DataTypes::VECTOR},
                                  {"TILEVECTOR", DataTypes::TILEVECTOR},
                                  {"RECT", DataTypes::RECT},
                                  {"PIXELRECT", DataTypes::PIXELRECT},
                                  {"TILERECT", DataTypes::TILERECT},
                                  {"FLOATRANGE", DataTypes::FLOATRANGE},
                                  {"INTRANGE", DataTypes::INTRANGE},
                                  {"TIMER", DataTypes::TIMER},
                                  {"GAMETIMER", DataTypes::GAMETIMER},
                                  {"ENTITY", DataTypes::ENTITY},
                                  {"ATLAS", DataTypes::ATLAS},
                                  {"RESOURCE", DataTypes::RESOURCE},
                                  {"ANIMATION", DataTypes::ANIMATION},
                                  {"COMPLEX", DataTypes::COMPLEX},
                                  {"INVALID", DataTypes::INVALID}});
  // Lets scripts retire a field with DEPRECATED while it keeps its place in the stream.
  state.enumeration("FieldStatus", {{"ACTIVE", FieldStatus::ACTIVE}, {"DEPRECATED", FieldStatus::DEPRECATED}});
}

}  // namespace torvo
