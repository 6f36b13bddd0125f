/*
 * Checks texture contents on two paths: through a shader, by drawing a small quad and reading
 * screen pixels, and directly, through readTexture. Colours are written as 0xRRGGBBAA words;
 * texels() turns them into upload bytes and texelAt() turns bytes back, so both sides of a
 * comparison use one notation. TextureDraw prepares program, sampler and view once per test, and
 * its drawQuad only submits, so a frame must follow before pixels can be read.
 */
#include "support/GpuFixture.h"

#include "support/CaptureLog.h"

#include <cstring>

namespace torvo::gpu::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF, Green = 0x00FF00FF, Blue = 0x0000FFFF, White = 0xFFFFFFFF, Black = 0x000000FF;

constexpr const char* TexturedVertexShader = R"(#version 330 core
in vec3 a_position;
in vec2 a_texcoord0;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
void main() {
  v_texcoord = a_texcoord0;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
})";

constexpr const char* TexturedFragmentShader = R"(#version 330 core
in vec2 v_texcoord;
uniform sampler2D s_texture;
out vec4 fragColor;
void main() { fragColor = texture(s_texture, v_texcoord); })";

// Copied as raw bytes into the vertex buffer, so the order of the floats has to match the layout
// in drawQuad: 12 bytes of position, then 8 of texture coordinates.
struct TexturedVertex {
  float x, y, z, u, v;
};

// Takes the highest byte first, so memory holds R, G, B, A on any machine: Red becomes FF 00 00
// FF.
std::vector<uint8_t> texels(std::initializer_list<uint32_t> colors) {
  std::vector<uint8_t> bytes;
  for (uint32_t rgba : colors)
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(rgba >> shift));
  return bytes;
}

