// Lua objects in streams: each object is one section holding what its own `serialize` method wrote
// or its schema fields' values in schema order. See Schema.h for the kinds and their encodings.

#include "base/math/Color.h"
#include "base/stream/DataStream.h"
#include "base/LuaValueText.h"
#include "base/math/Range.h"
#include "base/math/Rect.h"
#include "base/stream/Schema.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"
#include "scripting/Sol.h"

#include <cmath>
#include <functional>
#include <limits>

namespace torvo {
namespace {

using binding::detail::typeFor;

constexpr int64_t MaxCount = std::numeric_limits<uint16_t>::max();

int absolute(lua_State* L, int index) { return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index; }

bool isObject(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TTABLE || type == LUA_TUSERDATA;
}

// A number, a numeric string, or 0 for anything else, rounded half away from zero.
int64_t integerAt(lua_State* L, int index) {
  return lua_isnumber(L, index) ? binding::detail::toInteger(lua_tonumber(L, index)) : 0;
}

// Calls the function below `count` arguments on the top of the stack in protected mode. A failure
// is logged as the context, ": " and the error mapped to script positions, and the caller goes on.
// Leaves `results` values on success and nothing on failure.
bool protectedCall(lua_State* L, int count, int results, std::string_view context) {
  const int function = lua_gettop(L) - count;
  lua_rawgeti(L, LUA_REGISTRYINDEX, binding::detail::messageHandler(L));
  lua_insert(L, function);
  const int status = lua_pcall(L, count, results, function);
  lua_remove(L, function);
  if (status == 0) return true;
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  LOG_WARN << context << ": " << mapLuaError(text != nullptr ? std::string_view(text, length) : std::string_view());
  lua_pop(L, 1);
  return false;
}

// When the object at `object` has a field `name` that is not nil, calls it in protected mode with
// the object and whatever `pushArguments` pushes (returning their count). Whether it was there.
template <class PushArguments>
bool callIfPresent(lua_State* L, int object, const char* name, std::string_view context, PushArguments pushArguments) {
  lua_getfield(L, object, name);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushvalue(L, object);
  protectedCall(L, 1 + pushArguments(), 0, context);
  return true;
}
int noArguments() { return 0; }

// The length operator as scripts see it: a string's bytes, __len of a table or userdata, a
// table's raw length; any other value raises "attempt to get length of a <type> value".
int64_t luaLength(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TSTRING) return static_cast<int64_t>(lua_objlen(L, index));
  if ((type == LUA_TTABLE || type == LUA_TUSERDATA) && luaL_getmetafield(L, index, "__len")) {
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
    const int64_t length = integerAt(L, -1);
    lua_pop(L, 1);
    return length;
  }
  if (type == LUA_TTABLE) return static_cast<int64_t>(lua_objlen(L, index));
  return luaL_error(L, "attempt to get length of a %s value", luaL_typename(L, index));
}

// Sections this call opened are closed again when a Lua error or an exception leaves it, so the
// stream stays balanced for whoever catches the error.
template <class Stream>
struct CloseSections {
  Stream& stream;
  uint32_t depth;
  ~CloseSections() {
    while (stream.openSections() > depth) stream.merge();
  }
};

template <class T>
const T* valueAt(lua_State* L, int index) {
  if (!binding::detail::isObject(L, index, typeFor<T>())) return nullptr;
  return static_cast<const T*>(binding::detail::objectAt(L, index, typeFor<T>()));
}

// The number of pairs of the table at `table`, counting at most `limit`.
int64_t countPairs(lua_State* L, int table, int64_t limit) {
  int64_t count = 0;
  if (limit <= 0) return 0;
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    lua_pop(L, 1);
    if (++count == limit) {
      lua_pop(L, 1);
      break;
    }
  }
  return count;
}

// A container's count, refused when it does not fit the 16-bit count field.
bool countFits(WriteStream& out, int64_t count, DataTypes type) {
  if (count >= 0 && count <= MaxCount) return true;
  LOG_FAIL << "Cannot save a " << dataTypeName(type) << " of " << count << " elements: at most " << MaxCount
           << " fit; the save fails";
  out.setFailed();
  return false;
}

}  // namespace

