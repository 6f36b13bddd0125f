/*
 * Does the bookkeeping of both streams: growth of the write buffer, bounds checks on the read
 * data, and sections with a length in front. On the writing side partition leaves a placeholder
 * that merge goes back to fill in; on the reading side merge moves the position to the section's
 * end. Both keep their open sections in a SectionStack, so every partition needs its merge, even a
 * refused one. Format errors set a lasting failed flag and let the caller go on.
 */
#include "base/stream/DataStream.h"

#include "base/math/Color.h"
#include "base/log/Log.h"

#include <algorithm>
#include <new>
#include <limits>

namespace torvo {

// Once one section is refused, depth() stays at the limit or above, so refused sections are always
// the innermost ones. With 255 open, two more pushes only raise overflow_ to 2.
bool SectionStack::push(Entry entry) {
  if (depth() >= MaxDepth) {
    ++overflow_;
    return false;
  }
  entries_.push_back(entry);
  return true;
}

// Undoes refused sections first, as they are innermost. `entry` is written only when the result is
// Popped::Entry.
SectionStack::Popped SectionStack::pop(Entry& entry) {
  if (overflow_ > 0) {
    --overflow_;
    return Popped::Refused;
  }
  if (entries_.empty()) return Popped::Nothing;
  entry = entries_.back();
  entries_.pop_back();
  return Popped::Entry;
}

// ---- WriteStream

WriteStream::WriteStream(uint64_t capacity) {
  if (capacity > 0) {
    grow(capacity);
    capacity_ = capacity;
  }
}

// The source is left as an empty, usable stream: its capacity and size must drop to 0 together
// with its buffer.
WriteStream::WriteStream(WriteStream&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)),
      sections_(std::exchange(other.sections_, {})),
      failed_(std::exchange(other.failed_, false)) {}

WriteStream& WriteStream::operator=(WriteStream&& other) noexcept {
  if (this != &other) {
    buffer_ = std::move(other.buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    sections_ = std::exchange(other.sections_, {});
    failed_ = std::exchange(other.failed_, false);
  }
  return *this;
}

WriteStream::~WriteStream() = default;

void WriteStream::grow(uint64_t capacity) {
  // On failure realloc leaves the old block alone and buffer_ still owns it. On success the old
  // pointer is already dead, so it is released, not freed, before the new one is stored.
  void* grown = std::realloc(buffer_.get(), capacity);
  if (grown == nullptr) throw std::bad_alloc();
  (void)buffer_.release();
  buffer_.reset(static_cast<uint8_t*>(grown));
  capacity_ = capacity;
}

// Grows even when the bytes would fit exactly: with capacity 16 and size 10, 6 more bytes give 2 *
// (16 + 6) = 44.
void WriteStream::appendBytes(const void* bytes, uint64_t count) {
  if (size_ + count >= capacity_) {
    // The source may lie in this buffer, which growing may move.
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    const uint8_t* old = buffer_.get();
    const bool own = old != nullptr && source >= old && source < old + capacity_;
    const uint64_t offset = own ? static_cast<uint64_t>(source - old) : 0;
    grow(2 * (capacity_ + count));
    // Growing kept the contents, so the same offset finds the source bytes in the new block.
    if (own) bytes = buffer_.get() + offset;
  }
  std::memmove(buffer_.get() + size_, bytes, count);
  size_ += count;
}

uint8_t* WriteStream::extend(uint64_t count) {
  // The current end, which is null while the stream has no buffer.
  if (count == 0) return buffer_.get() + size_;
  if (size_ + count >= capacity_) grow(2 * (capacity_ + count));
  uint8_t* start = buffer_.get() + size_;
  size_ += count;
  return start;
}

void WriteStream::write(const void* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) return;
  appendBytes(bytes, count);
}

void WriteStream::string(std::string_view text) {
  constexpr size_t limit = std::numeric_limits<uint16_t>::max();
  if (text.size() > limit) {
    LOG_FAIL << "Text of " << text.size() << " bytes is too long to save (at most " << limit
             << "); only its first " << limit << " bytes are written";
    failed_ = true;
    text = text.substr(0, limit);
  }
  // The text is cut before its length is written, so length and bytes agree and a reader stays in
  // step. "wheat" takes 2 + 5 = 7 bytes.
  append(static_cast<uint16_t>(text.size()));
  if (!text.empty()) appendBytes(text.data(), text.size());
}

void WriteStream::hashedString(const HashedString& value) {
  string(value.text != nullptr ? std::string_view(value.text) : std::string_view());
}

bool WriteStream::partition() {
  // Stored as an offset because the buffer may move. At size 10 the placeholder takes bytes 10 to
  // 13 and the content starts at 14.
  if (!sections_.push({size_ + sizeof(uint32_t), 0})) {
    LOG_FAIL << "Cannot open more than " << SectionStack::MaxDepth << " sections in one stream";
    failed_ = true;
    return false;
  }
  append(uint32_t{0});
  return true;
}

