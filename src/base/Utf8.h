#pragma once

// UTF-8 text by code point: decoding (every byte that is not part of a well-formed sequence
// becomes U+FFFD, so damaged text still advances and never reads past its end), counting, cutting
// and encoding. Fonts, text measurement and every UI text field go through these.

#include <cstddef>
#include <string>
#include <string_view>

namespace torvo::utf8 {

inline constexpr char32_t Replacement = 0xFFFD;

// The code point starting at `position`, which moves past it (by one byte for a malformed one).
char32_t decode(std::string_view text, size_t& position);

size_t length(std::string_view text);
// The byte offset of code point `index` (the text's size when it has fewer).
size_t offsetOf(std::string_view text, size_t index);
// The first `count` code points.
std::string_view prefix(std::string_view text, size_t count);
void append(std::string& text, char32_t codePoint);
// The text with every malformed sequence replaced by U+FFFD.
std::string sanitize(std::string_view text);
bool isValid(std::string_view text);

// Calls `visit(codePoint)` for each code point in order.
template <class Visit>
void forEach(std::string_view text, Visit&& visit) {
  size_t position = 0;
  while (position < text.size()) visit(decode(text, position));
}

}  // namespace torvo::utf8
