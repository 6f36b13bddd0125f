/*
 * Tests how long GPU resources live and who keeps them alive. Destroying takes effect when the
 * frame ends, and shaders and uniforms stay until their last holder lets go. The tests destroy
 * things that draws or programs still use and judge by pixels, handles and texture sizes, so it
 * matters where frame() or frameAndScreenShot(), which also ends the frame, stands among the
 * calls. Others check that a broken shader leaves one log line and no draw, and that memory is
 * released once even by a refused call.
 */
#include "support/GpuFixture.h"

#include "support/CaptureLog.h"

#include <cstring>
#include <string>

namespace torvo::gpu::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF, Black = 0x000000FF;

constexpr const char* TexturedVertexShader = R"(#version 330 core
in vec3 a_position;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * vec4(a_position, 1.0); })";

// Samples one fixed point, so the rectangle needs no texture coordinates; a 1 x 1 texture gives
// its single texel everywhere.
constexpr const char* TexturedFragmentShader = R"(#version 330 core
uniform sampler2D s_texture;
out vec4 fragColor;
void main() { fragColor = texture(s_texture, vec2(0.5)); })";

const Memory* source(const char* text) { return copy(text, static_cast<uint32_t>(std::strlen(text))); }

using Resources = GpuTest;

TEST_F(Resources, DestroyedTextureServesTheDrawsOfItsFrame) {
  const uint8_t red[4] = {0xFF, 0, 0, 0xFF};
  const TextureHandle texture = createTexture2D(1, 1, TextureFormat::RGBA8, 0, copy(red, 4));
  const ProgramHandle textured = program(TexturedVertexShader, TexturedFragmentShader);
  const UniformHandle sampler = createUniform("s_texture", UniformType::Sampler);
  setViewClear(0, clear::Color, Black);
  pixelView(0, Width, Height);
  setTexture(0, sampler, texture);
  // The rectangle is submitted before its texture and program are destroyed, and turns red only if
  // both last until the frame is drawn.
  drawRect(0, textured, 0, 0, 8, 8, 0);
  destroy(texture);
  destroy(texture);  // asking twice changes nothing
  destroy(textured);

  // The slot is not handed out again before the frame ends.
  const TextureHandle other = createTexture2D(1, 1, TextureFormat::RGBA8);
  // A reused slot here would let the pending draw pick up the new, empty texture.
  EXPECT_NE(other, texture);
  EXPECT_EQ(getTextureInfo(texture).width, 1) << "still there until the frame ends";

  EXPECT_EQ(hex(frameAndScreenShot().at(2, 2)), hex(Red));
  EXPECT_EQ(getTextureInfo(texture).width, 0) << "gone after the frame";
  // The handle is stale by now; destroying it again must leave the living texture alone.
  destroy(texture);
  EXPECT_EQ(getTextureInfo(other).width, 1);
}

// The shader reload path: a program owning its shaders, one of which is also destroyed
// directly, then the program, then each of them once more.
TEST_F(Resources, ShadersOfAProgramSurviveUntilTheLastUser) {
  const ShaderHandle vertex = createShader(source(ColorVertexShader), "color.vs");
  const ShaderHandle fragment = createShader(source(ColorFragmentShader), "color.fs");
  // The flag makes `first` the owner of both shaders, so destroying it gives them up as well.
  // `second` only uses them and must keep working after that.
  const ProgramHandle first = createProgram(vertex, fragment, true);
  const ProgramHandle second = createProgram(vertex, fragment, false);
  ASSERT_TRUE(first.isValid() && second.isValid());
  destroy(vertex);
  frame();

  // Both programs still draw; the destroyed shader's slot is still held by them.
  setViewClear(0, clear::Color, Black);
  pixelView(0, Width, Height);
  drawRect(0, first, 0, 0, 8, 8, Red);
  drawRect(0, second, 8, 0, 8, 8, Red);
  // Created while the programs still hold the destroyed vertex shader, so it must get a slot of
  // its own.
  const ShaderHandle replacement = createShader(source(ColorVertexShader), "color2.vs");
  EXPECT_NE(replacement, vertex);
  Image screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(2, 2)), hex(Red));
  EXPECT_EQ(hex(screen.at(10, 2)), hex(Red));

  destroy(first);
  // Repeating the call must not drop the shaders a second time, or `second` would lose them.
  destroy(first);
  frame();
  destroy(first);
  destroy(vertex);
  destroy(fragment);  // given up with `first`, kept for `second`
  frame();

  // View 0 still has the clear and the projection set earlier, so they are not set again.
  drawRect(0, second, 0, 0, 8, 8, Red);
  const ProgramHandle third = createProgram(replacement, fragment, false);
  EXPECT_FALSE(third.isValid()) << "a shader given up cannot make new programs";
  screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(2, 2)), hex(Red));

  // `second` was the last user of the old shaders. The new program takes `replacement` and a fresh
  // fragment shader, and proves that drawing still works once the old ones are gone.
  destroy(second);
  frame();
  const ProgramHandle fourth = createProgram(replacement, createShader(source(ColorFragmentShader)), true);
  ASSERT_TRUE(fourth.isValid());
  drawRect(0, fourth, 0, 0, 8, 8, Red);
  EXPECT_EQ(hex(frameAndScreenShot().at(2, 2)), hex(Red));
}

