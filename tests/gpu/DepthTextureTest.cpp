/*
 * Checks that a depth attachment can be written in one view, sampled as a texture in the next and
 * read back to the CPU, once for each depth format in the suite. View 0 fills the off-screen
 * target and view 1 draws its depth to the window, so one frame covers both passes. The test then
 * compares the screen, the colour attachment and the raw depth values.
 */
#include "support/GpuFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace torvo::gpu::test {
namespace {

constexpr const char* DepthVertexShader = R"(#version 330 core
in vec3 a_position;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
void main() {
  v_texcoord = a_position.xy / vec2(16.0, 16.0);
  gl_Position = u_viewProj * vec4(a_position, 1.0);
})";

// Flips y because the position counts rows downwards while texture rows start at the bottom. Depth
// arrives in the red channel and is spread to grey.
constexpr const char* DepthFragmentShader = R"(#version 330 core
in vec2 v_texcoord;
uniform sampler2D s_depth;
out vec4 fragColor;
void main() { fragColor = vec4(vec3(texture(s_depth, vec2(v_texcoord.x, 1.0 - v_texcoord.y)).r), 1.0); })";

struct DepthCase {
  const char* name;
  TextureFormat format;
};

class DepthTexture : public GpuTest, public testing::WithParamInterface<DepthCase> {};

// The first view draws two rectangles into a frame buffer at depths 0.25 (left) and 0.75
// (right) behind a nearer one that fails the depth test; a second view samples the depth
// attachment and shows it as grey.
TEST_P(DepthTexture, IsSampledByALaterView) {
  const TextureFormat format = GetParam().format;
  ASSERT_TRUE(isTextureValid(format, texture::RenderTarget));
  const TextureHandle textures[2] = {
      createTexture2D(16, 16, TextureFormat::RGBA8, texture::RenderTarget | sampler::Point),
      createTexture2D(16, 16, format, texture::RenderTarget | sampler::Point)};
  const FrameBufferHandle target = createFrameBuffer(2, textures, true);
  ASSERT_EQ(getTexture(target, 1), textures[1]);
  const ProgramHandle colored = colorProgram();

  setViewFrameBuffer(0, target);
  setViewClear(0, clear::Color | clear::Depth, 0x000000FF, 1.0f);
  pixelView(0, 16, 16);
  // WriteZ is needed as well as the test: without stored depths the third rectangle would pass
  // against the cleared 1.0 and cover the other two.
  const uint64_t depthState = state::WriteRgb | state::WriteA | state::WriteZ | state::DepthTestLess;
  // Clip z of -0.5 and 0.5 land at window depths 0.25 and 0.75.
  drawRect(0, colored, 0, 0, 8, 16, 0xFF0000FF, depthState, -0.5f);
  drawRect(0, colored, 8, 0, 8, 16, 0x00FF00FF, depthState, 0.5f);
  drawRect(0, colored, 0, 0, 16, 16, 0x0000FFFF, depthState, 0.9f);  // behind both: hidden

  const ProgramHandle showDepth = program(DepthVertexShader, DepthFragmentShader);
  ASSERT_TRUE(showDepth.isValid());
  const UniformHandle sampler = createUniform("s_depth", UniformType::Sampler);
  setViewClear(1, clear::Color, 0xFFFFFFFF);
  pixelView(1, Width, Height);
  setTexture(0, sampler, getTexture(target, 1));
  drawRect(1, showDepth, 0, 0, 16, 16, 0);

  const Image screen = frameAndScreenShot();
  // Grey is depth times 255: 0.25 gives 63.75, rounded to 0x40, and 0.75 gives 191.25, rounded to
  // 0xBF. Pixel (20, 20) lies outside the 16 x 16 rectangle and keeps the white clear.
  EXPECT_TRUE(near(screen.at(2, 2), 0x404040FF)) << hex(screen.at(2, 2));
  EXPECT_TRUE(near(screen.at(12, 12), 0xBFBFBFFF)) << hex(screen.at(12, 12));
  EXPECT_EQ(hex(screen.at(20, 20)), "FFFFFFFF");

  const Image colors = readColor(textures[0]);
  EXPECT_EQ(hex(colors.at(2, 2)), "FF0000FF");
  EXPECT_EQ(hex(colors.at(12, 2)), "00FF00FF");
  std::vector<float> depths(16 * 16);
  ASSERT_TRUE(readTexture(textures[1], depths.data(), 16 * 16 * 4));
  // Entries 0 and 15 are the two ends of one row, so they fall in the left and right rectangles.
  // Both formats are read back as 4-byte floats.
  EXPECT_NEAR(depths[0], 0.25f, 1e-4f);
  EXPECT_NEAR(depths[15], 0.75f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Texture, DepthTexture,
                         testing::Values(DepthCase{"D24", TextureFormat::D24}, DepthCase{"D32F", TextureFormat::D32F}),
                         [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

}  // namespace
}  // namespace torvo::gpu::test
