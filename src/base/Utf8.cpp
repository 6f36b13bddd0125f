/*
 * Everything that reads text here goes through decode, which moves forward by at least one byte
 * per call, so the loops over it end on damaged input too. append is the reverse step, and
 * sanitize joins the two.
 */
#include "base/Utf8.h"

namespace torvo::utf8 {

// `position` must be less than the text's size, as the lead byte is read unchecked; the callers
// test this before each call.
char32_t decode(std::string_view text, size_t& position) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(position);
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  size_t extra;
  char32_t value;
  char32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++position;
    return Replacement;
  }
  // Checked before the loop so that it cannot read past the end.
  if (position + extra >= text.size()) {  // cut short
    ++position;
    return Replacement;
  }
  for (size_t i = 1; i <= extra; ++i) {
    const unsigned char next = byte(position + i);
    if ((next & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh and may
      // start a valid character.
      ++position;
      return Replacement;
    }
    // Each step adds six bits: E2 82 AC starts as 2, becomes 0x82 and then 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not text.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    // E0 80 80, for example, decodes to 0, below the minimum of 0x800 for three bytes.
    ++position;
    return Replacement;
  }
  position += extra + 1;
  return value;
}

size_t length(std::string_view text) {
  size_t count = 0;
  forEach(text, [&](char32_t) { ++count; });
  return count;
}

size_t offsetOf(std::string_view text, size_t index) {
  size_t position = 0;
  for (size_t i = 0; i < index && position < text.size(); ++i) decode(text, position);
  return position;
}

std::string_view prefix(std::string_view text, size_t count) { return text.substr(0, offsetOf(text, count)); }

void append(std::string& text, char32_t c) {
  // Keeps surrogates and values out of range from being encoded, so the bytes appended can be
  // decoded again.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = Replacement;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string sanitize(std::string_view text) {
  std::string out;
  // A starting size only: a malformed byte grows to the three bytes of U+FFFD.
  out.reserve(text.size());
  forEach(text, [&](char32_t c) { append(out, c); });
  return out;
}

bool isValid(std::string_view text) {
  size_t position = 0;
  while (position < text.size()) {
    const size_t start = position;
    // U+FFFD may also stand in the text itself; only one not spelled EF BF BD marks damage.
    if (decode(text, position) == Replacement && !text.substr(start).starts_with("\xEF\xBF\xBD")) return false;
  }
  return true;
}

}  // namespace torvo::utf8