void WriteStream::merge() {
  SectionStack::Entry section;
  switch (sections_.pop(section)) {
    case SectionStack::Popped::Refused: return;  // its opening was refused and logged
    case SectionStack::Popped::Nothing:
      LOG_FAIL << "Closing a section of a stream that has none open";
      failed_ = true;
      return;
    case SectionStack::Popped::Entry: break;
  }
  const uint64_t length = size_ - section.start;
  if (length > std::numeric_limits<uint32_t>::max()) {
    LOG_FAIL << "A section of " << length << " bytes is too long to save (at most 4 GiB)";
    failed_ = true;
  }
  const uint32_t stored = static_cast<uint32_t>(length);
  // Fills in the placeholder just before the content: start 14 and size 25 store the length 11 at
  // offset 10.
  std::memcpy(buffer_.get() + section.start - sizeof(uint32_t), &stored, sizeof(stored));
}

void WriteStream::resize(uint64_t capacity) {
  if (capacity <= size_) return;
  grow(capacity);
}

// ---- ReadStream

void RemapTables::clear() {
  generations.clear();
  entityIndices.clear();
  atlasIds.clear();
  animationIds.clear();
  associationIds.clear();
  resourceHandles.clear();
}

// Each failure is counted but only the first is logged, before the position moves, so the message
// shows where the damage was found.
void ReadStream::fail(std::string_view what) {
  ++failures_;
  if (!failed_) {
    LOG_FAIL << "Damaged data: " << what << " (offset " << position_ << " of " << size_ << " bytes)";
    failed_ = true;
  }
  position_ = size_;
}

// Always false, so that need() can return it directly.
bool ReadStream::failShort(uint64_t count, std::string_view what) {
  ++failures_;
  if (!failed_) {
    LOG_FAIL << "Damaged data: " << what << " of " << count << " bytes reaches past the end (offset " << position_
             << " of " << size_ << " bytes)";
    failed_ = true;
  }
  position_ = size_;
  return false;
}

Color ReadStream::readColor() { return read<Color>(); }

// The pointer refers to the stream's own data and is valid only as long as that block lives.
const uint8_t* ReadStream::readBytes(uint32_t count) {
  if (!need(count, "block")) return nullptr;
  const uint8_t* bytes = data_ + position_;
  position_ += count;
  return bytes;
}

// The end itself is a valid position. Seeking back after a failure makes data readable again but
// does not clear the failed flag.
void ReadStream::seek(uint32_t position) {
  if (position > size_) {
    fail("seek past the end");
    return;
  }
  position_ = position;
}

void ReadStream::readString(std::string& text) {
  const uint16_t length = raw<uint16_t>();
  if (length == 0) return;
  if (length > remaining()) {
    // Only the length is consumed, so the position stays on what would have been the text.
    const uint64_t position = position_;
    // Called for its logging and counting; it also jumps to the end, which the next line undoes.
    need(length, "text");
    position_ = position;
    return;
  }
  text.assign(reinterpret_cast<const char*>(data_ + position_), length);
  position_ += length;
}

std::string ReadStream::string() {
  std::string text;
  readString(text);
  return text;
}

HashedString ReadStream::hashedString() { return HashString(string()); }

bool ReadStream::partition() {
  if (!need(sizeof(uint32_t), "section length")) {
    return sections_.push({size_, 0});  // an empty section at the end keeps the matching merge matched
  }
  uint64_t length = raw<uint32_t>();
  const uint64_t start = position_;
  if (length > remaining()) {
    need(length, "section");  // logs and fails; the content that is there stays readable
    position_ = start;
    // A stored length of 100 with 40 bytes left becomes a section of 40.
    length = size_ - start;
  }
  if (!sections_.push({start, length})) {
    // Jumps to the end, so reads meant for the refused section do not consume the enclosing one's
    // content as values.
    fail("sections nested too deep");
    return false;
  }
  return true;
}

bool ReadStream::atPartitionEnd() const {
  const SectionStack::Entry* section = sections_.innermost();
  if (section == nullptr) return sections_.depth() > 0;  // inside refused sections: nothing left
  // Reads are checked against the end of the data, not of the section, so the position may already
  // lie beyond the section.
  return position_ >= section->start + section->length;
}

void ReadStream::merge() {
  SectionStack::Entry section;
  switch (sections_.pop(section)) {
    case SectionStack::Popped::Refused: return;
    case SectionStack::Popped::Nothing: fail("closing a section when none is open"); return;
    // Works in both directions: skips what was not read, and comes back when a read overran the
    // section or a failure jumped to the end. Start 4 and length 11 give 15.
    case SectionStack::Popped::Entry: position_ = section.start + section.length; return;
  }
}

// ---- Text handlers

void writeStringHandler(WriteStream* stream, const std::string& text) {
  if (stream != nullptr) stream->string(text);
}

void writeHashedStringHandler(WriteStream* stream, const HashedString& value) {
  if (stream != nullptr) stream->hashedString(value);
}

std::string readStringHandler(ReadStream* stream) { return stream != nullptr ? stream->string() : std::string(); }

HashedString readHashedStringHandler(ReadStream* stream) {
  return stream != nullptr ? stream->hashedString() : HashedString();
}

namespace {
// Texts have no raw form to fall back on: without a handler in its slot, the generic write appends
// nothing and the generic read returns an empty text.
const WriteHandler<std::string> stringWriter(&writeStringHandler);
const WriteHandler<HashedString> hashedStringWriter(&writeHashedStringHandler);
const ReadHandler<std::string> stringReader(&readStringHandler);
const ReadHandler<HashedString> hashedStringReader(&readHashedStringHandler);
}  // namespace

}  // namespace torvo
