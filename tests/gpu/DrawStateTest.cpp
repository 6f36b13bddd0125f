/*
 * Tests how draw state and uniforms affect the pixels that come out. Blending and primitive cases
 * are tables of parameters, each drawn into a small texture that is read back after frame() has
 * run the submitted work. The uniform tests draw small squares to the window instead and check a
 * screenshot, one square for each value or submission under test.
 */
#include "support/GpuFixture.h"

#include <array>
#include <cstring>
#include <vector>

namespace torvo::gpu::test {
namespace {

// Colours are written as 0xRRGGBBAA, the same order in which hex() prints them in the
// expectations. They go through abgr() before they are stored in a vertex.
constexpr uint32_t Red = 0xFF0000FF, Green = 0x00FF00FF, Blue = 0x0000FFFF, White = 0xFFFFFFFF, Black = 0x000000FF;
constexpr uint64_t Opaque = state::WriteRgb | state::WriteA;

// A 4 x 4 colour target cleared to `below`, one rectangle of `color` drawn over it with `state`.
struct BlendCase {
  const char* name;
  // The complete draw state, write mask included, since the test adds nothing to it. A case that
  // leaves out a channel's write flag therefore keeps that channel of the target.
  uint64_t state;
  // Constant colour for the BlendFactor factor; cases that don't use that factor pass 0.
  uint32_t blendColor;
  uint32_t below;
  uint32_t color;
  uint32_t expected;
};

class Blending : public GpuTest, public testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, CombinesWithTheTarget) {
  const BlendCase& blend = GetParam();
  const TextureHandle texture = createTexture2D(4, 4, TextureFormat::RGBA8, texture::RenderTarget);
  setViewFrameBuffer(0, createFrameBuffer(1, &texture, true));
  setViewClear(0, clear::Color, blend.below);
  pixelView(0, 4, 4);
  TransientVertexBuffer buffer;
  allocTransientVertexBuffer(&buffer, 3, colorLayout());
  const uint32_t color = abgr(blend.color);
  // The long edge runs along x + y = 9, beyond the far corner of the 4 x 4 target at x + y = 8, so
  // one triangle covers every pixel.
  const ColorVertex triangle[3] = {{0, 0, 0, color}, {0, 9, 0, color}, {9, 0, 0, color}};
  std::memcpy(buffer.data, triangle, sizeof triangle);
  setVertexBuffer(&buffer);
  setState(blend.state, blend.blendColor);
  submit(0, colorProgram());
  frame();
  const uint32_t result = readColor(texture).at(1, 1);
  // Blended channels are rounded, so the comparison goes through near instead of asking for
  // equality.
  EXPECT_TRUE(near(result, blend.expected)) << hex(result) << ", expected " << hex(blend.expected);
}

// Expected values follow from the blend equation. For Alpha, the source alpha is 0x80 / 255, about
// 0.502: red keeps 255 * 0.498 = 127 (0x7F), blue gets 255 * 0.502 = 128 (0x80), and alpha is 128
// * 0.502 + 255 * 0.498 = 191 (0xBF). ReverseSubtract takes the source from the target, so red is
// 0xC8 - 0x32 = 0x96. In the write mask case green has no red, so writing only that channel turns
// the red target black.
INSTANTIATE_TEST_SUITE_P(
    DrawState, Blending,
    testing::Values(
        BlendCase{"NoBlendReplaces", Opaque, 0, Red, 0x0000FF80, 0x0000FF80},
        BlendCase{"Alpha", Opaque | state::BlendAlpha, 0, Red, 0x0000FF80, 0x7F0080BF},
        BlendCase{"Additive", Opaque | state::BlendAdd, 0, 0x640000FF, 0x006400FF, 0x646400FF},
        BlendCase{"WriteMaskKeepsTheOtherChannels", state::WriteR, 0, Red, Green, Black},
        BlendCase{"Lighten", Opaque | state::BlendLighten, 0, 0x646464FF, 0x32C80AFF, 0x64C864FF},
        BlendCase{"ReverseSubtract",
                  Opaque | state::blendFunc(state::BlendOne, state::BlendOne) |
                      state::blendEquation(state::BlendEquationRevsub),
                  0, 0xC8C8C8FF, 0x32640000, 0x9664C8FF},
        BlendCase{"FactorColour", Opaque | state::blendFunc(state::BlendFactor, state::BlendZero), 0x80808080, Black,
                  White, 0x80808080},
        BlendCase{"SeparateAlpha",
                  Opaque | state::blendFuncSeparate(state::BlendOne, state::BlendZero, state::BlendZero,
                                                    state::BlendOne),
                  0, Red, 0x0A141E28, 0x0A141EFF}),
    [](const testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

// Primitives and culling on an 8 x 8 target; `lit` and `dark` are pixels that must and must not
// be drawn.
struct PrimitiveCase {
  const char* name;
  // Combined with Opaque by the test, so a case names only its primitive type, culling or point
  // size.
  uint64_t state;
  // Positions in target pixels with y down; z is set to 0 when the vertices are built.
  std::vector<std::array<float, 2>> vertices;
  std::vector<std::array<uint32_t, 2>> lit;
  std::vector<std::array<uint32_t, 2>> dark;
};

class Primitives : public GpuTest, public testing::WithParamInterface<PrimitiveCase> {};

TEST_P(Primitives, CoverTheirPixels) {
  const PrimitiveCase& primitive = GetParam();
  const TextureHandle texture = createTexture2D(8, 8, TextureFormat::RGBA8, texture::RenderTarget);
  setViewFrameBuffer(0, createFrameBuffer(1, &texture, true));
  setViewClear(0, clear::Color, Black);
  pixelView(0, 8, 8);
  TransientVertexBuffer buffer;
  allocTransientVertexBuffer(&buffer, static_cast<uint32_t>(primitive.vertices.size()), colorLayout());
  std::vector<ColorVertex> vertices;
  // White on a black clear without blending gives exact values, which lets the checks below
  // compare for equality.
  for (const auto& [x, y] : primitive.vertices) vertices.push_back({x, y, 0.0f, abgr(White)});
  std::memcpy(buffer.data, vertices.data(), vertices.size() * sizeof(ColorVertex));
  setVertexBuffer(&buffer);
  setState(Opaque | primitive.state);
  submit(0, colorProgram());
  frame();
  const Image image = readColor(texture);
  for (const auto& [x, y] : primitive.lit) EXPECT_EQ(hex(image.at(x, y)), hex(White)) << x << ", " << y;
  for (const auto& [x, y] : primitive.dark) EXPECT_EQ(hex(image.at(x, y)), hex(Black)) << x << ", " << y;
}

// In pixel coordinates (y down) top-left, bottom-left, top-right runs counter-clockwise as shown.
const std::vector<std::array<float, 2>> CounterClockwise = {{0, 0}, {0, 8}, {8, 0}};
// The same triangle with its last two vertices swapped, so the winding is the only difference
// between the culling cases.
const std::vector<std::array<float, 2>> Clockwise = {{0, 0}, {8, 0}, {0, 8}};

// Pixel (x, y) has its centre at (x + 0.5, y + 0.5), which is why line and point vertices sit on
// halves: a line at y = 2.5 lights row 2 and leaves row 3 dark. A point of size 3 at (3.5, 3.5)
// spans 2 to 5 and so covers pixels 2 to 4 in both directions. The default triangle lights (5, 1),
// where 5.5 + 1.5 = 7 is below its edge at 8.
INSTANTIATE_TEST_SUITE_P(
    DrawState, Primitives,
    testing::Values(
        PrimitiveCase{"TrianglesByDefault", 0, CounterClockwise, {{1, 1}, {5, 1}}, {{6, 6}}},
        PrimitiveCase{"CullClockwiseKeepsCounterClockwise", state::CullCw, CounterClockwise, {{1, 1}}, {}},
        PrimitiveCase{"CullClockwiseRemovesClockwise", state::CullCw, Clockwise, {}, {{1, 1}}},
        PrimitiveCase{"CullCounterClockwise", state::CullCcw, CounterClockwise, {}, {{1, 1}}},
        PrimitiveCase{"CullNamesTheWindingWhateverTheFront", state::CullCcw | state::FrontCcw, CounterClockwise, {},
                      {{1, 1}}},
        PrimitiveCase{"TriangleStrip", state::PrimitiveTriStrip, {{0, 0}, {0, 4}, {8, 0}, {8, 4}},
                      {{1, 1}, {6, 3}}, {{1, 5}}},
        PrimitiveCase{"Lines", state::PrimitiveLines, {{0, 2.5f}, {8, 2.5f}, {5.5f, 0}, {5.5f, 8}},
                      {{1, 2}, {6, 2}, {5, 6}}, {{1, 3}, {6, 6}}},
        PrimitiveCase{"LineStrip", state::PrimitiveLineStrip, {{0, 2.5f}, {6.5f, 2.5f}, {6.5f, 8}},
                      {{1, 2}, {6, 5}}, {{1, 5}}},
        PrimitiveCase{"Points", state::PrimitivePoints, {{3.5f, 3.5f}}, {{3, 3}}, {{2, 3}, {4, 4}}},
        PrimitiveCase{"PointSize", state::PrimitivePoints | state::pointSize(3), {{3.5f, 3.5f}},
                      {{2, 2}, {4, 4}, {3, 3}}, {{1, 3}, {5, 5}}}),
    [](const testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

constexpr const char* UniformVertexShader = R"(#version 330 core
in vec3 a_position;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * vec4(a_position, 1.0); })";

// Reads the second element, so uploading only the first one would show up as a wrong colour.
constexpr const char* TintShader = R"(#version 330 core
uniform vec4 u_tint[2];
out vec4 fragColor;
void main() { fragColor = u_tint[1]; })";

// Multiplying by (0, 1, 0) picks out column 1, which would differ if the matrix arrived
// transposed.
constexpr const char* Mat3Shader = R"(#version 330 core
uniform mat3 u_basis;
out vec4 fragColor;
void main() { fragColor = vec4(u_basis * vec3(0.0, 1.0, 0.0), 1.0); })";

// Multiplying by (0, 0, 1, 0) picks out column 2, and its fourth value becomes the alpha.
constexpr const char* Mat4Shader = R"(#version 330 core
uniform mat4 u_transform;
out vec4 fragColor;
void main() { fragColor = u_transform * vec4(0.0, 0.0, 1.0, 0.0); })";

