/*
 * Turns packed state words, sampler flags and texture formats into the enum values that OpenGL
 * calls take, without making a GL call or keeping any state. Words and flags are masked and
 * shifted down to small codes, which a switch then maps to GL names. A code outside a switch's
 * table falls to its default, so no input is rejected. Depth tests and sampler compares share one
 * code table.
 */
#include "gpu/gl/Translate.h"

namespace torvo::gpu::gl {
namespace {

// Indexed by the 4-bit factor code; 0 (not given) leaves the factor at its no-blend value.
GLenum factor(uint64_t code, GLenum unset) {
  switch (code) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 12: return GL_CONSTANT_COLOR;
    case 13: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return unset;
  }
}

GLenum equation(uint64_t code) {
  switch (code) {
    case 1: return GL_FUNC_SUBTRACT;
    case 2: return GL_FUNC_REVERSE_SUBTRACT;
    case 3: return GL_MIN;
    case 4: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Code 0 gives GL_ALWAYS like an unknown code; callers that treat 0 as "no test" must check for it
// themselves.
GLenum comparison(uint64_t code) {
  switch (code) {
    case 1: return GL_LESS;
    case 2: return GL_LEQUAL;
    case 3: return GL_EQUAL;
    case 4: return GL_GEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_NEVER;
    default: return GL_ALWAYS;
  }
}

GLint wrap(uint32_t code) {
  switch (code) {
    case 1: return GL_MIRRORED_REPEAT;
    case 2: return GL_CLAMP_TO_EDGE;
    case 3: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

}  // namespace

BlendState blendState(uint64_t state) {
  BlendState blend;
  const uint64_t factors = (state & state::BlendMask) >> state::BlendShift;
  const uint64_t equations = (state & state::BlendEquationMask) >> state::BlendEquationShift;
  // An equation alone also turns blending on; its factors then stay at one and zero.
  blend.enabled = factors != 0 || equations != 0;
  if (!blend.enabled) return blend;
  // Lowest four bits first: 0x6565 gives 5, 6, 5, 6, which is source alpha and one minus source
  // alpha for both colour and alpha.
  const uint64_t codes[4] = {factors & 0xF, (factors >> 4) & 0xF, (factors >> 8) & 0xF, (factors >> 12) & 0xF};
  blend.srcRgb = factor(codes[0], GL_ONE);
  blend.dstRgb = factor(codes[1], GL_ZERO);
  blend.srcAlpha = factor(codes[2], GL_ONE);
  blend.dstAlpha = factor(codes[3], GL_ZERO);
  // Codes 12 and 13 read GL's constant blend colour, so the result depends on that colour being
  // set.
  for (uint64_t code : codes) blend.usesFactor |= code == 12 || code == 13;
  // Three bits each, colour lowest: 10 (binary 001010) is reverse subtract for colour and subtract
  // for alpha.
  blend.equationRgb = equation(equations & 0x7);
  blend.equationAlpha = equation((equations >> 3) & 0x7);
  return blend;
}

DepthState depthState(uint64_t state) {
  const uint64_t test = (state & state::DepthTestMask) >> state::DepthTestShift;
  // OpenGL writes depth only while testing: a write without a test tests with "always".
  if (test == 0) return {(state & state::WriteZ) != 0, GL_ALWAYS};
  return {true, comparison(test)};
}

CullState cullState(uint64_t state) {
  CullState cull;
  // Set even when nothing is culled, since the winding also decides gl_FrontFacing in shaders.
  cull.front = (state & state::FrontCcw) ? GL_CCW : GL_CW;
  const uint64_t mode = (state & state::CullMask) >> state::CullShift;
  if (mode == 0 || mode == 3) return cull;
  cull.enabled = true;
  // The mode names a winding to remove while GL removes a face, so the two are matched through the
  // front winding. Mode 1 removes clockwise triangles: the back face when the front is
  // counter-clockwise, the front face otherwise.
  const GLenum removed = mode == 1 ? GL_CW : GL_CCW;
  cull.face = removed == cull.front ? GL_FRONT : GL_BACK;
  return cull;
}

GLenum primitive(uint64_t state) {
  switch ((state & state::PrimitiveMask) >> state::PrimitiveShift) {
    case 1: return GL_TRIANGLE_STRIP;
    case 2: return GL_LINES;
    case 3: return GL_LINE_STRIP;
    case 4: return GL_POINTS;
    default: return GL_TRIANGLES;
  }
}

SamplerState samplerState(uint32_t flags) {
  SamplerState result;
  result.wrapS = wrap((flags & sampler::UMask) >> sampler::UShift);
  result.wrapT = wrap((flags & sampler::VMask) >> sampler::VShift);
  result.wrapR = wrap((flags & sampler::WMask) >> sampler::WShift);
  // Textures have one mip level, so the mip flag changes nothing.
  result.minFilter = (flags & sampler::MinMask) == sampler::MinPoint ? GL_NEAREST : GL_LINEAR;
  result.magFilter = (flags & sampler::MagMask) == sampler::MagPoint ? GL_NEAREST : GL_LINEAR;
  const uint32_t compare = (flags & sampler::CompareMask) >> sampler::CompareShift;
  // Without a compare code the function below becomes GL_ALWAYS, which GL ignores while the mode
  // is GL_NONE.
  result.compareMode = compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE;
  result.compareFunction = static_cast<GLint>(comparison(compare));
  return result;
}

FormatInfo formatInfo(TextureFormat format) {
  switch (format) {
    // Depth storage must be paired with GL_DEPTH_COMPONENT as the transfer format; GL rejects a
    // colour format here.
    case TextureFormat::D24: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case TextureFormat::D32F: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

}  // namespace torvo::gpu::gl
