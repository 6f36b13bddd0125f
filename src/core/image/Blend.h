#pragma once

// CPU pixel blending: the layer blend modes used when image layers are composited into atlas
// cells, and by the lighting code. RGBA pixels hold red in bits 0-7 up to alpha in bits 24-31;
// gray pixels hold the value in bits 0-7 and the alpha in bits 8-15. Every blender is a plain
// function of (backdrop, source, opacity 0-255).

#include <cstdint>

namespace torvo::image {

enum class LayerBlendMode : int32_t {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
  Darken = 4,
  Lighten = 5,
  ColorDodge = 6,
  ColorBurn = 7,
  HardLight = 8,
  SoftLight = 9,
  Difference = 10,
  Exclusion = 11,
  Hue = 12,
  Saturation = 13,
  ColorBlend = 14,
  Luminosity = 15,
  Addition = 16,
  Subtract = 17,
  Divide = 18,
  // Internal modes.
  Src = -2,
  Merge = -3,
  NegBw = -4,
  RedTint = -5,
  BlueTint = -6,
  DstOver = -7,
};

using Blender = uint32_t (*)(uint32_t backdrop, uint32_t source, int opacity);

// `newBlend` picks the form that keeps the backdrop's alpha in play (the engine always asks for
// it); the old form composes the mode's colour over the backdrop with Normal. Numbers that name no
// mode give Src.
Blender getRgbaBlender(LayerBlendMode mode, bool newBlend);
Blender getGrayBlender(LayerBlendMode mode, bool newBlend);

// The rounded a × b / 255 of 0-255 values (a may be negative) and the rounded a × 255 / b.
constexpr int mul255(int a, int b) {
  const int t = a * b + 128;
  return ((t >> 8) + t) >> 8;
}
constexpr int div255(int a, int b) { return (a * 255 + b / 2) / b; }

}  // namespace torvo::image
