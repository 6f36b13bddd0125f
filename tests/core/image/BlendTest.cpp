/*
 * Checks the pixel blenders returned by getRgbaBlender and getGrayBlender against fixed results.
 * Table rows run through both forms of their mode, chosen by the getter's second argument, and
 * must match to the bit. Colours are packed with alpha in the top byte and red in the lowest, so
 * 0xFFFA9664 is opaque with red 100, green 150 and blue 250; a gray pixel has alpha in its high
 * byte and the value in its low one. Further tests pin transparent backdrops, clamping, unknown
 * mode numbers and modes that the tables leave out.
 */
#include "core/image/Blend.h"

#include <gtest/gtest.h>

namespace torvo::image {
namespace {

// Backdrop, source, opacity and the results of the old and new-blend forms, worked out from the
// mode formulas by an independent calculation: an opaque case (both forms agree) and a
// half-transparent backdrop (the new form merges by the backdrop's alpha).
struct BlendCase {
  LayerBlendMode mode;
  uint32_t backdrop;
  uint32_t source;
  // Scales the source's alpha before the blend. With source alpha 200 and opacity 180 that gives
  // 200 * 180 / 255 = 141, and over a backdrop alpha of 128 the result's alpha is 128 + 141 - 128
  // * 141 / 255 = 198, the 0xC6 of the half-transparent rows.
  int opacity;
  // Result of the form fetched with false. Gray Screen of 200 and 100 is 222; weighted by 141 /
  // 198 over the backdrop's 200 it becomes 215, or 0xD7.
  uint32_t old;
  // Result of the form fetched with true. In the half-transparent Darken row blue is 50 in the old
  // form but 101 here, pulled towards the source's 250, because a thin backdrop weakens the mode's
  // effect.
  uint32_t fresh;
};

// Rows come in pairs, opaque first, and the opaque ones can be checked by hand. Difference gives
// blue |50 - 250| = 200, green |100 - 150| = 50 and red |200 - 100| = 100, hence 0xFFC83264. Keep
// both rows when adding a mode: the opaque one cannot tell the two forms apart.
constexpr BlendCase RgbaCases[] = {
    {LayerBlendMode::Multiply, 0xFF3264C8, 0xFFFA9664, 255, 0xFF313B4E, 0xFF313B4E},
    {LayerBlendMode::Multiply, 0x803264C8, 0xC8FA9664, 180, 0xC6324772, 0xC6655E77},
    {LayerBlendMode::Screen, 0xFF3264C8, 0xFFFA9664, 255, 0xFFFBBFDE, 0xFFFBBFDE},
    {LayerBlendMode::Screen, 0x803264C8, 0xC8FA9664, 180, 0xC6C1A4D7, 0xC6C19AB8},
    {LayerBlendMode::Overlay, 0xFF3264C8, 0xFFFA9664, 255, 0xFF6276BC, 0xFF6276BC},
    {LayerBlendMode::Overlay, 0x803264C8, 0xC8FA9664, 180, 0xC65470C0, 0xC67B78AA},
    {LayerBlendMode::Darken, 0xFF3264C8, 0xFFFA9664, 255, 0xFF326464, 0xFF326464},
    {LayerBlendMode::Darken, 0x803264C8, 0xC8FA9664, 180, 0xC6326481, 0xC6657081},
    {LayerBlendMode::Lighten, 0xFF3264C8, 0xFFFA9664, 255, 0xFFFA96C8, 0xFFFA96C8},
    {LayerBlendMode::Lighten, 0x803264C8, 0xC8FA9664, 180, 0xC6C087C8, 0xC6C087AF},
    {LayerBlendMode::ColorDodge, 0xFF3264C8, 0xFFFA9664, 255, 0xFFFFF3FF, 0xFFFFF3FF},
    {LayerBlendMode::ColorDodge, 0x803264C8, 0xC8FA9664, 180, 0xC6C3C9EF, 0xC6C2B1C7},
    {LayerBlendMode::ColorBurn, 0xFF3264C8, 0xFFFA9664, 255, 0xFF2E0073, 0xFF2E0073},
    {LayerBlendMode::ColorBurn, 0x803264C8, 0xC8FA9664, 180, 0xC6301D8C, 0xC6644388},
    {LayerBlendMode::HardLight, 0xFF3264C8, 0xFFFA9664, 255, 0xFFF77F9D, 0xFFF77F9D},
    {LayerBlendMode::HardLight, 0x803264C8, 0xC8FA9664, 180, 0xC6BE77AA, 0xC6BF7D9C},
    {LayerBlendMode::SoftLight, 0xFF3264C8, 0xFFFA9664, 255, 0xFF6F6FBF, 0xFF6F6FBF},
    {LayerBlendMode::SoftLight, 0x803264C8, 0xC8FA9664, 180, 0xC65D6BC2, 0xC68075AB},
    {LayerBlendMode::Difference, 0xFF3264C8, 0xFFFA9664, 255, 0xFFC83264, 0xFFC83264},
    {LayerBlendMode::Difference, 0x803264C8, 0xC8FA9664, 180, 0xC69C4181, 0xC6A95A81},
    {LayerBlendMode::Exclusion, 0xFF3264C8, 0xFFFA9664, 255, 0xFFCA8490, 0xFFCA8490},
    {LayerBlendMode::Exclusion, 0x803264C8, 0xC8FA9664, 180, 0xC69E7AA1, 0xC6AA7E95},
    {LayerBlendMode::Hue, 0xFF3264C8, 0xFFFA9664, 255, 0xFFE4804E, 0xFFE4804E},
    {LayerBlendMode::Hue, 0x803264C8, 0xC8FA9664, 180, 0xC6B07772, 0xC6B67D77},
    {LayerBlendMode::Saturation, 0xFF3264C8, 0xFFFA9664, 255, 0xFF3264C7, 0xFF3264C7},
    {LayerBlendMode::Saturation, 0x803264C8, 0xC8FA9664, 180, 0xC63264C8, 0xC66570AF},
    {LayerBlendMode::ColorBlend, 0xFF3264C8, 0xFFFA9664, 255, 0xFFE4804E, 0xFFE4804E},
    {LayerBlendMode::ColorBlend, 0x803264C8, 0xC8FA9664, 180, 0xC6B07772, 0xC6B67D77},
    {LayerBlendMode::Luminosity, 0xFF3264C8, 0xFFFA9664, 255, 0xFF4779DD, 0xFF4779DD},
    {LayerBlendMode::Luminosity, 0x803264C8, 0xC8FA9664, 180, 0xC64072D6, 0xC66E79B8},
    {LayerBlendMode::Addition, 0xFF3264C8, 0xFFFA9664, 255, 0xFFFFFAFF, 0xFFFFFAFF},
    {LayerBlendMode::Addition, 0x803264C8, 0xC8FA9664, 180, 0xC6C3CEEF, 0xC6C2B5C7},
    {LayerBlendMode::Subtract, 0xFF3264C8, 0xFFFA9664, 255, 0xFF000064, 0xFF000064},
    {LayerBlendMode::Subtract, 0x803264C8, 0xC8FA9664, 180, 0xC60F1D81, 0xC64F4381},
    {LayerBlendMode::Divide, 0xFF3264C8, 0xFFFA9664, 255, 0xFF33AAFF, 0xFF33AAFF},
    {LayerBlendMode::Divide, 0x803264C8, 0xC8FA9664, 180, 0xC63295EF, 0xC66590C7},
};

// The values 200 and 100 are the red channel of the RGBA rows, and these modes work on each
// channel alone, so each result equals the low byte of the matching RGBA result, such as 0x4E for
// Multiply.
constexpr BlendCase GrayCases[] = {
    {LayerBlendMode::Multiply, 0xFFC8, 0xFF64, 255, 0xFF4E, 0xFF4E},
    {LayerBlendMode::Multiply, 0x80C8, 0xC864, 180, 0xC672, 0xC677},
    {LayerBlendMode::Screen, 0xFFC8, 0xFF64, 255, 0xFFDE, 0xFFDE},
    {LayerBlendMode::Screen, 0x80C8, 0xC864, 180, 0xC6D7, 0xC6B8},
    {LayerBlendMode::ColorDodge, 0xFFC8, 0xFF64, 255, 0xFFFF, 0xFFFF},
    {LayerBlendMode::ColorDodge, 0x80C8, 0xC864, 180, 0xC6EF, 0xC6C7},
    {LayerBlendMode::Divide, 0xFFC8, 0xFF64, 255, 0xFFFF, 0xFFFF},
    {LayerBlendMode::Divide, 0x80C8, 0xC864, 180, 0xC6EF, 0xC6C7},
    {LayerBlendMode::SoftLight, 0xFFC8, 0xFF64, 255, 0xFFBF, 0xFFBF},
    {LayerBlendMode::SoftLight, 0x80C8, 0xC864, 180, 0xC6C2, 0xC6AB},
};

TEST(Blend, RgbaModesInBothForms) {
  for (const BlendCase& c : RgbaCases) {
    // Adds the mode's number to a failure message, since the loop would otherwise not show which
    // row failed.
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_EQ(getRgbaBlender(c.mode, false)(c.backdrop, c.source, c.opacity), c.old);
    EXPECT_EQ(getRgbaBlender(c.mode, true)(c.backdrop, c.source, c.opacity), c.fresh);
  }
}

TEST(Blend, GrayModesInBothForms) {
  for (const BlendCase& c : GrayCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_EQ(getGrayBlender(c.mode, false)(c.backdrop, c.source, c.opacity), c.old);
    EXPECT_EQ(getGrayBlender(c.mode, true)(c.backdrop, c.source, c.opacity), c.fresh);
  }
}

TEST(Blend, OverTransparentBackdropEveryModeGivesTheSourceScaledByOpacity) {
  // Covers the enum values 0 to 18 by number, so renumbering the modes changes what this loop
  // tests.
  for (int mode = 0; mode <= 18; ++mode) {
    const Blender blend = getRgbaBlender(static_cast<LayerBlendMode>(mode), true);
    EXPECT_EQ(blend(0x00000000, 0xFF0000FF, 255), 0xFF0000FFu) << mode;
    // The backdrop has colour bits but zero alpha, and none of that colour may leak into the
    // result. Alpha is 255 * 128 / 255 = 128, or 0x80.
    EXPECT_EQ(blend(0x00123456, 0xFF0000FF, 128), 0x800000FFu) << mode;
  }
}

TEST(Blend, EdgeValues) {
  const auto rgba = [](LayerBlendMode mode) { return getRgbaBlender(mode, true); };
  // Repeats one value in blue, green and red: 100 is 0x64 and gives 0xFF646464. The value must lie
  // in 0 to 255, or it would carry into the next channel.
  const auto opaque = [](int v) { return 0xFF000000u | static_cast<uint32_t>(v) * 0x010101u; };
  EXPECT_EQ(rgba(LayerBlendMode::Normal)(0xFF336699, 0xFFFFFFFF, 0), 0xFF336699u);
  // 200 + 100 = 300 is clamped to 255, and the subtraction below, 100 - 200, stops at 0 instead of
  // wrapping round.
  EXPECT_EQ(rgba(LayerBlendMode::Addition)(opaque(200), opaque(100), 255), opaque(255));
  EXPECT_EQ(rgba(LayerBlendMode::Subtract)(opaque(100), opaque(200), 255), opaque(0));
  EXPECT_EQ(rgba(LayerBlendMode::ColorDodge)(opaque(10), opaque(255), 255), opaque(255));
  // A full source saturates a dodge, as in the line above, except over black, which stays black.
  EXPECT_EQ(rgba(LayerBlendMode::ColorDodge)(opaque(0), opaque(255), 255), opaque(0));
  // A zero divisor under a nonzero backdrop gives full white.
  EXPECT_EQ(rgba(LayerBlendMode::Divide)(opaque(10), opaque(0), 255), opaque(255));
  // Merge and Normal of a half-transparent pair at opacity 100.
  EXPECT_EQ(rgba(LayerBlendMode::Merge)(0x803264C8, 0xC8FA9664, 100), 0x9C8078A1u);
  // Merge moves alpha straight towards the source's, 128 + 72 * 100 / 255 = 156 (0x9C). Normal
  // composites instead: the source's alpha becomes 78, and 128 + 78 - 39 = 167 (0xA7).
  EXPECT_EQ(rgba(LayerBlendMode::Normal)(0x803264C8, 0xC8FA9664, 100), 0xA78F7B9Au);
}

TEST(Blend, InternalModes) {
  const auto rgba = [](LayerBlendMode mode) { return getRgbaBlender(mode, true); };
  // Src returns the source untouched, ignoring even the opacity of 10, and a mode number outside
  // the enum gives the same result.
  EXPECT_EQ(rgba(LayerBlendMode::Src)(0xFF112233, 0x80445566, 10), 0x80445566u);
  EXPECT_EQ(rgba(static_cast<LayerBlendMode>(99))(0xFF112233, 0x80445566, 10), 0x80445566u);
  // A transparent backdrop gives black although its hidden colour is white; opaque dark pixels
  // turn white and opaque light ones black.
  EXPECT_EQ(rgba(LayerBlendMode::NegBw)(0x00FFFFFF, 0, 255), 0xFF000000u);
  EXPECT_EQ(rgba(LayerBlendMode::NegBw)(0xFF101010, 0, 255), 0xFFFFFFFFu);
  EXPECT_EQ(rgba(LayerBlendMode::NegBw)(0xFFF0F0F0, 0, 255), 0xFF000000u);
  // Luma of (100, 150, 250) is (106300 + 536400 + 90250) / 5000 = 146.
  EXPECT_EQ(rgba(LayerBlendMode::RedTint)(0, 0xFFFA9664, 255), 0xFF4949C8u);
  // Half the luma, 73 or 0x49, fills the other two channels, while the tinted one gets (255 + 146)
  // / 2 = 200, or 0xC8.
  EXPECT_EQ(rgba(LayerBlendMode::BlueTint)(0, 0xFFFA9664, 255), 0xFFC84949u);
  // DstOver draws the backdrop over the source.
  EXPECT_EQ(rgba(LayerBlendMode::DstOver)(0xFF0000FF, 0xFF00FF00, 255), 0xFF0000FFu);
  EXPECT_EQ(rgba(LayerBlendMode::DstOver)(0x00000000, 0xFF00FF00, 255), 0xFF00FF00u);

  const auto gray = [](LayerBlendMode mode) { return getGrayBlender(mode, true); };
  // Unlike the RGBA form, the gray one returns the source when the backdrop is transparent.
  EXPECT_EQ(gray(LayerBlendMode::NegBw)(0x0000, 0x8033, 255), 0x8033u);
  EXPECT_EQ(gray(LayerBlendMode::NegBw)(0xFF90, 0x8033, 255), 0xFF00u);
  EXPECT_EQ(gray(LayerBlendMode::NegBw)(0xFF10, 0x8033, 255), 0xFFFFu);
  // These modes need colour channels, so for gray pixels they must equal plain Normal, even when
  // the new form is requested.
  for (LayerBlendMode asNormal : {LayerBlendMode::Hue, LayerBlendMode::Saturation, LayerBlendMode::ColorBlend,
                                  LayerBlendMode::Luminosity, LayerBlendMode::RedTint, LayerBlendMode::BlueTint}) {
    EXPECT_EQ(gray(asNormal)(0x80C8, 0xC864, 180), getGrayBlender(LayerBlendMode::Normal, false)(0x80C8, 0xC864, 180));
  }
  EXPECT_EQ(gray(static_cast<LayerBlendMode>(-1))(0x80C8, 0xC864, 180), 0xC864u);
}

}  // namespace
}  // namespace torvo::image
