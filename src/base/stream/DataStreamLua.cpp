/*
 * Registers the two stream classes with the Lua state, so that scripts can write and read the same
 * binary values as C++ code. Small lambda factories turn the typed append and read calls into
 * methods with one fixed value type, and a third wraps the calls that need a Lua stack index. A
 * value written by one method is read back by the method of the same name, in the order of
 * writing, so the two tables have to stay in step. The handle and entity calls are paired too, as
 * writeHandles with readHandles and writeEntity with readEntity.
 */
#include "base/stream/DataStream.h"
#include "base/math/Range.h"
#include "base/math/Rect.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"
#include "scripting/LuaApi.h"

namespace torvo {
namespace {

// `append` of one value type, as a method taking that value.
template <class T>
auto appender() {
  // T in the parameter list fixes both the conversion of the Lua argument and the type appended:
  // under "int16" a script number reaches the stream as an int16_t, not as a double.
  return [](WriteStream& stream, const T& value) { stream.append(value); };
}

// T appears in no parameter, so it cannot be deduced and is named at each use, as in
// reader<int8_t>().
template <class T>
auto reader() {
  return [](ReadStream& stream) { return stream.read<T>(); };
}

// serialize and deserialize: the Lua object argument, on the stack for the stream.
template <class Stream, void (Stream::*Method)(lua_State*, int)>
auto withObject() {
  // Method is a template argument, so the lambda captures nothing and one wrapper serves both
  // stream classes. The method must leave the stack as it found it, because the pop afterwards
  // takes whatever is on top.
  return [](Stream& stream, lua_State* L, const binding::Object& object) {
    object.push(L);
    (stream.*Method)(L, -1);
    lua_pop(L, 1);
  };
}

}  // namespace

// Scripts get read streams from file loads; write streams they make themselves.
void lua_expose_usertypes_DataStream(binding::StateView state) {
  // The partition lambda drops the result of the C++ call, so the Lua method returns nothing.
  state.usertype<WriteStream>("WriteStream")
      .constructors<WriteStream(), WriteStream(uint64_t)>()
      .fn("size", &WriteStream::size)
      .fn("resize", &WriteStream::resize)
      .fn("bool", appender<bool>())
      .fn("int8", appender<int8_t>())
      .fn("int16", appender<int16_t>())
      .fn("int32", appender<int32_t>())
      .fn("int64", appender<int64_t>())
      .fn("uint8", appender<uint8_t>())
      .fn("uint16", appender<uint16_t>())
      .fn("uint32", appender<uint32_t>())
      .fn("uint64", appender<uint64_t>())
      .fn("float", appender<float>())
      .fn("double", appender<double>())
      .fn("string", [](WriteStream& stream, std::string_view text) { stream.string(text); })
      .fn("hashedString", [](WriteStream& stream, const HashedString& value) { stream.hashedString(value); })
      .fn("pixelVector", appender<PixelVector>())
      .fn("vector", appender<Vector>())
      .fn("tileVector", appender<TileVector>())
      .fn("rect", appender<Rect>())
      .fn("pixelRect", appender<PixelRect>())
      .fn("tileRect", appender<TileRect>())
      .fn("floatRange", appender<FloatRange>())
      .fn("intRange", appender<IntRange>())
      .fn("timer", appender<Timer>())
      .fn("gameTimer", appender<GameTimer>())
      .fn("writeEntity", &WriteStream::writeEntity)
      .fn("writeHandles", &WriteStream::writeHandles)
      .fn("serialize", withObject<WriteStream, &WriteStream::serialize>())
      .fn("partition", [](WriteStream& stream) { stream.partition(); })
      .fn("merge", &WriteStream::merge);

  // No constructor is registered here. A plain uint32 returns a saved id unchanged, while
  // readEntity maps it through the tables that readHandles fills. Before readHandles has filled
  // them, readEntity gives 0 for any id.
  state.usertype<ReadStream>("ReadStream")
      .fn("size", &ReadStream::size)
      .fn("bool", reader<bool>())
      .fn("int8", reader<int8_t>())
      .fn("int16", reader<int16_t>())
      .fn("int32", reader<int32_t>())
      .fn("int64", reader<int64_t>())
      .fn("uint8", reader<uint8_t>())
      .fn("uint16", reader<uint16_t>())
      .fn("uint32", reader<uint32_t>())
      .fn("uint64", reader<uint64_t>())
      .fn("float", reader<float>())
      .fn("double", reader<double>())
      .fn("string", [](ReadStream& stream) { return stream.string(); })
      .fn("hashedString", [](ReadStream& stream) { return stream.hashedString(); })
      .fn("pixelVector", reader<PixelVector>())
      .fn("vector", reader<Vector>())
      .fn("tileVector", reader<TileVector>())
      .fn("rect", reader<Rect>())
      .fn("pixelRect", reader<PixelRect>())
      .fn("tileRect", reader<TileRect>())
      .fn("floatRange", reader<FloatRange>())
      .fn("intRange", reader<IntRange>())
      .fn("timer", reader<Timer>())
      .fn("gameTimer", reader<GameTimer>())
      .fn("readEntity", &ReadStream::readEntity)
      .fn("readHandles", &ReadStream::readHandles)
      .fn("failed", &ReadStream::failed)
      .fn("deserialize", withObject<ReadStream, &ReadStream::deserialize>())
      .fn("partition", [](ReadStream& stream) { stream.partition(); })
      .fn("atPartitionEnd", &ReadStream::atPartitionEnd)
      .fn("merge", &ReadStream::merge);
}

}  // namespace torvo
