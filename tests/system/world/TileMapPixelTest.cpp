/*
 * Renders a small TileMap with shaders of its own and checks single pixels of a screenshot. The
 * map's draw fills the vertex buffers of the chunks in view, and the test then submits each batch
 * itself with one index buffer and one atlas texture. The tile types have to be defined before the
 * map is drawn, because their frames supply the texture coordinates.
 */
#include "core/world/TileMap.h"
#include "support/GpuFixture.h"
#include "system/world/TileVertexLayout.h"

namespace torvo::gpu::test {
namespace {

// Samples the atlas at the vertex's pixel coordinates, as the tile material does.
constexpr const char* AtlasVertexShader = R"(#version 330 core
in vec3 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec2 v_texcoord;
out vec4 v_color;
void main() {
  v_texcoord = a_texcoord0;
  v_color = a_color0;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
})";

// texelFetch takes whole texel positions and does no filtering, so the coordinates stay in atlas
// pixels. An interpolated 8.5 is cut to texel 8.
constexpr const char* AtlasFragmentShader = R"(#version 330 core
in vec2 v_texcoord;
in vec4 v_color;
uniform sampler2D s_texture;
out vec4 fragColor;
void main() { fragColor = texelFetch(s_texture, ivec2(v_texcoord), 0) * v_color; })";

constexpr uint32_t Red = 0xFF0000FF, Green = 0x00FF00FF, Black = 0x000000FF;

class TileMapPixels : public GpuTest {
protected:
  void SetUp() override {
    GpuTest::SetUp();
    TileData::reset();
    // Two types whose single 16 x 16 frames lie side by side in one 32 x 16 atlas.
    for (uint32_t i = 0; i < 2; ++i) {
      // After the reset the two calls yield indices 1 and 2, the tile ids passed to setFast in the
      // test.
      TileData& type = TileData::table()[TileData::acquireIndex(500 + i)];
      type.autotiling = AutotilingType::NEVER;
      type.cutFrames({static_cast<int32_t>(16 * i), 0, 16, 16}, {}, {16, 16});
    }
  }
  void TearDown() override {
    TileData::reset();
    GpuTest::TearDown();
  }
};

TEST_F(TileMapPixels, SmallMapDrawsEachTileFromItsFrame) {
  std::vector<uint8_t> texels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const uint32_t rgba = x < 16 ? Red : Green;
      // The highest byte goes first, which gives the R, G, B, A order in memory that the texture
      // format expects.
      for (int shift = 24; shift >= 0; shift -= 8) texels.push_back(static_cast<uint8_t>(rgba >> shift));
    }
  }
  const TextureHandle atlas = createTexture2D(32, 16, TextureFormat::RGBA8, sampler::Point, copy(texels.data(), 32 * 16 * 4));
  const ProgramHandle tiles = program(AtlasVertexShader, AtlasFragmentShader);
  const UniformHandle sampler = createUniform("s_texture", UniformType::Sampler);
  std::vector<uint16_t> indices;
  for (uint16_t q = 0; q < 16; ++q) {
    // Two triangles per quad share the corners 0 and 2; quad 1, for example, gets 4, 5, 6, 4, 6,
    // 7. The buffer covers 16 quads, plenty for the three tiles below, but a larger map would need
    // more.
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(4 * q + i));
  }
  const IndexBufferHandle quads = createIndexBuffer(copy(indices.data(), static_cast<uint32_t>(indices.size() * 2)));

  TileMap map({32, 32}, 10, 20, 30);
  map.initialize();
  map.setFast({0, 0}, 1, 0, 0);
  map.setFast({2, 1}, 2, 0, 0);
  map.setFast({3, 2}, 1, 0, 0);
  map.draw({0, 0, 64, 48});
  // The whole 32 x 32 map is a single chunk, so the batches of segment 0 are all there is to
  // submit.
  ASSERT_EQ(map.visibleChunks, std::vector<int32_t>{0});

  setViewClear(0, clear::Color, Black);
  pixelView(0, Width, Height);
  for (const TileChunkBatch& batch : map.segments.at(0).batches) {
    setVertexBuffer(VertexBufferHandle{batch.vertexBuffer});
    setIndexBuffer(quads, 0, batch.quads * 6);
    setTexture(0, sampler, atlas);
    setState(state::WriteRgb | state::WriteA);
    submit(0, tiles);
  }
  const Image image = frameAndScreenShot();
  // Tiles are 16 pixels wide. The first three samples are the middle and two opposite corners of
  // tile (0, 0), and x = 16 is the first pixel beyond it. Pixel (40, 24) is the middle of tile (2,
  // 1), and (24, 30) lies in the empty cell (1, 1).
  EXPECT_EQ(hex(image.at(8, 8)), hex(Red));
  EXPECT_EQ(hex(image.at(0, 0)), hex(Red));
  EXPECT_EQ(hex(image.at(15, 15)), hex(Red));
  EXPECT_EQ(hex(image.at(16, 8)), hex(Black));
  EXPECT_EQ(hex(image.at(40, 24)), hex(Green));
  EXPECT_EQ(hex(image.at(56, 40)), hex(Red));
  EXPECT_EQ(hex(image.at(24, 30)), hex(Black));

  // The map's buffers must be released while the GPU is still running, before the fixture's
  // TearDown.
  map.clearSegments();
  destroy(quads);
  destroy(sampler);
  destroy(tiles);
  destroy(atlas);
}

}  // namespace
}  // namespace torvo::gpu::test
