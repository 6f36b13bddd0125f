#pragma once

// Layout arithmetic of the quad widgets runs in floating point and ends in pixels. A value that
// is not a number, or beyond what an int holds, must never reach a plain cast (undefined).

#include <cmath>
#include <cstdint>
#include <limits>

namespace torvo::ui {

// Cut toward zero; NaN is 0 and values past the ends of int32_t stop there.
inline int32_t truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace torvo::ui
