#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace torvo {

struct HashedString;

// A text buffer of fixed capacity. Appends cut silently at capacity - 1 characters and keep a NUL
// after the text, so building a line never allocates and never overflows.
class TextOut {
public:
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  const char* data() const { return buffer_; }
  size_t size() const { return length_; }
  size_t capacity() const { return capacity_; }
  std::string_view view() const { return {buffer_, length_}; }
  void clear() {
    length_ = 0;
    buffer_[0] = '\0';
  }

  // Appends the text up to its first NUL.
  TextOut& append(std::string_view text);
  // Appends one character without writing a NUL after it (used to end lines).
  TextOut& put(char c);
  // Appends a number in decimal, zero-padded to at least `width` digits.
  TextOut& appendNumber(uint64_t value, int width = 0);
  // Ends the text for delivery: a NUL after it, counted in the length.
  void terminate();

protected:
  TextOut(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = '\0'; }
  ~TextOut() = default;

private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

template <size_t N>
class Data final : public TextOut {
public:
  Data() : TextOut(storage_, N) {}

private:
  char storage_[N];
};

TextOut& operator<<(TextOut& out, std::string_view text);
TextOut& operator<<(TextOut& out, const char* text);
TextOut& operator<<(TextOut& out, const std::string& text);
TextOut& operator<<(TextOut& out, char c);
TextOut& operator<<(TextOut& out, bool value);
TextOut& operator<<(TextOut& out, int32_t value);
TextOut& operator<<(TextOut& out, uint32_t value);
TextOut& operator<<(TextOut& out, int64_t value);
TextOut& operator<<(TextOut& out, uint64_t value);
TextOut& operator<<(TextOut& out, double value);
// "{text:hash}"; the empty value prints as "{<EmptyHash>}".
TextOut& operator<<(TextOut& out, const HashedString& value);

// Other integer spellings (long long, unsigned long ...) map onto the fixed-width forms.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, int32_t> && !std::is_same_v<T, uint32_t> && !std::is_same_v<T, int64_t> &&
           !std::is_same_v<T, uint64_t>)
TextOut& operator<<(TextOut& out, T value) {
  if constexpr (std::is_signed_v<T>) return out << static_cast<int64_t>(value);
  else return out << static_cast<uint64_t>(value);
}
inline TextOut& operator<<(TextOut& out, float value) { return out << static_cast<double>(value); }

}  // namespace torvo
