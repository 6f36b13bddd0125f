/*
 * Checks UTF-8 decoding, counting, cutting, encoding and repair, with byte escapes in the literals
 * so that malformed input can be written exactly.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvo {
namespace {

std::vector<char32_t> decodeAll(std::string_view text) {
  std::vector<char32_t> out;
  utf8::forEach(text, [&](char32_t c) { out.push_back(c); });
  return out;
}

// Each bad byte gives its own U+FFFD and decoding resumes at the next byte. A truncated E2 82
// therefore yields two replacements, and the '(' after a stray C3 survives.
TEST(Utf8, DecodesWellFormedAndReplacesEveryBadByte) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<char32_t> codePoints;
  };
  const Case cases[] = {
      {"ascii", "Ab", {'A', 'b'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
      {"lone continuation", "a\x80z", {'a', 0xFFFD, 'z'}},
      {"cut short at the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
      {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"bad continuation", "\xC3(", {0xFFFD, '('}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.text), c.codePoints) << c.name;
}

TEST(Utf8, CountsCutsAndEncodesByCodePoint) {
  const std::string_view text = "h\xC3\xA9llo \xE2\x82\xAC!";
  EXPECT_EQ(utf8::length(text), 8u);
  // The offset is in bytes: 'h' takes one and U+00E9 two, so code point 2 starts at byte 3.
  EXPECT_EQ(utf8::offsetOf(text, 2), 3u);
  EXPECT_EQ(utf8::prefix(text, 7), "h\xC3\xA9llo \xE2\x82\xAC");
  // A count beyond the end returns the whole text.
  EXPECT_EQ(utf8::prefix(text, 100), text);

  std::string encoded;
  for (char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) utf8::append(encoded, c);
  EXPECT_EQ(encoded, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8::sanitize("a\xFFz"), "a\xEF\xBF\xBDz");
  EXPECT_TRUE(utf8::isValid(encoded));
  // A properly encoded U+FFFD is valid, so finding that character in decoded text does not prove
  // the input was bad.
  EXPECT_TRUE(utf8::isValid("\xEF\xBF\xBD"));
  EXPECT_FALSE(utf8::isValid("a\xFFz"));
}

}  // namespace
}  // namespace torvo
