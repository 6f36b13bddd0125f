#pragma once

// The text program and what it draws with: a unit quad stretched per glyph instance, the glyph
// atlas sampler and the style uniforms. Made on first use once the GPU runs.

#include "gpu/Gpu.h"

namespace torvo::font {

struct TextShaders {
  TextShaders() = default;
  ~TextShaders();
  TextShaders(const TextShaders&) = delete;
  TextShaders& operator=(const TextShaders&) = delete;

  // Makes everything the first time; false when the GPU is not running or the program failed.
  bool ready();

  gpu::ProgramHandle program;
  gpu::VertexBufferHandle quad;
  gpu::UniformHandle atlas;
  gpu::UniformHandle mode;          // x distance field, y outline, z drop shadow, w field spread (px)
  gpu::UniformHandle style;         // x outline width, y shadow softener, zw shadow offset (atlas uv)
  gpu::UniformHandle outlineColor;
  gpu::UniformHandle shadowColor;

private:
  bool tried_ = false;
};

}  // namespace torvo::font
