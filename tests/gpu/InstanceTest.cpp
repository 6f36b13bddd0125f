/*
 * Checks instanced drawing twice, once by pixels and once by byte counts. The first test builds a
 * shader for each record size, fills chunks of transient memory with one record per pixel, submits
 * them to view 0 and compares the screenshot with colorOf, which both the records and the check
 * call. The second draws nothing and follows how instance and vertex allocations share one
 * per-frame budget until frame() empties it.
 */
#include "support/GpuFixture.h"

#include <cstring>
#include <string>

namespace torvo::gpu::test {
namespace {

// A unit quad placed by i_data0 (x, y, width, height); the colour is the record's last vec4, so
// every record size reads all of its attributes up to the last.
std::string instanceVertexShader(uint16_t stride) {
  std::string source = "#version 330 core\nin vec3 a_position;\nuniform mat4 u_viewProj;\nout vec4 v_color;\n";
  // One vec4 input per 16 bytes: a stride of 48 declares i_data0 to i_data2 and takes the colour
  // from i_data2.
  for (int i = 0; i < stride / 16; ++i) source += "in vec4 i_data" + std::to_string(i) + ";\n";
  source += "void main() {\n  v_color = i_data" + std::to_string(stride / 16 - 1) + ";\n";
  source += "  gl_Position = u_viewProj * vec4(i_data0.xy + a_position.xy * i_data0.zw, 0.0, 1.0);\n}\n";
  return source;
}

constexpr const char* InstanceFragmentShader = R"(#version 330 core
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color; })";

// Colour as 0xRRGGBBAA, different for each pixel; at 64 x 48 the largest red and green, 252 and
// 188, still fit a byte. Blue alternates like a chessboard, so a quad one pixel off stands out.
// Pixel (3, 2) gives 0x0C08FFFF.
uint32_t colorOf(uint32_t x, uint32_t y) { return (x * 4u) << 24 | (y * 4u) << 16 | ((x + y) % 2 ? 0xFF00u : 0u) | 0xFFu; }

// The stride is in bytes, a multiple of 16 from 32 to 80: at 16 the colour would overwrite the
// placement in i_data0, and above 80 the test's record array would be too small.
struct StrideCase {
  const char* name;
  uint16_t stride;
};

class Instancing : public GpuTest, public testing::WithParamInterface<StrideCase> {};

