#pragma once

// Little-endian byte streams. A WriteStream is a growable buffer that values are appended to; a
// ReadStream walks a block of bytes it does not own. Values are their in-memory bytes with no tags
// and no padding, so reader and writer agree on the sequence of values. Sections (a u32 length and
// that many bytes) let a reader pass over whatever it did not read of a nested block.
//
//   WriteStream out;
//   out.partition();
//   out.append(uint32_t{7});
//   out.string("wheat");
//   out.merge();
//
//   ReadStream in(out.data(), out.size());
//   in.partition();
//   uint32_t count = in.read<uint32_t>();
//   std::string name = in.string();
//   in.merge();                          // at the section's end, whatever was read inside
//
// Save files are outside input: every read is checked against the data. A read that would pass the
// end logs an error (once per stream), marks the stream failed, moves to the end and yields a zero
// value. Sections belong to their stream, so one stream's mistake cannot unbalance another's.

#include "base/HashedString.h"
#include "base/ResourceHandle.h"
#include "base/stream/StreamHandlers.h"

#include <absl/container/flat_hash_map.h>

struct lua_State;

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace torvo {

struct Color;
struct ScriptData;
struct SchemaField;
enum class DataTypes : uint8_t;
namespace binding {
class Object;
}

// Values streamed as their raw bytes: numbers and the plain value types (vectors, rectangles,
// ranges, timers, colours, handles). A HashedString holds a pointer and is streamed as its text.
template <class T>
concept RawStreamValue = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> && !std::is_pointer_v<T> &&
                         !std::is_empty_v<T> && !std::is_same_v<T, HashedString>;

// Values streamed only through their registered handlers.
template <class T>
concept HandledStreamValue = std::is_same_v<T, std::string> || std::is_same_v<T, HashedString>;

// The open sections of one stream, innermost last.
class SectionStack {
public:
  static constexpr uint32_t MaxDepth = 255;

  struct Entry {
    uint64_t start = 0;   // offset of the first content byte, just after the length field
    uint64_t length = 0;  // content length; filled in when a written section is closed
  };

  uint32_t depth() const { return static_cast<uint32_t>(entries_.size()) + overflow_; }
  bool empty() const { return depth() == 0; }
  // The innermost section this stream really opened, or null.
  const Entry* innermost() const { return overflow_ == 0 && !entries_.empty() ? &entries_.back() : nullptr; }

  // False when MaxDepth sections are open; the refused section is still counted, so the matching
  // close stays matched.
  bool push(Entry entry);
  enum class Popped { Entry, Refused, Nothing };
  Popped pop(Entry& entry);

private:
  std::vector<Entry> entries_;
  uint32_t overflow_ = 0;
};

class WriteStream {
public:
  WriteStream() = default;
  // Allocates exactly `capacity` bytes up front.
  explicit WriteStream(uint64_t capacity);
  WriteStream(WriteStream&& other) noexcept;
  WriteStream& operator=(WriteStream&& other) noexcept;
  WriteStream(const WriteStream&) = delete;
  WriteStream& operator=(const WriteStream&) = delete;
  ~WriteStream();

  const uint8_t* data() const { return buffer_.get(); }
  uint64_t size() const { return size_; }
  uint64_t capacity() const { return capacity_; }

  // A write was refused (a text or container too long for its length field, a section that did not
  // fit): the content is not a faithful copy of what was written and must not be saved.
  bool failed() const { return failed_; }
  // Marks the stream failed after the caller logged why.
  void setFailed() { failed_ = true; }

  // Appends a plain value's bytes. Grows to 2 x capacity + 2 x N when size + N reaches capacity.
  template <RawStreamValue T>
  void append(const T& value) {
    if (size_ + sizeof(T) >= capacity_) grow(2 * capacity_ + 2 * sizeof(T));
    if constexpr (std::is_same_v<T, bool>) {
      buffer_.get()[size_] = value ? 1 : 0;
    } else {
      std::memcpy(buffer_.get() + size_, &value, sizeof(T));
    }
    size_ += sizeof(T);
  }
  void writeUint16(uint16_t value) { append(value); }
  void writeResource(ResourceHandle handle) { append(handle.uid); }
  void writeEntity(uint32_t id) { append(id); }

  // Appends `count` bytes; nothing for a null pointer or a count of 0. The bytes may lie in this
  // stream's own buffer. Grows to 2 x (capacity + count) when size + count reaches capacity.
  void write(const void* bytes, uint32_t count);

  // Appends `count` bytes left for the caller to fill, and returns where they start. Grows like
  // `write`. The place stays valid until the stream next grows.
  uint8_t* extend(uint64_t count);

  // The generic write of a T: its registered handler, else its raw bytes (appended like `write`).
  template <class T>
  void write(const T& value);

  // A u16 length and the bytes. A longer text is cut to 65,535 bytes, logged, and fails the stream.
  void string(std::string_view text);
  // The text; the empty HashedString as length 0.
  void hashedString(const HashedString& value);

  // Opens a section: a u32 length placeholder, filled in by the matching merge. False when the
  // section was refused (too deeply nested: logged, the stream fails); merge it all the same.
  bool partition();
  // Closes the innermost open section. With none open it logs an error and fails the stream.
  void merge();
  uint32_t openSections() const { return sections_.depth(); }

  // A buffer of exactly `capacity` bytes keeping what was written; a capacity at or below the size
  // changes nothing.
  void resize(uint64_t capacity);

  // The handle tables of the calling thread's entity store and the registries (HandleTables.h).
  void writeHandles();

  // Lua objects (LuaSerializer.cpp): the value at `index` of L's stack as one section, written by
  // its own `serialize` method or field by field from its schema (Schema.h). Failing `serialize`
  // methods are logged and the save goes on; script mistakes the format cannot hold (a value
  // without a length where a list is expected, a Set without keys(), an object without a class)
  // raise Lua errors: a script calling serialize sees them, engine code outside any Lua call gets
  // binding::Error. Either way the sections opened are closed again.
  void serialize(lua_State* L, int index);
  // One value of a kind; containers write their elements with `valueType` (and keys with `keyType`).
  void writeValue(lua_State* L, DataTypes type, int index, DataTypes keyType, DataTypes valueType);
  // The placeholder of a DEPRECATED field of the kind.
  void writeDefault(DataTypes type);

private:
  void grow(uint64_t capacity);
  void appendBytes(const void* bytes, uint64_t count);

  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, Free> buffer_;  // realloc'd: a large buffer grows without a copy
  uint64_t capacity_ = 0;
  uint64_t size_ = 0;
  SectionStack sections_;
  bool failed_ = false;
};

// Saved id -> current id tables, built by ReadStream::readHandles.
struct RemapTables {
  std::vector<uint8_t> generations;
  std::vector<uint32_t> entityIndices;
  std::vector<uint16_t> atlasIds;
  std::vector<uint32_t> animationIds;
  std::vector<uint16_t> associationIds;
  absl::flat_hash_map<uint32_t, uint32_t> resourceHandles;

  void clear();
};

class ReadStream {
public:
  ReadStream(const void* data, uint64_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
  // A stream that keeps the block holding its bytes alive (a loaded file hands its bytes over with
  // the stream); further streams over the same bytes share the block.
  ReadStream(std::shared_ptr<const void> owner, const void* data, uint64_t size)
      : ReadStream(data, size) {
    owner_ = std::move(owner);
  }
  ReadStream(ReadStream&&) noexcept = default;
  ReadStream& operator=(ReadStream&&) noexcept = default;
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  const std::shared_ptr<const void>& owner() const { return owner_; }
  uint64_t position() const { return position_; }
  uint64_t remaining() const { return size_ - position_; }
  // A read found the data short or damaged; reads go on, yielding zero values past the end.
  bool failed() const { return failed_; }
  // How many reads failed so far; a caller compares it before and after a step.
  uint32_t failureCount() const { return failures_; }

  // The generic read of a T: its registered handler, else its raw bytes (a bool is true for any
  // byte but 0).
  template <class T>
  T read();

  void readUint8(uint8_t& value) { value = read<uint8_t>(); }
  void readUint32(uint32_t& value) { value = read<uint32_t>(); }
  void readUint64(uint64_t& value) { value = read<uint64_t>(); }
  Color readColor();

  // The next `count` bytes in place, or null (and a failed stream) when fewer remain.
  const uint8_t* readBytes(uint32_t count);
  // Moves the read position; a position past the end fails the stream.
  void seek(uint32_t position);

  // A u16 length n and n bytes into `text`. For n = 0 the text is unchanged. When n is larger than
  // what follows, the text is unchanged, only the length is consumed, and the stream fails.
  void readString(std::string& text);
  std::string string();
  // The text read, as HashString of it (length 0 gives the HashedString of the empty text).
  HashedString hashedString();

  // Opens a section: reads its length. A length reaching past the data is cut to the data's end
  // (and fails the stream). False when the section was refused (nested too deep); merge it all the
  // same.
  bool partition();
  // Whether the innermost section is used up; false when none is open.
  bool atPartitionEnd() const;
  // Closes the innermost section and moves to its end. With none open it fails the stream.
  void merge();
  uint32_t openSections() const { return sections_.depth(); }
  // The innermost open section, or null.
  const SectionStack::Entry* innermostSection() const { return sections_.innermost(); }

  // Handle tables (HandleTables.h). readHandles returns false for a damaged block.
  bool readHandles();
  uint32_t readEntity();
  uint32_t remapEntity(uint32_t id) const;
  uint16_t readAtlas();
  uint16_t readAssociation();
  uint32_t readAnimation();
  ResourceHandle readResource();
  const RemapTables& remapTables() const { return remap_; }

  // Script data (ScriptData.h).
  ScriptData readScriptData();

  // Lua objects (LuaSerializer.cpp): reads one section into the existing object at `index` of L's
  // stack, through its own `deserialize` method or its schema, then calls its `loaded`. When the
  // enclosing section is already used up the object is passed over unchanged.
  void deserialize(lua_State* L, int index);
  // Reads one field of a schema into the object at `object`.
  void readField(lua_State* L, int object, const SchemaField& field);
  // Reads one value of a kind and pushes it (nil for the container kinds and INVALID).
  void readValue(lua_State* L, DataTypes type, const std::function<binding::Object()>& factory);
  // Passes over one value of a kind.
  void skip(DataTypes type, DataTypes keyType, DataTypes valueType);

  // Marks the stream failed, logging `what` (the first failure of a stream only), and moves to the
  // end so loops over the rest of the data stop.
  void fail(std::string_view what);

private:
  template <class T>
  T raw();
  // True when `count` bytes remain; otherwise fails the stream.
  bool need(uint64_t count, std::string_view what) { return count <= size_ - position_ || failShort(count, what); }
  bool failShort(uint64_t count, std::string_view what);

  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  std::shared_ptr<const void> owner_;
  uint64_t position_ = 0;
  SectionStack sections_;
  RemapTables remap_;
  bool failed_ = false;
  uint32_t failures_ = 0;
};

template <class T>
void WriteStream::write(const T& value) {
  static_assert(RawStreamValue<T> || HandledStreamValue<T>, "a type that is not plain bytes needs a handler");
  if (const WriteFunction<T>& handler = detail::writeHandlerSlot<T>()) {
    handler(this, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    const uint8_t byte = value ? 1 : 0;
    appendBytes(&byte, 1);
  } else if constexpr (RawStreamValue<T>) {
    appendBytes(&value, sizeof(T));
  }
}

template <class T>
T ReadStream::raw() {
  if (!need(sizeof(T), "value")) return T{};
  T value;
  if constexpr (std::is_same_v<T, bool>) {
    value = data_[position_] != 0;
  } else {
    std::memcpy(&value, data_ + position_, sizeof(T));
  }
  position_ += sizeof(T);
  return value;
}

template <class T>
T ReadStream::read() {
  static_assert(RawStreamValue<T> || HandledStreamValue<T>, "a type that is not plain bytes needs a handler");
  if (const ReadFunction<T>& handler = detail::readHandlerSlot<T>()) return handler(this);
  if constexpr (RawStreamValue<T>) {
    return raw<T>();
  } else {
    return T{};
  }
}

// The registered handlers of texts.
void writeStringHandler(WriteStream* stream, const std::string& text);
void writeHashedStringHandler(WriteStream* stream, const HashedString& value);
std::string readStringHandler(ReadStream* stream);
HashedString readHashedStringHandler(ReadStream* stream);

}  // namespace torvo
