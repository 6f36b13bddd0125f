#pragma once

#include "base/math/Numeric.h"
#include "base/ValueText.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace torvo {

// A closed interval {min, max}. Nothing keeps min <= max; the operations say what an inverted range
// does.
template <class T>
struct Range {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>, "Range comes as <int32_t> and <float>");

  T min = 0;
  T max = 0;

  constexpr Range() = default;
  constexpr explicit Range(T value) : min(value), max(value) {}
  constexpr Range(T min, T max) : min(min), max(max) {}

  static constexpr const char* typeName() { return std::is_same_v<T, float> ? "FloatRange" : "IntRange"; }

  constexpr bool contains(T value) const { return min <= value && value <= max; }
  // Ranges sharing an end point overlap.
  constexpr bool overlaps(const Range& o) const { return o.max >= min && max >= o.min; }

  // min at or below min, else max at or above max, else the value itself: an inverted range gives
  // min up to min and max above it, and a NaN passes through unchanged.
  constexpr T clamp(T value) const {
    if (value <= min) return min;
    if (value >= max) return max;
    return value;
  }

  // (1 - t) * min + t * max in single precision; IntRange truncates toward zero.
  constexpr T get(float t) const {
    return numeric::fromFloat<T>((1.0f - t) * static_cast<float>(min) + t * static_cast<float>(max));
  }

  // Both bounds equal (exact for floats, so NaN bounds never compare equal).
  friend constexpr bool operator==(const Range&, const Range&) = default;
};

using IntRange = Range<int32_t>;
using FloatRange = Range<float>;

template <class T>
inline constexpr bool isPrintedValue<Range<T>> = true;

// "Range<min, max>" for both flavours.
template <class T>
std::string toString(const Range<T>& r) {
  return text::printFields("Range", r.min, r.max);
}

}  // namespace torvo