// ---- Writing

void WriteStream::serialize(lua_State* L, int index) {
  index = absolute(L, index);
  luaL_checkstack(L, 8, "objects nested too deep");
  LOG_DEBUG << "Serializing " << LuaValueText{L, index};
  CloseSections<WriteStream> close{*this, openSections()};
  if (!partition()) return;

  const auto pushThis = [&] { return binding::detail::push<WriteStream&>(L, *this); };
  if (isObject(L, index) && callIfPresent(L, index, "serialize", "Failed to call serialize", pushThis)) {
    merge();  // whatever it wrote, also when it failed, is the content
    return;
  }

  const Schema* schema = getSchema(L, index);
  if (schema == nullptr) {
    LOG_FAIL << "Cannot save " << LuaValueText{L, index} << ": it has no serialize method and no Schema";
    setFailed();
  } else {
    for (const SchemaField& field : schema->fields) {
      if (field.status == FieldStatus::DEPRECATED) {
        writeDefault(field.type);
        continue;
      }
      lua_getfield(L, index, field.name.c_str());
      writeValue(L, field.type, -1, field.keyType, field.valueType);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);  // the schema
  merge();
}

namespace {

// A value of another kind is saved as the kind's placeholder (nil silently: a field never set).
void writeMismatch(WriteStream& out, lua_State* L, int index, DataTypes type) {
  if (!lua_isnil(L, index)) {
    LOG_WARN << "Saving " << LuaValueText{L, index} << " as " << dataTypeName(type)
             << ": not a value of that kind; the default is written";
  }
  out.writeDefault(type);
}

template <class T>
void appendValue(WriteStream& out, lua_State* L, int index, DataTypes type) {
  if (const T* value = valueAt<T>(L, index)) out.append(*value);
  else writeMismatch(out, L, index, type);
}

}  // namespace

void WriteStream::writeValue(lua_State* L, DataTypes type, int index, DataTypes keyType, DataTypes valueType) {
  index = absolute(L, index);
  luaL_checkstack(L, 8, "objects nested too deep");
  switch (type) {
    case DataTypes::BOOL: append(lua_toboolean(L, index) != 0); return;
    case DataTypes::INT8:
    case DataTypes::UINT8: append(static_cast<uint8_t>(integerAt(L, index))); return;
    case DataTypes::INT16:
    case DataTypes::UINT16: append(static_cast<uint16_t>(integerAt(L, index))); return;
    case DataTypes::INT32:
    case DataTypes::UINT32:
    case DataTypes::ENTITY:
    case DataTypes::ANIMATION: append(static_cast<uint32_t>(integerAt(L, index))); return;
    case DataTypes::INT64:
    case DataTypes::UINT64: append(static_cast<uint64_t>(integerAt(L, index))); return;
    case DataTypes::ATLAS: writeUint16(static_cast<uint16_t>(integerAt(L, index))); return;
    case DataTypes::FLOAT: append(static_cast<float>(lua_tonumber(L, index))); return;
    case DataTypes::DOUBLE: append(static_cast<double>(lua_tonumber(L, index))); return;
    case DataTypes::STRING: {
      const int kind = lua_type(L, index);
      if (kind == LUA_TSTRING || kind == LUA_TNUMBER) {
        lua_pushvalue(L, index);  // a number converts to its text on a copy
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        string(std::string_view(text, length));
        lua_pop(L, 1);
      } else {
        string({});
      }
      return;
    }
    case DataTypes::HASHEDSTRING:
      if (binding::Trait<HashedString>::check(L, index)) hashedString(binding::Trait<HashedString>::get(L, index));
      else writeMismatch(*this, L, index, type);
      return;
    case DataTypes::COLOR: appendValue<Color>(*this, L, index, type); return;
    case DataTypes::PIXELVECTOR: appendValue<PixelVector>(*this, L, index, type); return;
    case DataTypes::VECTOR: appendValue<Vector>(*this, L, index, type); return;
    case DataTypes::TILEVECTOR: appendValue<TileVector>(*this, L, index, type); return;
    case DataTypes::RECT: appendValue<Rect>(*this, L, index, type); return;
    case DataTypes::PIXELRECT: appendValue<PixelRect>(*this, L, index, type); return;
    case DataTypes::TILERECT: appendValue<TileRect>(*this, L, index, type); return;
    case DataTypes::FLOATRANGE: appendValue<FloatRange>(*this, L, index, type); return;
    case DataTypes::INTRANGE: appendValue<IntRange>(*this, L, index, type); return;
    case DataTypes::TIMER: appendValue<Timer>(*this, L, index, type); return;
    case DataTypes::GAMETIMER: appendValue<GameTimer>(*this, L, index, type); return;
    case DataTypes::RESOURCE:
      if (const ResourceHandle* handle = valueAt<ResourceHandle>(L, index)) writeResource(*handle);
      else writeMismatch(*this, L, index, type);
      return;
    case DataTypes::COMPLEX: serialize(L, index); return;

    case DataTypes::ARRAY: {
      const int64_t count = luaLength(L, index);
      if (!countFits(*this, count, type)) {
        writeDefault(type);
        return;
      }
      append(static_cast<uint16_t>(count));
      for (int64_t i = 1; i <= count; ++i) {
        lua_pushinteger(L, static_cast<lua_Integer>(i));
        lua_gettable(L, index);
        writeValue(L, valueType, -1, DataTypes::INVALID, DataTypes::INVALID);
        lua_pop(L, 1);
      }
      return;
    }

    case DataTypes::SET: {
      // A Set of the script runtime: its count in `size`, its elements through keys():next().
      lua_getfield(L, index, "size");
      const int64_t count = integerAt(L, -1);
      lua_pop(L, 1);
      if (!countFits(*this, count, type)) {
        writeDefault(type);
        return;
      }
      append(static_cast<uint16_t>(count));
      if (count == 0) return;
      lua_getfield(L, index, "keys");
      lua_pushvalue(L, index);
      lua_call(L, 1, 1);
      const int iterator = lua_gettop(L);
      for (int64_t i = 0; i < count; ++i) {
        lua_getfield(L, iterator, "next");
        lua_pushvalue(L, iterator);
        lua_call(L, 1, 1);
        lua_getfield(L, -1, "value");
        writeValue(L, valueType, -1, DataTypes::INVALID, DataTypes::INVALID);
        lua_pop(L, 2);
      }
      lua_pop(L, 1);
      return;
    }

    case DataTypes::HASHMAP: {
      // A Map of the script runtime keeps its pairs in `items` and their number in `size`; any
      // other value must be a plain table.
      int pairs = index;
      int64_t count = 0;
      bool runtimeMap = false;
      if (isObject(L, index)) {
        lua_getfield(L, index, "items");
        runtimeMap = !lua_isnil(L, -1);
        if (!runtimeMap) lua_pop(L, 1);
      }
      if (runtimeMap) {
        pairs = lua_gettop(L);
        lua_getfield(L, index, "size");
        count = integerAt(L, -1);
        lua_pop(L, 1);
      } else {
        if (!lua_istable(L, index)) luaL_error(L, "attempt to get length of a %s value", luaL_typename(L, index));
        count = countPairs(L, index, std::numeric_limits<int64_t>::max());
      }
      if (!lua_istable(L, pairs)) luaL_error(L, "attempt to index a %s value", luaL_typename(L, pairs));
      if (!countFits(*this, count, type)) {
        writeDefault(type);
      } else {
        // The count written is the number of pairs that follow, even when `size` claims more.
        const int64_t present = countPairs(L, pairs, count);
        append(static_cast<uint16_t>(present));
        int64_t written = 0;
        lua_pushnil(L);
        while (written < present && lua_next(L, pairs) != 0) {
          writeValue(L, keyType, -2, DataTypes::INVALID, DataTypes::INVALID);
          writeValue(L, valueType, -1, DataTypes::INVALID, DataTypes::INVALID);
          lua_pop(L, 1);
          if (++written == present) lua_pop(L, 1);  // the traversal stops here: drop its key
        }
      }
      if (runtimeMap) lua_pop(L, 1);
      return;
    }

    default: return;  // INVALID and codes above it write nothing
  }
}

void WriteStream::writeDefault(DataTypes type) {
  switch (type) {
    case DataTypes::COLOR: append(uint32_t{0xFFFFFFFF}); return;
    case DataTypes::ATLAS: append(uint16_t{0xFFFF}); return;
    case DataTypes::ANIMATION: append(uint32_t{0xFFFFFFFF}); return;
    case DataTypes::STRING:
    case DataTypes::HASHEDSTRING:
    case DataTypes::ARRAY:
    case DataTypes::SET:
    case DataTypes::HASHMAP: append(uint16_t{0}); return;
    case DataTypes::COMPLEX:
      partition();
      merge();
      return;
    default: {
      static constexpr uint8_t zeros[16] = {};
      const uint32_t width = fixedWidth(type);
      if (width > 0) write(zeros, width);
      return;
    }
  }
}

// ---- Reading

void ReadStream::deserialize(lua_State* L, int index) {
  index = absolute(L, index);
  luaL_checkstack(L, 8, "objects nested too deep");
  if (const SectionStack::Entry* enclosing = innermostSection();
      enclosing != nullptr && position() >= enclosing->start + enclosing->length) {
    // A save written before this object existed ends here: it keeps its constructed state.
    LOG_DEBUG << "Skipping deserialization of " << LuaValueText{L, index};
    return;
  }
  LOG_DEBUG << "Deserializing " << LuaValueText{L, index};
  CloseSections<ReadStream> close{*this, openSections()};
  if (!partition()) return;
  const SectionStack::Entry section = *innermostSection();
  const uint64_t end = section.start + section.length;

  const auto pushThis = [&] { return binding::detail::push<ReadStream&>(L, *this); };
  if (isObject(L, index) && callIfPresent(L, index, "deserialize", "Failed to call deserialize", pushThis)) {
    LOG_DEBUG << "Deserialized " << LuaValueText{L, index};
    merge();  // whatever the method read, the next object starts after this section
    return;
  }

  const Schema* schema = getSchema(L, index);
  if (schema == nullptr) {
    LOG_FAIL << "Cannot load " << LuaValueText{L, index} << ": it has no deserialize method and no Schema";
    lua_pop(L, 1);
    merge();
    return;
  }
  for (const SchemaField& field : schema->fields) {
    // A save written before the remaining fields existed: they keep their values.
    if (position() >= end) break;
    if (field.status == FieldStatus::DEPRECATED) skip(field.type, field.keyType, field.valueType);
    else readField(L, index, field);
  }
  lua_pop(L, 1);  // the schema
  LOG_DEBUG << "Deserialized " << LuaValueText{L, index};
  if (isObject(L, index)) callIfPresent(L, index, "loaded", "Failed to call loaded", noArguments);
  merge();
}

namespace {

// Whether `count` elements of at least `width` bytes each can still follow.
bool elementsFit(ReadStream& in, uint64_t count, uint64_t width, const char* what) {
  if (count * width <= in.remaining()) return true;
  in.fail(what);
  return false;
}

}  // namespace

void ReadStream::readField(lua_State* L, int object, const SchemaField& field) {
  object = absolute(L, object);
  luaL_checkstack(L, 12, "objects nested too deep");
  const char* name = field.name.c_str();
  switch (field.type) {
    case DataTypes::COMPLEX:
      lua_getfield(L, object, name);
      deserialize(L, -1);
      lua_pop(L, 1);
      return;

    case DataTypes::ARRAY: {
      const uint16_t count = read<uint16_t>();
      if (!elementsFit(*this, count, minimumWidth(field.valueType), "array count")) return;
      lua_getfield(L, object, name);
      const int container = lua_gettop(L);
      for (uint16_t i = 1; i <= count; ++i) {
        lua_pushinteger(L, i);
        readValue(L, field.valueType, field.valueFactory);
        lua_settable(L, container);
      }
      // The loaded array equals the saved one: entries past the saved count are removed.
      if (lua_istable(L, container)) {
        for (int64_t i = luaLength(L, container); i > count; --i) {
          lua_pushinteger(L, static_cast<lua_Integer>(i));
          lua_pushnil(L);
          lua_settable(L, container);
        }
      }
      lua_pop(L, 1);
      return;
    }

    case DataTypes::SET: {
      const uint16_t count = read<uint16_t>();
      if (!elementsFit(*this, count, minimumWidth(field.valueType), "set count")) return;
      lua_getfield(L, object, name);
      const int container = lua_gettop(L);
      // The loaded set equals the saved one: it is emptied first.
      callIfPresent(L, container, "clear", "Set clear error", noArguments);
      lua_getfield(L, container, "add");
      const int add = lua_gettop(L);
      for (uint16_t i = 0; i < count; ++i) {
        if (lua_isnil(L, add)) {
          readValue(L, field.valueType, field.valueFactory);
          lua_pop(L, 1);
          continue;
        }
        lua_pushvalue(L, add);
        lua_pushvalue(L, container);
        readValue(L, field.valueType, field.valueFactory);
        protectedCall(L, 2, 0, "Set add error");
      }
      lua_pop(L, 2);
      return;
    }

    case DataTypes::HASHMAP: {
      const uint16_t count = read<uint16_t>();
      if (!elementsFit(*this, count, uint64_t{minimumWidth(field.keyType)} + minimumWidth(field.valueType), "map count")) {
        return;
      }
      lua_getfield(L, object, name);
      const int container = lua_gettop(L);
      lua_getfield(L, container, "get");
      lua_getfield(L, container, "set");
      const int getter = container + 1, setter = container + 2;
      const bool runtimeMap = !lua_isnil(L, getter) && !lua_isnil(L, setter);
      const bool complex = field.valueType == DataTypes::COMPLEX;
      for (uint16_t i = 0; i < count; ++i) {
        readValue(L, field.keyType, nullptr);
        const int key = lua_gettop(L);
        if (lua_isnil(L, key) || (lua_type(L, key) == LUA_TNUMBER && std::isnan(lua_tonumber(L, key)))) {
          // No table holds such a key, so no save does: the data is damaged.
          lua_pop(L, 1);
          fail("map key that is nil or not a number");
          break;
        }
        if (runtimeMap) {
          if (complex) {
            lua_pushvalue(L, getter);
            lua_pushvalue(L, container);
            lua_pushvalue(L, key);
            if (protectedCall(L, 2, 1, "Table getter error")) {
              if (!lua_isnil(L, -1)) {
                deserialize(L, -1);
                lua_pop(L, 2);  // the entry and the key
                continue;
              }
              lua_pop(L, 1);
            }
            lua_pushvalue(L, setter);
            lua_pushvalue(L, container);
            lua_pushvalue(L, key);
            readValue(L, DataTypes::COMPLEX, field.valueFactory);
          } else {
            lua_pushvalue(L, setter);
            lua_pushvalue(L, container);
            lua_pushvalue(L, key);
            readValue(L, field.valueType, field.valueFactory);
          }
          protectedCall(L, 3, 0, "Table setter error");
          lua_pop(L, 1);  // the key
        } else if (complex) {
          lua_pushvalue(L, key);
          lua_gettable(L, container);
          if (!lua_isnil(L, -1)) {
            deserialize(L, -1);
            lua_pop(L, 2);
            continue;
          }
          lua_pop(L, 1);
          readValue(L, DataTypes::COMPLEX, field.valueFactory);
          lua_settable(L, container);
        } else {
          readValue(L, field.valueType, field.valueFactory);
          lua_settable(L, container);
        }
      }
      lua_pop(L, 3);
      return;
    }

    default:
      if (static_cast<uint8_t>(field.type) >= static_cast<uint8_t>(DataTypes::INVALID)) return;
      readValue(L, field.type, field.valueFactory);
      lua_setfield(L, object, name);
      return;
  }
}

void ReadStream::readValue(lua_State* L, DataTypes type, const std::function<binding::Object()>& factory) {
  using binding::detail::push;
  switch (type) {
    case DataTypes::BOOL: lua_pushboolean(L, read<uint8_t>() != 0); return;
    case DataTypes::INT8: lua_pushnumber(L, read<int8_t>()); return;
    case DataTypes::INT16: lua_pushnumber(L, read<int16_t>()); return;
    case DataTypes::INT32: lua_pushnumber(L, read<int32_t>()); return;
    case DataTypes::INT64:
    case DataTypes::UINT64: lua_pushnumber(L, static_cast<lua_Number>(read<int64_t>())); return;
    case DataTypes::UINT8: lua_pushnumber(L, read<uint8_t>()); return;
    case DataTypes::UINT16: lua_pushnumber(L, read<uint16_t>()); return;
    case DataTypes::UINT32: lua_pushnumber(L, read<uint32_t>()); return;
    case DataTypes::FLOAT: lua_pushnumber(L, read<float>()); return;
    case DataTypes::DOUBLE: lua_pushnumber(L, read<double>()); return;
    case DataTypes::STRING: {
      const std::string text = string();
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    case DataTypes::HASHEDSTRING: push<HashedString>(L, hashedString()); return;
    case DataTypes::COLOR: push<Color>(L, read<Color>()); return;
    case DataTypes::PIXELVECTOR: push<PixelVector>(L, read<PixelVector>()); return;
    case DataTypes::VECTOR: push<Vector>(L, read<Vector>()); return;
    case DataTypes::TILEVECTOR: push<TileVector>(L, read<TileVector>()); return;
    case DataTypes::RECT: push<Rect>(L, read<Rect>()); return;
    case DataTypes::PIXELRECT: push<PixelRect>(L, read<PixelRect>()); return;
    case DataTypes::TILERECT: push<TileRect>(L, read<TileRect>()); return;
    case DataTypes::FLOATRANGE: push<FloatRange>(L, read<FloatRange>()); return;
    case DataTypes::INTRANGE: push<IntRange>(L, read<IntRange>()); return;
    case DataTypes::TIMER: push<Timer>(L, read<Timer>()); return;
    case DataTypes::GAMETIMER: push<GameTimer>(L, read<GameTimer>()); return;
    case DataTypes::ENTITY: lua_pushnumber(L, readEntity()); return;
    case DataTypes::ATLAS: lua_pushnumber(L, readAtlas()); return;
    case DataTypes::RESOURCE: push<ResourceHandle>(L, readResource()); return;
    case DataTypes::ANIMATION: lua_pushnumber(L, readAnimation()); return;
    case DataTypes::COMPLEX: {
      binding::Object value = factory();  // an empty factory throws std::bad_function_call
      value.push(L);
      deserialize(L, -1);
      return;
    }
    default: lua_pushnil(L); return;  // containers do not nest; INVALID reads nothing
  }
}

void ReadStream::skip(DataTypes type, DataTypes keyType, DataTypes valueType) {
  switch (type) {
    case DataTypes::STRING:
    case DataTypes::HASHEDSTRING: string(); return;
    case DataTypes::ENTITY: readEntity(); return;
    case DataTypes::ATLAS: readAtlas(); return;
    case DataTypes::RESOURCE: readResource(); return;
    case DataTypes::ANIMATION: readAnimation(); return;
    case DataTypes::ARRAY:
    case DataTypes::SET: {
      const uint16_t count = read<uint16_t>();
      if (!elementsFit(*this, count, minimumWidth(valueType), "array count")) return;
      for (uint16_t i = 0; i < count; ++i) skip(valueType, DataTypes::INVALID, DataTypes::INVALID);
      return;
    }
    case DataTypes::HASHMAP: {
      const uint16_t count = read<uint16_t>();
      if (!elementsFit(*this, count, uint64_t{minimumWidth(keyType)} + minimumWidth(valueType), "map count")) return;
      for (uint16_t i = 0; i < count; ++i) {
        skip(keyType, DataTypes::INVALID, DataTypes::INVALID);
        skip(valueType, DataTypes::INVALID, DataTypes::INVALID);
      }
      return;
    }
    case DataTypes::COMPLEX: readBytes(read<uint32_t>()); return;
    default: {
      const uint32_t width = fixedWidth(type);
      if (width > 0) readBytes(width);
      return;
    }
  }
}

}  // namespace torvo