// 64 x 48 one-pixel quads, one per pixel of the back buffer, submitted in chunks of at most
// 1000 records from one shared unit quad and index buffer.
TEST_P(Instancing, DrawsOneQuadPerRecord) {
  const uint16_t stride = GetParam().stride;
  const std::string vertexSource = instanceVertexShader(stride);
  const ProgramHandle quads = program(vertexSource.c_str(), InstanceFragmentShader);
  ASSERT_TRUE(quads.isValid());
  const VertexLayout layout = VertexLayout{}.add(Attrib::Position, 3, AttribType::Float);
  const float corners[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const uint16_t indices[6] = {2, 1, 0, 3, 2, 0};
  const VertexBufferHandle unitQuad = createVertexBuffer(copy(corners, sizeof corners), layout);
  const IndexBufferHandle quadIndices = createIndexBuffer(copy(indices, sizeof indices));
  // The clear colour has blue 0x56, which colorOf never gives, so a pixel no quad covers counts as
  // wrong.
  setViewClear(0, clear::Color, 0x123456FF);
  pixelView(0, Width, Height);

  const uint32_t total = Width * Height;
  uint32_t done = 0;
  while (done < total) {
    // The grant may be smaller than the request, so the loop advances by count. With room enough,
    // the 3072 records go as 1000, 1000, 1000 and 72.
    const uint32_t count = getAvailInstanceDataBuffer(std::min(total - done, 1000u), stride);
    ASSERT_GT(count, 0u);
    InstanceDataBuffer instances;
    allocInstanceDataBuffer(&instances, count, stride);
    ASSERT_EQ(instances.count, count);
    for (uint32_t i = 0; i < count; ++i) {
      // Pixels are numbered row by row across chunks: number 1000 is x = 40, y = 15.
      const uint32_t x = (done + i) % Width, y = (done + i) / Width;
      float record[20] = {};
      record[0] = static_cast<float>(x);
      record[1] = static_cast<float>(y);
      record[2] = record[3] = 1.0f;
      const uint32_t color = colorOf(x, y);
      // The last vec4 starts at float 4 for a stride of 32 and at float 16 for 80; vec4s between
      // it and the first stay zero.
      float* last = record + (stride / 4 - 4);
      for (int c = 0; c < 4; ++c) last[c] = static_cast<float>((color >> (24 - 8 * c)) & 0xFF) / 255.0f;
      std::memcpy(instances.data + size_t{i} * stride, record, stride);
    }
    // A submit discards what was set for it, so each chunk sets its buffers and state again.
    setVertexBuffer(unitQuad);
    setIndexBuffer(quadIndices);
    setInstanceDataBuffer(&instances);
    setState(state::WriteRgb | state::WriteA);
    submit(0, quads);
    done += count;
  }

  const Image screen = frameAndScreenShot();
  uint32_t wrong = 0;
  for (uint32_t y = 0; y < Height; ++y)
    for (uint32_t x = 0; x < Width; ++x)
      if (screen.at(x, y) != colorOf(x, y) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << ", " << y << " is " << hex(screen.at(x, y)) << ", expected "
                      << hex(colorOf(x, y));
  EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Instance, Instancing,
                         testing::Values(StrideCase{"TwoVectors", 32}, StrideCase{"ThreeVectors", 48},
                                         StrideCase{"FourVectors", 64}, StrideCase{"FiveVectors", 80}),
                         [](const testing::TestParamInfo<StrideCase>& info) { return info.param.name; });

// Transient memory is counted without a GPU: the recording back end with 1024 bytes per frame.
class TransientMemory : public RecordingTest {
protected:
  void SetUp() override { start(1024); }
};

TEST_F(TransientMemory, TellsWhatIsLeftAndGivesNoMore) {
  // 1024 / 80 is 12.8, and only whole records count.
  EXPECT_EQ(getAvailInstanceDataBuffer(100, 80), 12u);
  EXPECT_EQ(getAvailInstanceDataBuffer(5, 80), 5u);
  EXPECT_EQ(getAvailInstanceDataBuffer(5, 40), 0u) << "records are whole vec4s";
  EXPECT_EQ(getAvailInstanceDataBuffer(5, 96), 0u) << "at most five vec4s";

  InstanceDataBuffer first;
  allocInstanceDataBuffer(&first, 10, 80);
  EXPECT_EQ(first.count, 10u);
  EXPECT_EQ(first.size, 800u);
  // 800 bytes used; vertices start at the next 16-byte boundary (800), leaving 224 bytes.
  const VertexLayout layout = colorLayout();
  // 224 bytes hold 14 vertices of 16 bytes, which uses up the budget to the last byte.
  EXPECT_EQ(getAvailTransientVertexBuffer(100, layout), 14u);
  TransientVertexBuffer vertices;
  allocTransientVertexBuffer(&vertices, 100, layout);
  EXPECT_EQ(vertices.count, 14u) << "a larger request gets what is left";
  EXPECT_EQ(vertices.offset, 800u);
  EXPECT_EQ(vertices.data, first.data + 800);

  InstanceDataBuffer none;
  // Nothing is left even for one 16-byte record, and the caller sees that as count 0 and null
  // data.
  allocInstanceDataBuffer(&none, 1, 16);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.data, nullptr);

  frame();
  EXPECT_EQ(getAvailInstanceDataBuffer(100, 80), 12u) << "every frame starts empty";
}

}  // namespace
}  // namespace torvo::gpu::test
