#pragma once

#include "base/ValueText.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace torvo {

// Four 8-bit channels in memory order r, g, b, a; `uid` reads the same bytes as one little-endian
// 32-bit value. The default is transparent black.
struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color() = default;
  // Channels keep the low 8 bits of the values given (256 becomes 0, -1 becomes 255), as scripts'
  // numbers do once rounded to integers.
  constexpr Color(int32_t r, int32_t g, int32_t b, int32_t a = 255)
      : r(static_cast<uint8_t>(r)), g(static_cast<uint8_t>(g)), b(static_cast<uint8_t>(b)), a(static_cast<uint8_t>(a)) {}

  static constexpr const char* typeName() { return "Color"; }

  // r + g * 256 + b * 65536 + a * 16777216.
  constexpr uint32_t uid() const {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
  }
  constexpr void setUid(uint32_t value) {
    r = static_cast<uint8_t>(value);
    g = static_cast<uint8_t>(value >> 8);
    b = static_cast<uint8_t>(value >> 16);
    a = static_cast<uint8_t>(value >> 24);
  }

  friend constexpr bool operator==(const Color& x, const Color& y) { return x.uid() == y.uid(); }
};

static_assert(sizeof(Color) == 4 && std::is_trivially_copyable_v<Color> && std::is_standard_layout_v<Color>);

template <>
inline constexpr bool isPrintedValue<Color> = true;

// "Color<r, g, b, a>", each channel 0 to 255.
std::string toString(const Color& color);

}  // namespace torvo
