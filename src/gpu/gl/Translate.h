/*
 * Declares plain value structs and the functions that fill them, so that callers can compare or
 * apply GL state without knowing the bit layouts.
 */
#pragma once

// The layer's state words, sampler flags and formats in OpenGL terms.

#include "gpu/Gpu.h"

#include <GL/glcorearb.h>

namespace torvo::gpu::gl {

// The defaults describe source replacing destination, and are returned unchanged when blending is
// off.
struct BlendState {
  bool enabled = false;
  GLenum srcRgb = GL_ONE, dstRgb = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
  GLenum equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
  bool usesFactor = false;
};

struct DepthState {
  bool enabled = false;
  GLenum function = GL_LESS;
};

struct CullState {
  bool enabled = false;
  GLenum face = GL_BACK;
  GLenum front = GL_CCW;
};

BlendState blendState(uint64_t state);
DepthState depthState(uint64_t state);
CullState cullState(uint64_t state);
GLenum primitive(uint64_t state);

// The fields have no defaults; samplerState assigns every one.
struct SamplerState {
  GLint wrapS, wrapT, wrapR;
  GLint minFilter, magFilter;
  GLint compareMode, compareFunction;
};
SamplerState samplerState(uint32_t flags);

struct FormatInfo {
  GLint internalFormat;
  GLenum format;
  GLenum type;
};
FormatInfo formatInfo(TextureFormat format);

}  // namespace torvo::gpu::gl