// The inverse of texels() for tightly packed rows. In a texture 4 wide, texel (1, 2) starts at
// byte (2 * 4 + 1) * 4 = 36.
uint32_t texelAt(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y) {
  const uint8_t* p = &bytes[(size_t{y} * width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

class TextureDraw : public GpuTest {
protected:
  void SetUp() override {
    // The base set-up has to run first, since the calls below need a running device.
    GpuTest::SetUp();
    textured = program(TexturedVertexShader, TexturedFragmentShader);
    sampler = createUniform("s_texture", UniformType::Sampler);
    ASSERT_TRUE(textured.isValid());
    setViewClear(0, clear::Color, Black);
    pixelView(0, Width, Height);
  }

  // An 8 x 8 pixel quad at the top-left showing texture coordinates 0 .. `extent`.
  void drawQuad(TextureHandle texture, uint32_t flags, float extent = 1.0f) {
    const VertexLayout layout =
        VertexLayout{}.add(Attrib::Position, 3, AttribType::Float).add(Attrib::TexCoord0, 2, AttribType::Float);
    TransientVertexBuffer buffer;
    // The transient vertices are taken anew for each draw because they last only for the current
    // frame; the index buffer is made at the first draw and kept for the rest of the test.
    allocTransientVertexBuffer(&buffer, 4, layout);
    const TexturedVertex quad[4] = {{0, 0, 0, 0, 0}, {8, 0, 0, extent, 0}, {8, 8, 0, extent, extent}, {0, 8, 0, 0, extent}};
    std::memcpy(buffer.data, quad, sizeof quad);
    if (!quadIndices.isValid()) {
      const uint16_t indices[6] = {2, 1, 0, 3, 2, 0};
      quadIndices = createIndexBuffer(copy(indices, sizeof indices));
    }
    setVertexBuffer(&buffer);
    setIndexBuffer(quadIndices);
    setTexture(0, sampler, texture, flags);
    setState(state::WriteRgb | state::WriteA);
    submit(0, textured);
  }

  ProgramHandle textured;
  UniformHandle sampler;
  IndexBufferHandle quadIndices;
};

// A 2 x 2 texture (red, green / blue, white) drawn on 8 x 8 pixels; `row` is what the top pixel
// row shows, one colour per pixel column.
struct SamplingCase {
  const char* name;
  uint64_t textureFlags;
  uint32_t drawFlags;
  float extent;
  uint32_t row[8];
};

class Sampling : public TextureDraw, public testing::WithParamInterface<SamplingCase> {};

TEST_P(Sampling, ShowsTheTexels) {
  const SamplingCase& sampling = GetParam();
  const std::vector<uint8_t> bytes = texels({Red, Green, Blue, White});
  // The first row given is the top one on screen: red and green above, blue and white below.
  const TextureHandle texture =
      createTexture2D(2, 2, TextureFormat::RGBA8, sampling.textureFlags, copy(bytes.data(), 16));
  drawQuad(texture, sampling.drawFlags, sampling.extent);
  const Image screen = frameAndScreenShot();
  // The tolerance of 2 per comparison leaves room for rounding in the filter.
  for (uint32_t x = 0; x < 8; ++x)
    EXPECT_TRUE(near(screen.at(x, 0), sampling.row[x], 2))
        << "column " << x << ": " << hex(screen.at(x, 0)) << ", expected " << hex(sampling.row[x]);
  // The bottom corners are known only when the quad shows the texture once. With MirrorReflects,
  // for example, u at column 7 is 1.875, which mirrors to 0.125, so that corner is blue and not
  // white.
  if (sampling.extent == 1.0f && sampling.row[0] == Red) {
    EXPECT_EQ(hex(screen.at(0, 7)), hex(Blue));
    EXPECT_EQ(hex(screen.at(7, 7)), hex(White));
  }
}

// Column x samples u = (x + 0.5) / 8 * extent. With extent 2, column 4 gives 1.125: repeating
// makes it 0.125, red; clamping holds the edge, green; mirroring makes it 0.875, green. In
// LinearBlends the draw's flags lack Point and so replace the texture's point filter; column 2
// lies an eighth of the way from red to green, hence 0xDF2000FF.
INSTANTIATE_TEST_SUITE_P(
    Texture, Sampling,
    testing::Values(
        SamplingCase{"PointFromTheTexture", sampler::Point, sampler::FromTexture, 1.0f,
                     {Red, Red, Red, Red, Green, Green, Green, Green}},
        SamplingCase{"PointGivenAtTheDraw", 0, sampler::Point, 1.0f, {Red, Red, Red, Red, Green, Green, Green, Green}},
        SamplingCase{"RepeatWraps", 0, sampler::Point, 2.0f, {Red, Red, Green, Green, Red, Red, Green, Green}},
        SamplingCase{"ClampHoldsTheEdge", 0, sampler::Point | sampler::UClamp | sampler::VClamp, 2.0f,
                     {Red, Red, Green, Green, Green, Green, Green, Green}},
        SamplingCase{"MirrorReflects", 0, sampler::Point | sampler::UMirror, 2.0f,
                     {Red, Red, Green, Green, Green, Green, Red, Red}},
        // Linear filtering with clamping: the texel centres (pixel columns 1.5 and 5.5) stay pure,
        // the pixels between them mix red and green.
        SamplingCase{"LinearBlends", sampler::Point, sampler::UClamp | sampler::VClamp, 1.0f,
                     {Red, Red, 0xDF2000FF, 0x9F6000FF, 0x609F00FF, 0x20DF00FF, Green, Green}}),
    [](const testing::TestParamInfo<SamplingCase>& info) { return info.param.name; });

TEST_F(TextureDraw, UpdatesShowInTheNextFrame) {
  // Made without data, so each colour seen must come from the update before the draw. One texture
  // serves all three frames, and an update that came late would show the colour of the round
  // before.
  const TextureHandle texture = createTexture2D(2, 2, TextureFormat::RGBA8, sampler::Point);
  for (uint32_t color : {Red, Blue, Green}) {
    const std::vector<uint8_t> bytes = texels({color, color, color, color});
    updateTexture2D(texture, 0, 0, 2, 2, copy(bytes.data(), 16));
    drawQuad(texture, sampler::FromTexture);
    EXPECT_EQ(hex(frameAndScreenShot().at(4, 4)), hex(color));
  }
}

using Texture = GpuTest;

TEST_F(Texture, PartialUpdateReadsRowsAtThePitch) {
  const std::vector<uint8_t> black = texels({Black, Black, Black, Black, Black, Black, Black, Black, Black, Black,
                                             Black, Black, Black, Black, Black, Black});
  const TextureHandle texture = createTexture2D(4, 4, TextureFormat::RGBA8, 0, copy(black.data(), 64));
  // Two rows of two texels, taken from a source three texels wide.
  const std::vector<uint8_t> source = texels({Red, Green, White, Blue, Red, White});
  // The pitch of 12 bytes is three texels, so the white one ending each source row is skipped.
  // Read as tightly packed, the second row would start with that white instead of blue.
  updateTexture2D(texture, 1, 2, 2, 2, copy(source.data(), static_cast<uint32_t>(source.size())), 12);

  std::vector<uint8_t> read(64);
  ASSERT_TRUE(readTexture(texture, read.data(), 64));
  EXPECT_EQ(hex(texelAt(read, 4, 1, 2)), hex(Red));
  EXPECT_EQ(hex(texelAt(read, 4, 2, 2)), hex(Green));
  EXPECT_EQ(hex(texelAt(read, 4, 1, 3)), hex(Blue));
  EXPECT_EQ(hex(texelAt(read, 4, 2, 3)), hex(Red));
  // The neighbours to the right and above show that nothing spilled over the 2 x 2 area.
  EXPECT_EQ(hex(texelAt(read, 4, 3, 2)), hex(Black));
  EXPECT_EQ(hex(texelAt(read, 4, 1, 1)), hex(Black));
  // A 4 x 4 texture needs 64 bytes; a shorter buffer is refused.
  EXPECT_FALSE(readTexture(texture, read.data(), 60));
}

TEST_F(Texture, RefusesBadDataWithAMessage) {
  const std::vector<uint8_t> small = texels({Red, Red});
  const std::vector<uint8_t> white = texels({White, White, White, White});
  const TextureHandle texture = createTexture2D(2, 2, TextureFormat::RGBA8, 0, copy(white.data(), 16));
  // Starts after the good texture is made, so the log holds only the messages of the calls below,
  // in their order.
  torvo::test::CaptureLog log(log::Warn);
  EXPECT_FALSE(createTexture2D(0, 4, TextureFormat::RGBA8).isValid());
  // Too little data does not stop the creation: the texture is valid, only without contents.
  EXPECT_TRUE(createTexture2D(2, 2, TextureFormat::RGBA8, 0, copy(small.data(), 8)).isValid());
  updateTexture2D(texture, 1, 1, 2, 2, copy(small.data(), 8));
  updateTexture2D(texture, 0, 0, 2, 2, copy(small.data(), 8));
  // One row of two texels takes 8 bytes, so a pitch of 4 would make rows overlap.
  updateTexture2D(texture, 0, 0, 2, 1, copy(small.data(), 8), 4);
  updateTexture2D(TextureHandle{999}, 0, 0, 1, 1, copy(small.data(), 8));

  std::vector<uint8_t> read(16);
  ASSERT_TRUE(readTexture(texture, read.data(), 16));
  // A refused update must change nothing, not even the part that would have fitted: the update at
  // (1, 1) leaves that last texel white.
  EXPECT_EQ(read, white);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Texture of size 0 x 4 not created",
                             "Texture data holds 8 bytes, 16 needed; the texture is made without it",
                             "Texture update 1, 1, 2 x 2 lies outside the texture of 2 x 2",
                             "Texture update data holds 8 bytes, 16 needed",
                             "Texture update pitch 4 does not fit rows of 8 bytes",
                             "Update of an invalid texture (999)",
                         }));
}

}  // namespace
}  // namespace torvo::gpu::test