// Turns the view's size and texel width into colour channels so that a screenshot can check them.
constexpr const char* ViewRectShader = R"(#version 330 core
uniform vec4 u_viewRect;
uniform vec4 u_viewTexel;
out vec4 fragColor;
void main() { fragColor = vec4(u_viewRect.zw / 255.0, u_viewTexel.x * 16.0, 1.0); })";

using Uniforms = GpuTest;

TEST_F(Uniforms, EveryTypeReachesTheShader) {
  const UniformHandle tints = createUniform("u_tint", UniformType::Vec4, 2);
  const UniformHandle mat3 = createUniform("u_basis", UniformType::Mat3);
  const UniformHandle mat4 = createUniform("u_transform", UniformType::Mat4);
  const ProgramHandle tint = program(UniformVertexShader, TintShader);
  const ProgramHandle basis = program(UniformVertexShader, Mat3Shader);
  const ProgramHandle transform = program(UniformVertexShader, Mat4Shader);
  const ProgramHandle viewRect = program(UniformVertexShader, ViewRectShader);
  ASSERT_TRUE(tint.isValid() && basis.isValid() && transform.isValid() && viewRect.isValid());

  setViewClear(0, clear::Color, Black);
  setViewRect(0, 0, 0, 32, 16);
  pixelView(0, 32, 16);
  const float tintValues[8] = {1, 0, 0, 1, 0, 0, 1, 1};  // the second element is blue
  // The count is larger than the two elements the uniform was made with; tintValues holds exactly
  // those two.
  setUniform(tints, tintValues, 0xFFFF);
  drawRect(0, tint, 0, 0, 4, 4, 0);
  // Matrices are stored column by column: floats 3 to 5 form column 1, and index 4 is its green
  // value.
  float columns3[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};  // column 1 is green
  setUniform(mat3, columns3);
  drawRect(0, basis, 4, 0, 4, 4, 0);
  float columns4[16] = {};
  // In a 4 x 4 matrix column 2 takes floats 8 to 11, so index 8 is red and index 11 alpha.
  columns4[8] = 1.0f;  // column 2: red with alpha 1
  columns4[11] = 1.0f;
  setUniform(mat4, columns4);
  drawRect(0, transform, 8, 0, 4, 4, 0);
  // No setUniform precedes this draw, because the shader's inputs come from the view itself.
  drawRect(0, viewRect, 12, 0, 4, 4, 0);

  const Image screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(1, 1)), hex(Blue));
  EXPECT_EQ(hex(screen.at(5, 1)), hex(Green));
  EXPECT_EQ(hex(screen.at(9, 1)), hex(Red));
  // Width 32 gives 0x20, height 16 gives 0x10, and 16 / 32 = 0.5 gives 0x80 in blue.
  EXPECT_TRUE(near(screen.at(13, 1), 0x201080FF)) << hex(screen.at(13, 1));  // 32 x 16 pixels, texel 1/32
}

