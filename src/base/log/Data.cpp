/*
 * Builds text in a buffer of fixed size. The stream operators all end in append, which does the
 * cutting and keeps the closing NUL; numbers are formatted in a small local array first. put and
 * terminate write to the buffer directly and may use the last slot, which append reserves for its
 * NUL.
 */
#include "base/log/Data.h"

#include "base/HashedString.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace torvo {

TextOut& TextOut::append(std::string_view text) {
  // put or terminate may have filled the last slot; the subtraction below would then wrap round to
  // a huge count.
  if (length_ == capacity_) return *this;
  size_t n = text.size();
  if (const void* nul = n > 0 ? std::memchr(text.data(), '\0', n) : nullptr) n = static_cast<const char*>(nul) - text.data();
  n = std::min(n, capacity_ - length_ - 1);
  // An empty view may have no data pointer, which memcpy must not see.
  if (n > 0) std::memcpy(buffer_ + length_, text.data(), n);
  length_ += n;
  buffer_[length_] = '\0';
  return *this;
}

TextOut& TextOut::put(char c) {
  if (length_ < capacity_) buffer_[length_++] = c;
  return *this;
}

// The width must not exceed the 32 characters of digits; 1234 at width 6 gives 001234.
TextOut& TextOut::appendNumber(uint64_t value, int width) {
  char digits[32];
  auto end = fmt::format_to(digits, "{:0{}}", value, width);
  return append(std::string_view(digits, end - digits));
}

void TextOut::terminate() {
  // In a full buffer the NUL replaces the last character instead, so the length never passes the
  // capacity.
  if (length_ < capacity_) buffer_[length_++] = '\0';
  else buffer_[capacity_ - 1] = '\0';
}

namespace {
template <class T>
TextOut& appendFormatted(TextOut& out, const char* format, T value) {
  char text[64];
  auto result = fmt::format_to_n(text, sizeof text, fmt::runtime(format), value);
  // result.size is the length of the uncut text, so it is capped to what the array holds.
  return out.append(std::string_view(text, std::min<size_t>(result.size, sizeof text)));
}
}  // namespace

TextOut& operator<<(TextOut& out, std::string_view text) { return out.append(text); }
TextOut& operator<<(TextOut& out, const char* text) { return out.append(text ? std::string_view(text) : "(null)"); }
TextOut& operator<<(TextOut& out, const std::string& text) { return out.append(text); }
TextOut& operator<<(TextOut& out, char c) { return out.append(std::string_view(&c, 1)); }
TextOut& operator<<(TextOut& out, bool value) { return out.append(value ? "true" : "false"); }
TextOut& operator<<(TextOut& out, int32_t value) { return appendFormatted(out, "{}", value); }
TextOut& operator<<(TextOut& out, uint32_t value) { return appendFormatted(out, "{}", value); }
TextOut& operator<<(TextOut& out, int64_t value) { return appendFormatted(out, "{}", value); }
TextOut& operator<<(TextOut& out, uint64_t value) { return appendFormatted(out, "{}", value); }
TextOut& operator<<(TextOut& out, double value) { return appendFormatted(out, "{}", value); }

TextOut& operator<<(TextOut& out, const HashedString& value) {
  if (value.text == nullptr) return out << "{<EmptyHash>}";
  return out << '{' << value.text << ':' << value.hash << '}';
}

}  // namespace torvo
