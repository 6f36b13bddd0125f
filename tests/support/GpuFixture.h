#pragma once

#include "gpu/Gpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace torvo::gpu::test {

// An RGBA8 picture, top row first; `at` gives 0xRRGGBBAA.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;

  uint32_t at(uint32_t x, uint32_t y) const;
};

// Whether two 0xRRGGBBAA colours differ by at most `tolerance` in every channel.
bool near(uint32_t a, uint32_t b, int tolerance = 1);
std::string hex(uint32_t rgba);

// Vertex of the coloured programs: position and colour (16 bytes).
struct ColorVertex {
  float x, y, z;
  uint32_t abgr;  // bytes r, g, b, a in memory
};
uint32_t abgr(uint32_t rgba);
const VertexLayout& colorLayout();

inline constexpr const char* ColorVertexShader = R"(#version 330 core
in vec3 a_position;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec4 v_color;
void main() {
  v_color = a_color0;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
})";

inline constexpr const char* ColorFragmentShader = R"(#version 330 core
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color; })";

// A window of `width` x `height` with the OpenGL back end started on it; pixel coordinates
// (y down) for every view through `pixelView`.
class GpuTest : public testing::Test {
protected:
  static constexpr uint32_t Width = 64;
  static constexpr uint32_t Height = 48;

  void SetUp() override;
  void TearDown() override;

  ProgramHandle program(const char* vertex, const char* fragment);
  ProgramHandle colorProgram();
  // Identity view; projection from pixels (0, 0 top-left) of a target of that size, z kept.
  void pixelView(ViewId view, uint32_t width, uint32_t height);
  // Two triangles from transient vertices, submitted to `view`.
  void drawRect(ViewId view, ProgramHandle program, float x, float y, float width, float height, uint32_t rgba,
                uint64_t state = state::WriteRgb | state::WriteA, float z = 0.0f);

  // Runs a frame and returns the back buffer as it was before presenting.
  Image frameAndScreenShot();
  // The texture's texels, top row (the last texture row) first, as a view showed them.
  Image readColor(TextureHandle texture);

  SDL_Window* window = nullptr;
};

// The recording back end (no window, no GPU) with a back buffer of 320 x 200.
class RecordingTest : public testing::Test {
protected:
  void SetUp() override { start(); }
  void TearDown() override { shutdown(); }
  void start(uint32_t transientBufferSize = Init{}.transientBufferSize);
};

}  // namespace torvo::gpu::test
