/*
 * Publishes the GPU layer's state and sampler constants to scripts as the table `render`, together
 * with functions that combine them into state words. The constants are copied once from a local
 * array into the table. The functions either forward to the GPU layer's own helpers or, for the
 * blend settings of separate render targets, pack the bits here with two small lambdas. Scripts
 * combine the results into words such as a material's state.
 */
#include "gpu/Gpu.h"
#include "scripting/LuaApi.h"

#include <cstdint>

namespace torvo {

// The table `render`: the GPU layer's render-state and sampler constants and the helpers that
// build state words. Every value lies below 2^53, so it is exact as a Lua number.
void lua_expose_usertypes_RenderState(binding::StateView state) {
  namespace s = gpu::state;
  namespace p = gpu::sampler;
  // One row per constant, with state and sampler values sharing the uint64_t column so that a
  // single loop can publish them. To expose another constant, add a row; a name used twice would
  // be set twice, and the later row would win.
  const struct {
    const char* name;
    uint64_t value;
  } constants[] = {
      {"STATE_WRITE_R", s::WriteR}, {"STATE_WRITE_G", s::WriteG}, {"STATE_WRITE_B", s::WriteB},
      {"STATE_WRITE_A", s::WriteA}, {"STATE_WRITE_Z", s::WriteZ}, {"STATE_WRITE_RGB", s::WriteRgb},
      {"STATE_WRITE_MASK", s::WriteMask}, {"STATE_DEPTH_TEST_LESS", s::DepthTestLess},
      {"STATE_DEPTH_TEST_LEQUAL", s::DepthTestLequal}, {"STATE_DEPTH_TEST_EQUAL", s::DepthTestEqual},
      {"STATE_DEPTH_TEST_GEQUAL", s::DepthTestGequal}, {"STATE_DEPTH_TEST_GREATER", s::DepthTestGreater},
      {"STATE_DEPTH_TEST_NOTEQUAL", s::DepthTestNotequal}, {"STATE_DEPTH_TEST_NEVER", s::DepthTestNever},
      {"STATE_DEPTH_TEST_ALWAYS", s::DepthTestAlways}, {"STATE_DEPTH_TEST_SHIFT", s::DepthTestShift},
      {"STATE_DEPTH_TEST_MASK", s::DepthTestMask}, {"STATE_BLEND_ZERO", s::BlendZero}, {"STATE_BLEND_ONE", s::BlendOne},
      {"STATE_BLEND_SRC_COLOR", s::BlendSrcColor}, {"STATE_BLEND_INV_SRC_COLOR", s::BlendInvSrcColor},
      {"STATE_BLEND_SRC_ALPHA", s::BlendSrcAlpha}, {"STATE_BLEND_INV_SRC_ALPHA", s::BlendInvSrcAlpha},
      {"STATE_BLEND_DST_ALPHA", s::BlendDstAlpha}, {"STATE_BLEND_INV_DST_ALPHA", s::BlendInvDstAlpha},
      {"STATE_BLEND_DST_COLOR", s::BlendDstColor}, {"STATE_BLEND_INV_DST_COLOR", s::BlendInvDstColor},
      {"STATE_BLEND_SRC_ALPHA_SAT", s::BlendSrcAlphaSat}, {"STATE_BLEND_FACTOR", s::BlendFactor},
      {"STATE_BLEND_INV_FACTOR", s::BlendInvFactor}, {"STATE_BLEND_SHIFT", s::BlendShift},
      {"STATE_BLEND_MASK", s::BlendMask}, {"STATE_BLEND_EQUATION_ADD", s::BlendEquationAdd},
      {"STATE_BLEND_EQUATION_SUB", s::BlendEquationSub}, {"STATE_BLEND_EQUATION_REVSUB", s::BlendEquationRevsub},
      {"STATE_BLEND_EQUATION_MIN", s::BlendEquationMin}, {"STATE_BLEND_EQUATION_MAX", s::BlendEquationMax},
      {"STATE_BLEND_EQUATION_SHIFT", s::BlendEquationShift}, {"STATE_BLEND_EQUATION_MASK", s::BlendEquationMask},
      {"STATE_CULL_CW", s::CullCw}, {"STATE_CULL_CCW", s::CullCcw}, {"STATE_CULL_SHIFT", s::CullShift},
      {"STATE_CULL_MASK", s::CullMask}, {"STATE_ALPHA_REF_SHIFT", s::AlphaRefShift},
      {"STATE_ALPHA_REF_MASK", s::AlphaRefMask}, {"STATE_PT_TRISTRIP", s::PrimitiveTriStrip},
      {"STATE_PT_LINES", s::PrimitiveLines}, {"STATE_PT_LINESTRIP", s::PrimitiveLineStrip},
      {"STATE_PT_POINTS", s::PrimitivePoints}, {"STATE_PT_SHIFT", s::PrimitiveShift},
      {"STATE_PT_MASK", s::PrimitiveMask}, {"STATE_POINT_SIZE_SHIFT", s::PointSizeShift},
      {"STATE_POINT_SIZE_MASK", s::PointSizeMask}, {"STATE_MSAA", s::Msaa}, {"STATE_LINEAA", s::LineAa},
      {"STATE_CONSERVATIVE_RASTER", s::ConservativeRaster}, {"STATE_NONE", s::None}, {"STATE_FRONT_CCW", s::FrontCcw},
      {"STATE_BLEND_INDEPENDENT", s::BlendIndependent}, {"STATE_BLEND_ALPHA_TO_COVERAGE", s::BlendAlphaToCoverage},
      {"STATE_DEFAULT", s::Default}, {"STATE_MASK", s::Mask}, {"STATE_RESERVED_SHIFT", s::ReservedShift},
      {"STATE_RESERVED_MASK", s::ReservedMask}, {"STATE_BLEND_ADD", s::BlendAdd}, {"STATE_BLEND_ALPHA", s::BlendAlpha},
      {"STATE_BLEND_DARKEN", s::BlendDarken}, {"STATE_BLEND_LIGHTEN", s::BlendLighten},
      {"STATE_BLEND_MULTIPLY", s::BlendMultiply}, {"STATE_BLEND_NORMAL", s::BlendNormal},
      {"STATE_BLEND_SCREEN", s::BlendScreen}, {"STATE_BLEND_LINEAR_BURN", s::BlendLinearBurn},
      {"SAMPLER_U_MIRROR", p::UMirror}, {"SAMPLER_U_CLAMP", p::UClamp}, {"SAMPLER_U_BORDER", p::UBorder},
      {"SAMPLER_U_SHIFT", p::UShift}, {"SAMPLER_U_MASK", p::UMask}, {"SAMPLER_V_MIRROR", p::VMirror},
      {"SAMPLER_V_CLAMP", p::VClamp}, {"SAMPLER_V_BORDER", p::VBorder}, {"SAMPLER_V_SHIFT", p::VShift},
      {"SAMPLER_V_MASK", p::VMask}, {"SAMPLER_W_MIRROR", p::WMirror}, {"SAMPLER_W_CLAMP", p::WClamp},
      {"SAMPLER_W_BORDER", p::WBorder}, {"SAMPLER_W_SHIFT", p::WShift}, {"SAMPLER_W_MASK", p::WMask},
      {"SAMPLER_MIN_POINT", p::MinPoint}, {"SAMPLER_MIN_ANISOTROPIC", p::MinAnisotropic},
      {"SAMPLER_MIN_SHIFT", p::MinShift}, {"SAMPLER_MIN_MASK", p::MinMask}, {"SAMPLER_MAG_POINT", p::MagPoint},
      {"SAMPLER_MAG_ANISOTROPIC", p::MagAnisotropic}, {"SAMPLER_MAG_SHIFT", p::MagShift},
      {"SAMPLER_MAG_MASK", p::MagMask}, {"SAMPLER_MIP_POINT", p::MipPoint}, {"SAMPLER_MIP_SHIFT", p::MipShift},
      {"SAMPLER_MIP_MASK", p::MipMask}, {"SAMPLER_COMPARE_LESS", p::CompareLess},
      {"SAMPLER_COMPARE_LEQUAL", p::CompareLequal}, {"SAMPLER_COMPARE_EQUAL", p::CompareEqual},
      {"SAMPLER_COMPARE_GEQUAL", p::CompareGequal}, {"SAMPLER_COMPARE_GREATER", p::CompareGreater},
      {"SAMPLER_COMPARE_NOTEQUAL", p::CompareNotequal}, {"SAMPLER_COMPARE_NEVER", p::CompareNever},
      {"SAMPLER_COMPARE_ALWAYS", p::CompareAlways}, {"SAMPLER_COMPARE_SHIFT", p::CompareShift},
      {"SAMPLER_COMPARE_MASK", p::CompareMask}, {"SAMPLER_BORDER_COLOR_SHIFT", p::BorderColorShift},
      {"SAMPLER_BORDER_COLOR_MASK", p::BorderColorMask}, {"SAMPLER_RESERVED_SHIFT", p::ReservedShift},
      {"SAMPLER_RESERVED_MASK", p::ReservedMask}, {"SAMPLER_NONE", p::None}, {"SAMPLER_SAMPLE_STENCIL", p::SampleStencil},
      {"SAMPLER_POINT", p::Point}, {"SAMPLER_UVW_MIRROR", p::UvwMirror}, {"SAMPLER_UVW_CLAMP", p::UvwClamp},
      {"SAMPLER_UVW_BORDER", p::UvwBorder}, {"SAMPLER_BITS_MASK", p::BitsMask},
  };
  binding::Table render = state.table("render");
  // The array is local to this function, so each name and number is handed to the table now and
  // nothing reads the array afterwards.
  for (const auto& constant : constants) render.set(constant.name, constant.value);

  // Packs a source and a destination blend factor into one byte: each constant is shifted down to
  // its bare code, the source goes to bits 0 to 3 and the destination to bits 4 to 7. With a
  // source code of 2 and a destination code of 6 the result is 2 | 6 << 4 = 98 (0x62). Nothing is
  // masked, so each argument must be one factor constant, not an already combined blend state,
  // whose higher bits would run into the neighbouring field.
  auto rtX = [](uint64_t src, uint64_t dst) { return (src >> s::BlendShift) | ((dst >> s::BlendShift) << 4); };
  // Adds the blend equation above the two factors, from bit 8 on. Continuing with 0x62 for the
  // factors, an equation code of 1 gives 0x162 = 354, and a code of 0 leaves the factor byte as it
  // was. rtX is captured by value because the table keeps these functions after this call has
  // returned, when a reference to the local lambda would dangle.
  auto rtXE = [rtX](uint64_t src, uint64_t dst, uint64_t equation) {
    return rtX(src, dst) | ((equation >> s::BlendEquationShift) << 8);
  };
  // The per-target functions differ only in the final shift. Eight bits of factors and three of
  // equation make a field of 11 bits, so target 1 starts at bit 0, target 2 at bit 11 and target 3
  // at bit 22. The factor byte 98 thus becomes 98 << 11 = 200704 for target 2. The forms ending in
  // E take an equation; the others leave those bits zero. Fields of different targets do not
  // overlap as long as each code fits its width, so a script can join them with a bitwise or.
  render.fn("STATE_ALPHA_REF", [](uint64_t ref) { return s::alphaRef(ref); })
      .fn("STATE_POINT_SIZE", [](uint64_t size) { return s::pointSize(size); })
      .fn("STATE_BLEND_FUNC_SEPARATE",
          [](uint64_t srcRgb, uint64_t dstRgb, uint64_t srcA, uint64_t dstA) { return s::blendFuncSeparate(srcRgb, dstRgb, srcA, dstA); })
      .fn("STATE_BLEND_EQUATION_SEPARATE", [](uint64_t rgb, uint64_t alpha) { return s::blendEquationSeparate(rgb, alpha); })
      .fn("STATE_BLEND_FUNC", [](uint64_t src, uint64_t dst) { return s::blendFunc(src, dst); })
      .fn("STATE_BLEND_EQUATION", [](uint64_t equation) { return s::blendEquation(equation); })
      .fn("STATE_BLEND_FUNC_RT_x", rtX)
      .fn("STATE_BLEND_FUNC_RT_xE", rtXE)
      .fn("STATE_BLEND_FUNC_RT_1", [rtX](uint64_t src, uint64_t dst) { return rtX(src, dst); })
      .fn("STATE_BLEND_FUNC_RT_2", [rtX](uint64_t src, uint64_t dst) { return rtX(src, dst) << 11; })
      .fn("STATE_BLEND_FUNC_RT_3", [rtX](uint64_t src, uint64_t dst) { return rtX(src, dst) << 22; })
      .fn("STATE_BLEND_FUNC_RT_1E", [rtXE](uint64_t src, uint64_t dst, uint64_t e) { return rtXE(src, dst, e); })
      .fn("STATE_BLEND_FUNC_RT_2E", [rtXE](uint64_t src, uint64_t dst, uint64_t e) { return rtXE(src, dst, e) << 11; })
      .fn("STATE_BLEND_FUNC_RT_3E", [rtXE](uint64_t src, uint64_t dst, uint64_t e) { return rtXE(src, dst, e) << 22; })
      .fn("SAMPLER_BORDER_COLOR", [](uint32_t index) { return gpu::sampler::borderColor(index); });
}

}  // namespace torvo