struct BrokenCase {
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* message;  // start of the logged failure
};

class BrokenShader : public GpuTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenShader, IsReportedAndDrawsNothing) {
  const BrokenCase& broken = GetParam();
  // The log is captured before the shaders are made, because that is when the failure is reported.
  torvo::test::CaptureLog log(log::Fail);
  const ProgramHandle failed = createProgram(createShader(source(broken.vertex), "broken.vs"),
                                             createShader(source(broken.fragment), "broken.fs"), true);
  EXPECT_FALSE(failed.isValid());
  // Exactly one line: a shader that fails to compile must not bring a link failure after it.
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind from position 0 matches only at the start, which leaves room for the driver's own text
  // after the colon.
  EXPECT_EQ(log.lines[0].text.rfind(broken.message, 0), 0u) << log.lines[0].text;

  // A draw with the invalid program is dropped; its view is still cleared.
  setViewClear(0, clear::Color, Red);
  pixelView(0, Width, Height);
  // Black on a red clear: a pixel that stays red shows that the draw was dropped.
  drawRect(0, failed, 0, 0, 8, 8, Black);
  EXPECT_EQ(hex(frameAndScreenShot().at(2, 2)), hex(Red));
}

// Each stage fails once by itself. In the third case both stages compile, but the fragment shader
// has no main, which only linking finds.
INSTANTIATE_TEST_SUITE_P(
    Resources, BrokenShader,
    testing::Values(BrokenCase{"FragmentDoesNotCompile", ColorVertexShader, "#version 330 core\nvoid main() { oops }",
                               "Shader broken.fs failed to compile as a fragment shader: "},
                    BrokenCase{"VertexDoesNotCompile", "not glsl at all", ColorFragmentShader,
                               "Shader broken.vs failed to compile as a vertex shader: "},
                    BrokenCase{"StagesDoNotLink", ColorVertexShader,
                               "#version 330 core\nout vec4 c;\nvoid notMain() { c = vec4(1.0); }",
                               "Shaders broken.vs and broken.fs failed to link: "}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(Resources, MemoryIsReleasedOnceWhateverTheCallMakesOfIt) {
  struct Counter {
    int releases = 0;
  } counter;
  // A lambda without captures can serve as a plain function pointer, so the counter travels
  // through the user pointer.
  const auto release = [](void*, void* user) { ++static_cast<Counter*>(user)->releases; };
  uint8_t texels[16] = {};
  std::memset(texels, 0x7F, sizeof texels);

  // The count is checked straight after each call: the memory is released by the time the call
  // returns, with no frame between.
  const TextureHandle texture = createTexture2D(2, 2, TextureFormat::RGBA8, 0, makeRef(texels, 16, release, &counter));
  EXPECT_EQ(counter.releases, 1);
  createTexture2D(0, 0, TextureFormat::RGBA8, 0, makeRef(texels, 16, release, &counter));  // refused
  EXPECT_EQ(counter.releases, 2);
  updateTexture2D(TextureHandle{}, 0, 0, 1, 1, makeRef(texels, 16, release, &counter));  // refused
  EXPECT_EQ(counter.releases, 3);

  // A copy is independent of its source.
  const Memory* copied = copy(texels, 16);
  std::memset(texels, 0, sizeof texels);
  // The source was zeroed after copy(), so an upload that still looked at `texels` would turn the
  // texture to zeros.
  updateTexture2D(texture, 0, 0, 2, 2, copied);
  uint8_t read[16];
  ASSERT_TRUE(readTexture(texture, read, 16));
  EXPECT_EQ(read[0], 0x7F);
  EXPECT_EQ(read[15], 0x7F);
}

TEST_F(Resources, UniformsAreSharedByNameAndCounted) {
  const UniformHandle a = createUniform("u_shared", UniformType::Vec4);
  const UniformHandle b = createUniform("u_shared", UniformType::Vec4);
  EXPECT_EQ(a, b);
  // Gives up one of two holds on the name. The next new uniform then lands one slot further,
  // because the first slot is still taken.
  destroy(a);
  frame();
  EXPECT_EQ(createUniform("u_other", UniformType::Vec4).idx, a.idx + 1) << "u_shared still holds its slot";
  destroy(b);
  frame();
  // With both holds gone the name is free, and may come back with another type.
  const UniformHandle again = createUniform("u_shared", UniformType::Mat4);
  EXPECT_TRUE(again.isValid());
}

}  // namespace
}  // namespace torvo::gpu::test
