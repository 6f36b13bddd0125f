#pragma once

// Margins and slice descriptions: plain values, copied freely; zero describes nothing.

#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <cstdint>

namespace torvo {

// Unscaled pixels; users apply the UI scale where they place things.
struct Padding {
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t left = 0;

  constexpr Padding() = default;
  constexpr explicit Padding(int32_t all) : top(all), right(all), bottom(all), left(all) {}
  constexpr Padding(int32_t vertical, int32_t horizontal)
      : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
  constexpr Padding(int32_t top, int32_t right, int32_t bottom, int32_t left)
      : top(top), right(right), bottom(bottom), left(left) {}

  constexpr int32_t horizontal() const { return left - right; }
  constexpr int32_t vertical() const { return top - bottom; }

  friend constexpr bool operator==(const Padding&, const Padding&) = default;
};

// A horizontal three-slice strip: source rectangles in atlas pixels. `division` travels with the
// value but the builder does not read it.
struct SpanData {
  PixelRect left;
  PixelRect middle;
  PixelRect right;
  PixelRect division;

  friend constexpr bool operator==(const SpanData&, const SpanData&) = default;
};

// A nine-slice frame: corners, edges and the background fill in atlas pixels, and the inset of
// the fill from the frame's top-left corner.
struct ExpandData {
  PixelRect topLeft;
  PixelRect top;
  PixelRect topRight;
  PixelRect middleLeft;
  PixelRect background;
  PixelRect middleRight;
  PixelRect bottomLeft;
  PixelRect bottom;
  PixelRect bottomRight;
  PixelVector backgroundOffset;

  friend constexpr bool operator==(const ExpandData&, const ExpandData&) = default;
};

}  // namespace torvo
