/*
 * Drives the gpu calls on a back end that keeps the last frame as data, and checks what was kept.
 * Tests create resources, set views and draw bindings, call frame() to hand them over and then
 * read recording::lastFrame() or getStats(). Texture contents need no frame: readTexture gives
 * them directly. The shader sources are just the words "vs" and "fs", which this back end accepts
 * as a valid program.
 */
#include "support/GpuFixture.h"

#include "gpu/Recording.h"

#include <cstring>
#include <vector>

namespace torvo::gpu::test {
namespace {

class Recording : public RecordingTest {
protected:
  // The length leaves out the terminating zero, so "vs" becomes two bytes.
  static const Memory* text(const char* source) { return copy(source, static_cast<uint32_t>(std::strlen(source))); }
};

TEST_F(Recording, KeepsTheViewsAndDrawsOfTheLastFrame) {
  const uint8_t texels[16] = {};
  const TextureHandle texture = createTexture2D(2, 2, TextureFormat::RGBA8, sampler::Point, copy(texels, 16));
  const TextureHandle target = createTexture2D(BackbufferRatio::Equal, TextureFormat::RGBA8, texture::RenderTarget);
  const FrameBufferHandle frameBuffer = createFrameBuffer(1, &target, true);
  const ProgramHandle program = createProgram(createShader(text("vs")), createShader(text("fs")), true);
  ASSERT_TRUE(program.isValid());
  const UniformHandle zoom = createUniform("zoom", UniformType::Vec4);
  const UniformHandle sampler = createUniform("texture", UniformType::Sampler);
  const float position[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const uint16_t indices[6] = {2, 1, 0, 3, 2, 0};
  const VertexBufferHandle quad =
      createVertexBuffer(copy(position, sizeof position), VertexLayout{}.add(Attrib::Position, 3, AttribType::Float));
  const IndexBufferHandle quadIndices = createIndexBuffer(copy(indices, sizeof indices));

  float projection[16];
  orthographic(projection, 0, 320, 200, 0, -1, 1, 0, true);
  // Views are used in the order 3, 7, 1, so the record's order by id differs from the order of the
  // calls.
  setViewClear(3, clear::Color | clear::Depth, 0x2C2A3CFF, 1.0f, 0);
  setViewRect(3, 0, 0, 320, 200);
  setViewTransform(3, nullptr, projection);
  setViewFrameBuffer(3, frameBuffer);
  setViewMode(3, ViewMode::DepthAscending);
  // View 7 gets no draw; touching it is what puts it in the frame as the third view.
  touch(7);

  const float zoomValue[4] = {2, 0, 0, 0};
  setUniform(zoom, zoomValue);
  InstanceDataBuffer instances;
  allocInstanceDataBuffer(&instances, 2, 80);
  // Each byte holds its own offset. The 160 bytes stay below 256, so no value repeats and a
  // shifted or shortened copy would show.
  for (uint32_t i = 0; i < instances.size; ++i) instances.data[i] = static_cast<uint8_t>(i);
  setVertexBuffer(quad);
  setIndexBuffer(quadIndices);
  setInstanceDataBuffer(&instances);
  setTexture(0, sampler, texture, sampler::Point);
  setState(state::Default | state::BlendAlpha);
  submit(3, program);

  // Submitted later, executed first: its view comes first.
  TransientVertexBuffer vertices;
  const VertexLayout layout = VertexLayout{}.add(Attrib::Position, 3, AttribType::Float);
  allocTransientVertexBuffer(&vertices, 3, layout);
  // Three vertices of 12 bytes each, expected in the record as 36 bytes of 0x11.
  std::memset(vertices.data, 0x11, vertices.size);
  setVertexBuffer(&vertices);
  // No state, texture or instance data is set for this draw, so anything left over from the submit
  // to view 3 would show in its record.
  submit(1, program, 0);
  // Destroyed after its draw was submitted but before frame(): the draw must still name the
  // texture, and the same frame must list its destruction.
  destroy(texture);
  EXPECT_EQ(frame(), 1u);

  const recording::Frame& recorded = recording::lastFrame();
  EXPECT_EQ(recorded.number, 1u);
  ASSERT_EQ(recorded.views.size(), 3u);
  EXPECT_EQ(recorded.views[0].id, 1);
  EXPECT_EQ(recorded.views[2].id, 7);
  const recording::View& view = recorded.views[1];
  EXPECT_EQ(view.id, 3);
  EXPECT_EQ(view.clearFlags, clear::Color | clear::Depth);
  EXPECT_EQ(view.clearColor, 0x2C2A3CFFu);
  EXPECT_EQ(view.rect[2], 320);
  EXPECT_EQ(view.frameBuffer, frameBuffer);
  EXPECT_EQ(view.mode, ViewMode::DepthAscending);
  // The width of 320 maps to a clip range 2 wide, so the scale is 2 / 320 = 0.00625. The null view
  // matrix is recorded as the identity, hence the 1 in view[0].
  EXPECT_FLOAT_EQ(view.projection[0], 2.0f / 320.0f);
  EXPECT_FLOAT_EQ(view.view[0], 1.0f);

  ASSERT_EQ(recorded.draws.size(), 2u);
  const recording::Draw& first = recorded.draws[0];
  EXPECT_EQ(first.view, 1);
  EXPECT_TRUE(first.transientVertices);
  EXPECT_EQ(first.vertices, std::vector<uint8_t>(36, 0x11));
  EXPECT_EQ(first.state, state::Default) << "the state was discarded by the submit before";
  EXPECT_TRUE(first.textures.empty());

  const recording::Draw& sprites = recorded.draws[1];
  EXPECT_EQ(sprites.view, 3);
  EXPECT_EQ(sprites.program, program);
  EXPECT_EQ(sprites.state, state::Default | state::BlendAlpha);
  EXPECT_EQ(sprites.vertexBuffer, quad);
  // The submit named no counts, so they come from the whole buffers: 12 floats at 3 per vertex
  // make 4 vertices, and there are 6 indices.
  EXPECT_EQ(sprites.vertexCount, 4u);
  EXPECT_EQ(sprites.indexBuffer, quadIndices);
  EXPECT_EQ(sprites.indexCount, 6u);
  EXPECT_EQ(sprites.instanceCount, 2u);
  EXPECT_EQ(sprites.instanceStride, 80);
  // Two records of 80 bytes; the size is asserted first because the next line reads the last byte.
  ASSERT_EQ(sprites.instances.size(), 160u);
  EXPECT_EQ(sprites.instances[159], 159);
  ASSERT_EQ(sprites.textures.size(), 1u);
  EXPECT_EQ(sprites.textures[0].texture, texture);
  EXPECT_EQ(sprites.textures[0].sampler, sampler);
  EXPECT_EQ(sprites.textures[0].flags, sampler::Point);
  // The uniform is looked up by name and may be missing, so the pointer is asserted before its
  // value is read.
  const recording::UniformValue* zoomSeen = sprites.findUniform("zoom");
  ASSERT_NE(zoomSeen, nullptr);
  EXPECT_EQ(zoomSeen->value, (std::vector<float>{2, 0, 0, 0}));

  ASSERT_EQ(recorded.destroyed.size(), 1u);
  EXPECT_EQ(recorded.destroyed[0].kind, recording::Kind::Texture);
  EXPECT_EQ(recorded.destroyed[0].index, texture.idx);
}

TEST_F(Recording, ReadsBackTheTexelsItWasGiven) {
  std::vector<uint8_t> texels(4 * 4 * 4, 0);
  const TextureHandle texture = createTexture2D(4, 4, TextureFormat::RGBA8, 0, copy(texels.data(), 64));
  const uint8_t patch[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  updateTexture2D(texture, 2, 3, 2, 1, copy(patch, 8));
  std::vector<uint8_t> read(64);
  ASSERT_TRUE(readTexture(texture, read.data(), 64));
  // Texel (2, 3) starts at byte (3 * 4 + 2) * 4 = 56. The patch is two texels wide and fills bytes
  // 56 to 63, the end of the last row, while texel (1, 3) to its left must stay zero.
  EXPECT_EQ(read[(3 * 4 + 2) * 4], 1);
  EXPECT_EQ(read[(3 * 4 + 3) * 4 + 3], 8);
  EXPECT_EQ(read[(3 * 4 + 1) * 4], 0);
}

// Benchmarks prove their frames did the work with these counts: only what reaches the back end
// counts (a submit without a usable program, or an update refused, does not).
TEST_F(Recording, CountsTheFramesDrawsInstancesAndUploadsItWasHanded) {
  EXPECT_EQ(getStats().frames, 0u);
  const ProgramHandle program = createProgram(createShader(text("vs")), createShader(text("fs")), true);
  const VertexLayout layout = VertexLayout{}.add(Attrib::Position, 3, AttribType::Float);
  const std::vector<uint8_t> texels(4 * 4 * 4, 0);
  const TextureHandle texture = createTexture2D(4, 4, TextureFormat::RGBA8, 0, copy(texels.data(), 64));
  // One frame with two draws that count, one of them instanced, and one update that counts. The
  // refused calls stand beside them so that each total would be too high if they were counted.
  auto drawFrame = [&](uint32_t instanced) {
    InstanceDataBuffer instances;
    allocInstanceDataBuffer(&instances, instanced, 16);
    TransientVertexBuffer vertices;
    allocTransientVertexBuffer(&vertices, 3, layout);
    setVertexBuffer(&vertices);
    setInstanceDataBuffer(&instances);
    submit(0, program);
    // The vertices are set again because the submit before dropped them. The instance data is not,
    // so this draw must add nothing to the instance count.
    setVertexBuffer(&vertices);
    submit(0, program);                  // not instanced
    submit(0, ProgramHandle{});          // no program: dropped
    // Four by two texels of 4 bytes: 32 bytes.
    updateTexture2D(texture, 0, 1, 4, 2, copy(texels.data(), 32));
    // From x = 3 a width of 2 ends at 5, past the texture's 4.
    updateTexture2D(texture, 3, 3, 2, 2, copy(texels.data(), 16));  // outside: refused
    frame();
  };
  drawFrame(5);
  Stats stats = getStats();
  EXPECT_EQ(stats.frames, 1u);
  EXPECT_EQ(stats.draws, 2u);
  EXPECT_EQ(stats.instances, 5u);
  // The 64 bytes given when the texture was created are not part of this count, only the accepted
  // update.
  EXPECT_EQ(stats.uploadedBytes, 32u);
  // The counts run on over frames rather than starting again: 2 + 2 draws, 5 + 7 instances and 32
  // + 32 bytes.
  drawFrame(7);
  stats = getStats();
  EXPECT_EQ(stats.frames, 2u);
  EXPECT_EQ(stats.draws, 4u);
  EXPECT_EQ(stats.instances, 12u);
  EXPECT_EQ(stats.uploadedBytes, 64u);
}

TEST_F(Recording, ReportsTheSameCapabilitiesAsOpenGl) {
  EXPECT_EQ(getRendererType(), RendererType::OpenGL);
  EXPECT_STREQ(getRendererName(getRendererType()), "gl");
  EXPECT_TRUE(getCaps().homogeneousDepth);
  EXPECT_TRUE(getCaps().originBottomLeft);
  EXPECT_TRUE(isTextureValid(TextureFormat::D32F, texture::RenderTarget));
  bool called = false;
  // There is no picture to hand out, yet the callback must still run, with zero sizes and null
  // pixels, so that a caller waiting for it is not left hanging. It runs by the end of frame(),
  // and `called` is captured by reference and has to live until then.
  requestScreenShot([&called](uint32_t width, uint32_t height, const uint8_t* pixels) {
    called = width == 0 && height == 0 && pixels == nullptr;
  });
  frame();
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace torvo::gpu::test
