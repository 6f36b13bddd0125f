/*
 * Turns a blend mode number into a plain function that combines one backdrop pixel with one source
 * pixel. Modes 1 to 18 come from tables holding two forms: the old one computes the mode's colour
 * and lays it over the backdrop with Normal, and the new one runs the old form and Normal, then
 * mixes both results through Merge. The remaining modes have their own functions and ignore the
 * choice of form. Nothing here keeps state, so a blender's result depends on its three arguments
 * alone.
 */
#include "core/image/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace torvo::image {
namespace {

// ---- pixel access ----------------------------------------------------------------------------

struct Rgba {
  // Plain ints rather than bytes, because the formulas below take differences such as s.r - b.r
  // that may be negative.
  int r, g, b, a;
};

constexpr Rgba unpack(uint32_t p) {
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}
constexpr uint32_t pack(int r, int g, int b, int a) {
  // The masks keep the low 8 bits and do not clamp: 256 would come out as 0, so callers bring
  // channels into 0-255 first.
  return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 |
         static_cast<uint32_t>(b & 0xFF) << 16 | static_cast<uint32_t>(a & 0xFF) << 24;
}
constexpr int grayValue(uint32_t p) { return static_cast<int>(p & 0xFF); }
constexpr int grayAlpha(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr uint32_t grayPack(int v, int a) { return static_cast<uint32_t>(v & 0xFF) | static_cast<uint32_t>(a & 0xFF) << 8; }

constexpr uint32_t withAlpha(uint32_t p, int a) { return (p & 0x00FFFFFFu) | static_cast<uint32_t>(a & 0xFF) << 24; }

// ---- Normal and Merge ------------------------------------------------------------------------

uint32_t rgbaNormal(uint32_t backdrop, uint32_t source, int opacity) {
  const Rgba b = unpack(backdrop);
  const Rgba s = unpack(source);
  // A transparent backdrop has no visible colour to mix with, so the source colour is taken whole.
  // This exit also keeps ra from being zero below.
  if (b.a == 0) return withAlpha(source, mul255(s.a, opacity));
  if (s.a == 0) return backdrop;
  const int sa = mul255(s.a, opacity);
  // The union of both coverages. The product never exceeds sa, so ra is at least b.a and the
  // divisions cannot hit zero.
  const int ra = sa + b.a - mul255(b.a, sa);
  // The colour moves towards the source by the source's share of the final alpha. An opaque
  // backdrop of 100 under an opaque source of 200 at opacity 128 gives sa = 128 and ra = 255, so
  // 100 + 100 * 128 / 255 = 150.
  return pack(b.r + (s.r - b.r) * sa / ra, b.g + (s.g - b.g) * sa / ra, b.b + (s.b - b.b) * sa / ra, ra);
}

uint32_t grayNormal(uint32_t backdrop, uint32_t source, int opacity) {
  const int ba = grayAlpha(backdrop);
  const int sa0 = grayAlpha(source);
  if (ba == 0) return grayPack(grayValue(source), mul255(sa0, opacity));
  if (sa0 == 0) return backdrop;
  const int sa = mul255(sa0, opacity);
  const int ra = sa + ba - mul255(ba, sa);
  const int bv = grayValue(backdrop);
  return grayPack(bv + (grayValue(source) - bv) * sa / ra, ra);
}

// Interpolates straight from backdrop to source, alpha included: opacity 0 keeps the backdrop and
// 255 gives the source. Unlike Normal, it can therefore lower the alpha of the backdrop. When the
// resulting alpha is 0 the whole pixel becomes 0.
uint32_t rgbaMerge(uint32_t backdrop, uint32_t source, int opacity) {
  const Rgba b = unpack(backdrop);
  const Rgba s = unpack(source);
  const int ra = b.a + mul255(s.a - b.a, opacity);
  if (ra == 0) return 0;
  // If one side is fully transparent, the colour comes from the other side alone, so the unseen
  // colour stored in a transparent pixel does not tint the result.
  if (b.a == 0) return pack(s.r, s.g, s.b, ra);
  if (s.a == 0) return pack(b.r, b.g, b.b, ra);
  return pack(b.r + mul255(s.r - b.r, opacity), b.g + mul255(s.g - b.g, opacity), b.b + mul255(s.b - b.b, opacity), ra);
}

uint32_t grayMerge(uint32_t backdrop, uint32_t source, int opacity) {
  const int ba = grayAlpha(backdrop);
  const int sa = grayAlpha(source);
  const int ra = ba + mul255(sa - ba, opacity);
  if (ra == 0) return 0;
  const int bv = grayValue(backdrop);
  const int sv = grayValue(source);
  // The same choice as in rgbaMerge: a transparent side lends no value, and only two visible sides
  // are interpolated.
  const int v = ba == 0 ? sv : sa == 0 ? bv : bv + mul255(sv - bv, opacity);
  return grayPack(v, ra);
}

// ---- the new-blend wrapper -------------------------------------------------------------------

// Keeps the backdrop's alpha in play: the plain Normal result and the mode's result are merged by
// the backdrop's alpha, then by the combined alpha of both.
template <uint32_t (*Old)(uint32_t, uint32_t, int), uint32_t (*Normal)(uint32_t, uint32_t, int),
          uint32_t (*Merge)(uint32_t, uint32_t, int), int (*AlphaOf)(uint32_t)>
uint32_t newBlend(uint32_t backdrop, uint32_t source, int opacity) {
  const int ba = AlphaOf(backdrop);
  // Leaves before the mode runs, since its formula would otherwise work on the stored colour of an
  // invisible backdrop.
  if (ba == 0) return Normal(backdrop, source, opacity);
  const uint32_t normal = Normal(backdrop, source, opacity);
  const uint32_t mode = Old(backdrop, source, opacity);
  // Over an opaque backdrop ba is 255, so this step already yields the mode's result and the next
  // one changes nothing. With ba = 128 and an opaque source at full opacity, both steps use weight
  // 128, which leaves the mode about three quarters of the mix and Normal one quarter.
  const uint32_t merged = Merge(normal, mode, ba);
  return Merge(merged, mode, mul255(ba, mul255(AlphaOf(source), opacity)));
}

constexpr int rgbaAlpha(uint32_t p) { return static_cast<int>(p >> 24); }

// ---- separable modes -------------------------------------------------------------------------

int multiply(int b, int s) { return mul255(b, s); }
int screen(int b, int s) { return b + s - mul255(b, s); }
// Gives the same result as hardLight with its arguments swapped: the backdrop decides between
// multiplying and screening. With s = 200, b = 64 multiplies by 128 to give 100, while b = 192
// screens with 129 to give 200 + 129 - 101 = 228.
int overlay(int b, int s) {
  if (b >= 128) return s + (2 * b - 255) - mul255(s, 2 * b - 255);
  return mul255(s, 2 * b);
}
int darken(int b, int s) { return std::min(b, s); }
int lighten(int b, int s) { return std::max(b, s); }
int colorDodge(int b, int s) {
  // Tested first so that black stays black even under s = 255, where the line below would answer
  // 255.
  if (b == 0) return 0;
  // The comparison also guards the division: the divisor is larger than b, so it is not zero and
  // the quotient stays within 255. For b = 50 and s = 155 the result is 50 * 255 / 100, rounded to
  // 128.
  return b < 255 - s ? div255(b, 255 - s) : 255;
}
int colorBurn(int b, int s) {
  if (b == 255) return 255;
  // With s = 0 the comparison fails and the result is 0 without dividing. For b = 155 and s = 200
  // it is 255 - 128 = 127.
  return 255 - b < s ? 255 - div255(255 - b, s) : 0;
}
int hardLight(int b, int s) {
  if (s >= 128) return b + (2 * s - 255) - mul255(b, 2 * s - 255);
  return mul255(b, 2 * s);
}
int softLight(int b, int s) {
  const double bd = b / 255.0;
  const double sd = s / 255.0;
  // The two curves meet at 0.25, where both give 0.5, so there is no jump between dark and light
  // backdrops.
  const double d = bd <= 0.25 ? ((16 * bd - 12) * bd + 4) * bd : std::sqrt(bd);
  const double r = sd <= 0.5 ? bd - (1 - 2 * sd) * bd * (1 - bd) : bd + (2 * sd - 1) * (d - bd);
  return static_cast<int>(r * 255 + 0.5);
}
int difference(int b, int s) { return std::abs(b - s); }
int exclusion(int b, int s) { return b + s - 2 * mul255(b, s); }
int addition(int b, int s) { return std::min(b + s, 255); }
int subtract(int b, int s) { return std::max(b - s, 0); }
int divide(int b, int s) {
  if (b == 0) return 0;
  // A zero s never reaches the division, because b is at least 1 here and the comparison fails.
  return b < s ? div255(b, s) : 255;
}

template <int (*X)(int, int)>
uint32_t rgbaSeparable(uint32_t backdrop, uint32_t source, int opacity) {
  const Rgba b = unpack(backdrop);
  const Rgba s = unpack(source);
  // The mode changes only the colour. The source keeps its own alpha, and rgbaNormal then applies
  // that alpha and the opacity once.
  return rgbaNormal(backdrop, pack(X(b.r, s.r), X(b.g, s.g), X(b.b, s.b), s.a), opacity);
}

template <int (*X)(int, int)>
uint32_t graySeparable(uint32_t backdrop, uint32_t source, int opacity) {
  return grayNormal(backdrop, grayPack(X(grayValue(backdrop), grayValue(source)), grayAlpha(source)), opacity);
}

// ---- non-separable modes ---------------------------------------------------------------------

struct Channels {
  double r, g, b;
};

Channels channels(uint32_t p) {
  const Rgba c = unpack(p);
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}
double lum(const Channels& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
double sat(const Channels& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

Channels setLuminosity(Channels c, double l) {
  // The weights in lum add up to 1, so adding d to every channel moves the luminosity by d.
  const double d = l - lum(c);
  c = {c.r + d, c.g + d, c.b + d};
  const double L = lum(c);
  const double n = std::min({c.r, c.g, c.b});
  const double x = std::max({c.r, c.g, c.b});
  // The shift can push a channel out of 0-1, so the colour is pulled towards the grey L, which
  // keeps the luminosity. Red (1, 0, 0) set to 0.1 shifts to (0.8, -0.2, -0.2); the factor 0.1 /
  // 0.3 then gives about (0.33, 0, 0).
  if (n < 0) c = {L + (c.r - L) * L / (L - n), L + (c.g - L) * L / (L - n), L + (c.b - L) * L / (L - n)};
  if (x > 1) c = {L + (c.r - L) * (1 - L) / (x - L), L + (c.g - L) * (1 - L) / (x - L), L + (c.b - L) * (1 - L) / (x - L)};
  return c;
}

Channels setSaturation(Channels c, double s) {
  double* v[3] = {&c.r, &c.g, &c.b};
  // Sorts pointers, not values, so the writes below land in the right channels of c whatever their
  // order.
  std::sort(v, v + 3, [](const double* a, const double* b) { return *a < *b; });
  double& min = *v[0];
  double& mid = *v[1];
  double& max = *v[2];
  if (max > min) {
    // Must come before max and min are overwritten, as it needs the old spread. For (0.2, 0.6,
    // 0.4) and s = 0.5, mid becomes 0.2 * 0.5 / 0.4 = 0.25 and the colour (0, 0.5, 0.25).
    mid = (mid - min) * s / (max - min);
    max = s;
  } else {
    mid = max = 0;
  }
  min = 0;
  return c;
}

// Luminosity is set last here and in saturation, because changing the saturation also shifts the
// luminosity.
Channels hue(const Channels& b, const Channels& s) { return setLuminosity(setSaturation(s, sat(b)), lum(b)); }
Channels saturation(const Channels& b, const Channels& s) { return setLuminosity(setSaturation(b, sat(s)), lum(b)); }
Channels colorBlend(const Channels& b, const Channels& s) { return setLuminosity(s, lum(b)); }
Channels luminosity(const Channels& b, const Channels& s) { return setLuminosity(b, lum(s)); }

template <Channels (*X)(const Channels&, const Channels&)>
uint32_t rgbaNonSeparable(uint32_t backdrop, uint32_t source, int opacity) {
  const Channels c = X(channels(backdrop), channels(source));
  // The casts drop the fraction, whereas softLight rounds to nearest.
  const uint32_t colour = pack(static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255),
                               rgbaAlpha(source));
  return rgbaNormal(backdrop, colour, opacity);
}

// ---- internal modes --------------------------------------------------------------------------

uint32_t src(uint32_t, uint32_t source, int) { return source; }

// The weights add up to 5000, so white gives exactly 255.
int luma(const Rgba& c) { return (1063 * c.r + 3576 * c.g + 361 * c.b) / 5000; }

uint32_t rgbaNegBw(uint32_t backdrop, uint32_t, int) {
  constexpr uint32_t Black = 0xFF000000u;
  constexpr uint32_t White = 0xFFFFFFFFu;
  const Rgba b = unpack(backdrop);
  if (b.a == 0) return Black;
  // Picks the opposite extreme so the mark stands out: luma 127 gives white, 128 gives black. The
  // source and the opacity play no part.
  return luma(b) < 128 ? White : Black;
}

uint32_t grayNegBw(uint32_t backdrop, uint32_t source, int) {
  if (grayAlpha(backdrop) == 0) return source;
  return grayValue(backdrop) >= 128 ? grayPack(0, 255) : grayPack(255, 255);
}

uint32_t rgbaRedTint(uint32_t backdrop, uint32_t source, int opacity) {
  const Rgba s = unpack(source);
  const int v = luma(s);
  // Keeps the brightness pattern but shifts it to red: a luma of 100 becomes (177, 50, 50).
  return rgbaNormal(backdrop, pack((v + 255) / 2, v / 2, v / 2, s.a), opacity);
}

uint32_t rgbaBlueTint(uint32_t backdrop, uint32_t source, int opacity) {
  const Rgba s = unpack(source);
  const int v = luma(s);
  return rgbaNormal(backdrop, pack(v / 2, v / 2, (v + 255) / 2, s.a), opacity);
}

uint32_t rgbaDstOver(uint32_t backdrop, uint32_t source, int opacity) {
  // The roles are swapped, so the opacity has to be worked into the source's alpha beforehand; the
  // backdrop is then drawn on top at full strength.
  return rgbaNormal(withAlpha(source, mul255(rgbaAlpha(source), opacity)), backdrop, 255);
}

uint32_t grayDstOver(uint32_t backdrop, uint32_t source, int opacity) {
  return grayNormal(grayPack(grayValue(source), mul255(grayAlpha(source), opacity)), backdrop, 255);
}

// ---- the getters -----------------------------------------------------------------------------

struct Forms {
  Blender old;
  Blender fresh;
};

template <uint32_t (*Old)(uint32_t, uint32_t, int)>
constexpr Forms rgbaForms() {
  return {Old, &newBlend<Old, rgbaNormal, rgbaMerge, rgbaAlpha>};
}

template <uint32_t (*Old)(uint32_t, uint32_t, int)>
constexpr Forms grayForms() {
  return {Old, &newBlend<Old, grayNormal, grayMerge, grayAlpha>};
}

// Modes 1 to 18 in order.
constexpr Forms RgbaModes[] = {
    rgbaForms<rgbaSeparable<multiply>>(),   rgbaForms<rgbaSeparable<screen>>(),
    rgbaForms<rgbaSeparable<overlay>>(),    rgbaForms<rgbaSeparable<darken>>(),
    rgbaForms<rgbaSeparable<lighten>>(),    rgbaForms<rgbaSeparable<colorDodge>>(),
    rgbaForms<rgbaSeparable<colorBurn>>(),  rgbaForms<rgbaSeparable<hardLight>>(),
    rgbaForms<rgbaSeparable<softLight>>(),  rgbaForms<rgbaSeparable<difference>>(),
    rgbaForms<rgbaSeparable<exclusion>>(),  rgbaForms<rgbaNonSeparable<hue>>(),
    rgbaForms<rgbaNonSeparable<saturation>>(), rgbaForms<rgbaNonSeparable<colorBlend>>(),
    rgbaForms<rgbaNonSeparable<luminosity>>(), rgbaForms<rgbaSeparable<addition>>(),
    rgbaForms<rgbaSeparable<subtract>>(),   rgbaForms<rgbaSeparable<divide>>(),
};

// Gray pixels have no hue: modes 12 to 15 draw as Normal.
constexpr Forms GrayModes[] = {
    grayForms<graySeparable<multiply>>(),  grayForms<graySeparable<screen>>(),
    grayForms<graySeparable<overlay>>(),   grayForms<graySeparable<darken>>(),
    grayForms<graySeparable<lighten>>(),   grayForms<graySeparable<colorDodge>>(),
    grayForms<graySeparable<colorBurn>>(), grayForms<graySeparable<hardLight>>(),
    grayForms<graySeparable<softLight>>(), grayForms<graySeparable<difference>>(),
    grayForms<graySeparable<exclusion>>(), {grayNormal, grayNormal},
    {grayNormal, grayNormal},              {grayNormal, grayNormal},
    {grayNormal, grayNormal},              grayForms<graySeparable<addition>>(),
    grayForms<graySeparable<subtract>>(),  grayForms<graySeparable<divide>>(),
};

}  // namespace

Blender getRgbaBlender(LayerBlendMode mode, bool newBlendForm) {
  const auto number = static_cast<int32_t>(mode);
  // The tables start at mode 1, hence the - 1. Their order has to follow the enum's numbers, as
  // nothing else ties an entry to its mode.
  if (number >= 1 && number <= 18) return newBlendForm ? RgbaModes[number - 1].fresh : RgbaModes[number - 1].old;
  switch (mode) {
    case LayerBlendMode::Normal: return rgbaNormal;
    case LayerBlendMode::Merge: return rgbaMerge;
    case LayerBlendMode::NegBw: return rgbaNegBw;
    case LayerBlendMode::RedTint: return rgbaRedTint;
    case LayerBlendMode::BlueTint: return rgbaBlueTint;
    case LayerBlendMode::DstOver: return rgbaDstOver;
    default: return src;
  }
}

Blender getGrayBlender(LayerBlendMode mode, bool newBlendForm) {
  const auto number = static_cast<int32_t>(mode);
  if (number >= 1 && number <= 18) return newBlendForm ? GrayModes[number - 1].fresh : GrayModes[number - 1].old;
  switch (mode) {
    case LayerBlendMode::Normal:
    // A gray pixel has no separate red or blue channel to tint, so both tints fall back to Normal.
    case LayerBlendMode::RedTint:
    case LayerBlendMode::BlueTint: return grayNormal;
    case LayerBlendMode::Merge: return grayMerge;
    case LayerBlendMode::NegBw: return grayNegBw;
    case LayerBlendMode::DstOver: return grayDstOver;
    default: return src;
  }
}

}  // namespace torvo::image