// Each draw keeps the value the uniform had when it was submitted, also when the views put it
// after later draws; a value set once stays for the frames after.
TEST_F(Uniforms, DrawsKeepTheValueOfTheirSubmission) {
  const ProgramHandle tint = program(UniformVertexShader, TintShader);
  const UniformHandle tints = createUniform("u_tint", UniformType::Vec4, 2);
  pixelView(0, Width, Height);
  pixelView(1, Width, Height);
  // Only view 0 clears. A clear in view 1 would run after view 0's draw and wipe its green square.
  setViewClear(0, clear::Color, Black);
  const float red[8] = {0, 0, 0, 0, 1, 0, 0, 1};
  const float green[8] = {0, 0, 0, 0, 0, 1, 0, 1};
  setUniform(tints, red, 2);
  // Submitted first but drawn after view 0, so red survives here only if the value was captured at
  // submission.
  drawRect(1, tint, 0, 0, 8, 8, 0);
  setUniform(tints, green, 2);
  drawRect(0, tint, 8, 0, 8, 8, 0);
  // Has no setUniform of its own and takes the green set for the draw before it, although that one
  // went to another view.
  drawRect(1, tint, 16, 0, 8, 8, 0);
  Image screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(2, 2)), hex(Red));
  EXPECT_EQ(hex(screen.at(10, 2)), hex(Green));
  EXPECT_EQ(hex(screen.at(18, 2)), hex(Green));

  // A new frame with no setUniform: the square that was red now has to come out in the last value
  // set, green.
  drawRect(0, tint, 0, 0, 8, 8, 0);
  screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(2, 2)), hex(Green));
}

// A uniform made after the program that reads it still reaches that program.
TEST_F(Uniforms, UniformMadeAfterTheProgram) {
  const ProgramHandle tint = program(UniformVertexShader, TintShader);
  const UniformHandle tints = createUniform("u_tint", UniformType::Vec4, 2);
  // Asking again for an existing name returns the first handle, even with a different type. The
  // upload below still passes two Vec4 values.
  EXPECT_EQ(createUniform("u_tint", UniformType::Mat4), tints) << "one uniform per name";
  pixelView(0, Width, Height);
  const float blue[8] = {0, 0, 0, 0, 0, 0, 1, 1};
  setUniform(tints, blue, 2);
  drawRect(0, tint, 0, 0, 8, 8, 0);
  EXPECT_EQ(hex(frameAndScreenShot().at(2, 2)), hex(Blue));
}

}  // namespace
}  // namespace torvo::gpu::test
