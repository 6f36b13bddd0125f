/*
 * Covers how materials get their programs, keep their uniform settings and bind their samplers. A
 * material has its program once both shaders are set, and materials with the same pair share it.
 * Settings are stored per material, while the GPU uniforms behind them are cached in the renderer
 * by name. The last two tests render a frame, since bindings and destroyed programs show only in
 * the recording.
 */
#include "RenderFixture.h"

#include "gpu/Recording.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

class Materials : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }
};

TEST_F(Materials, ProgramsAreSharedAndReferencesStayValid) {
  const Material& sprite = *renderer->getMaterial(renderer->getMaterialHandle(HashString("sprite")));
  const Material& illum = *renderer->getMaterial(renderer->getMaterialHandle(HashString("sprite_illum")));
  ASSERT_NE(sprite.program, gpu::InvalidIndex);
  EXPECT_NE(sprite.program, illum.program);

  Material& first = renderer->createMaterial(HashString("mt.first"));
  first.setVertexShader("sprite.vert");
  for (int i = 0; i < 100; ++i) renderer->createMaterial(HashString("mt.more"));
  first.setFragmentShader("sprite.frag");  // the reference outlived a hundred more materials
  // The same two shader files lead to the program the sprite material already uses, not to a
  // second one.
  EXPECT_EQ(first.program, sprite.program);
  EXPECT_EQ(renderer->getMaterial(first.id), &first);
  // The count is the first id past the end, which gives null; an unknown name, in contrast, gives
  // handle 0.
  EXPECT_EQ(renderer->getMaterial(static_cast<uint16_t>(renderer->materialCount())), nullptr);
  EXPECT_EQ(renderer->getMaterialHandle(HashString("mt.never.defined")), 0);
}

TEST_F(Materials, UniformSettings) {
  Material& a = renderer->createMaterial(HashString("mt.a"));
  Material& b = renderer->createMaterial(HashString("mt.b"));
  a.addUniform(HashString("u_tint"), UniformType::Vec4);
  a.setUniform(HashString("u_tint"), 1.0f, 2.0f, 3.0f, 4.0f);
  a.addUniform(HashString("u_tint"), UniformType::Mat4);  // the first setting stays, with its value
  EXPECT_EQ(a.uniforms.at(HashString("u_tint")).type, UniformType::Vec4);
  EXPECT_EQ(a.uniforms.at(HashString("u_tint")).value[3], 4.0f);
  b.addUniform(HashString("u_tint"), UniformType::Mat4);  // the cached uniform keeps its first type
  EXPECT_EQ(b.uniforms.at(HashString("u_tint")).uniform, a.uniforms.at(HashString("u_tint")).uniform);
  // Whatever type is asked for later, the name leads to the one uniform created as Vec4.
  EXPECT_EQ(renderer->getUniform(HashString("u_tint"), UniformType::Mat3).idx, a.uniforms.at(HashString("u_tint")).uniform);

  a.setUniform(HashString("u_tint"), 1.0f, 2.0f);
  // Points into the stored setting, so the colour set below shows through it too. Setting two
  // components clears the others: the earlier 3 and 4 become 0.
  const float* value = a.uniforms.at(HashString("u_tint")).value;
  EXPECT_EQ(std::vector<float>(value, value + 4), (std::vector<float>{1, 2, 0, 0}));
  a.setUniform(HashString("u_tint"), Color(255, 128, 0, 255));
  // Colour channels are scaled from 0..255 to 0..1, so 128 becomes about 0.502.
  EXPECT_FLOAT_EQ(value[1], 128.0f / 255.0f);
  EXPECT_EQ(value[0], 1.0f);
  EXPECT_EQ(value[2], 0.0f);

  // Setting a sampler that was not added creates it. Its value holds the stage and then the
  // attachment, here 2 and 1, while the region id 3 goes into texture.
  a.setSampler(HashString("u_never_added"), 3, 2, 1, 0x10);
  const UniformSetting& sampler = a.uniforms.at(HashString("u_never_added"));
  EXPECT_EQ(sampler.type, UniformType::Sampler);
  EXPECT_EQ(sampler.value[0], 2.0f);
  EXPECT_EQ(sampler.value[1], 1.0f);
  EXPECT_EQ(sampler.texture, 3);
  EXPECT_EQ(sampler.flags, 0x10u);
}

TEST_F(Materials, SamplersBindARegionOrARenderTargetAttachment) {
  loadCells();
  // The region starts without a texture; creating the render target gives it something to sample.
  const uint16_t target = atlases::registerRegion(HashString("mt.target"), "", {}, {0, 0, 32, 32});
  const uint16_t slot = renderer->createRenderTarget(target, Color(0, 0, 0, 255));
  Material& m = renderer->createMaterial(HashString("mt.sampling"));
  m.setVertexShader("sprite.vert");
  m.setFragmentShader("sprite.frag");
  m.addUniform(HashString("s_image"), UniformType::Sampler);
  m.addUniform(HashString("s_color"), UniformType::Sampler);
  m.addUniform(HashString("s_depth"), UniformType::Sampler);
  m.setSampler(HashString("s_image"), atlases::get(HashString("two_cells")), 1, 0, 0x540);
  m.setSampler(HashString("s_color"), target, 2, 0, 0x540);
  // The same region as s_color, but attachment 1 of its frame buffer instead of 0.
  m.setSampler(HashString("s_depth"), target, 3, 1, 0x540);
  layer(1, RenderPassTypes::Main, [&](Renderer& r) {
    Sprite sprite(atlases::get(HashString("two_cells")), Vector(0, 0));
    sprite.material = m.id;
    r.draw(sprite);
  });
  renderer->render();
  // The first draw is the sprite's own; the composite of the pass comes after it.
  const gpu::recording::Draw& draw = gpu::recording::lastFrame().draws.at(0);
  auto boundAt = [&](uint8_t stage) {
    for (const auto& binding : draw.textures) {
      if (binding.stage == stage) return binding.texture;
    }
    // A stage with nothing bound yields a default handle, so a missing binding fails the
    // comparison.
    return gpu::TextureHandle{};
  };
  const gpu::FrameBufferHandle frameBuffer = renderer->getRenderTarget(slot).frameBuffer;
  EXPECT_EQ(boundAt(1).idx, resource::getTexture(atlases::getRegion(atlases::get(HashString("two_cells"))).textureHandle).handle);
  EXPECT_EQ(boundAt(2), gpu::getTexture(frameBuffer, 0));
  EXPECT_EQ(boundAt(3), gpu::getTexture(frameBuffer, 1));
}

TEST_F(Materials, ReloadedShadersRelinkTheirMaterials) {
  Material& sprite = *renderer->getMaterial(renderer->getMaterialHandle(HashString("sprite")));
  Material& illum = *renderer->getMaterial(renderer->getMaterialHandle(HashString("sprite_illum")));
  const uint16_t before = sprite.program;
  const uint16_t illumBefore = illum.program;
  ASSERT_NE(before, illumBefore);
  ASSERT_TRUE(resource::reloadChangedFile("shaders/gl/sprite.vert"));
  // The reload finishes asynchronously, so the handles may be read only after this.
  file::waitAll();
  EXPECT_NE(sprite.vertexShader, ResourceHandle{});
  EXPECT_NE(resource::getShader(sprite.vertexShader), resource::NoGpuHandle);
  EXPECT_NE(sprite.program, gpu::InvalidIndex);
  // Both materials use sprite.vert, so one changed file has to relink both, and they must still
  // agree on the shader.
  EXPECT_EQ(sprite.vertexShader, illum.vertexShader);
  // Destroyed objects are listed with a frame, so one has to be rendered before the old programs
  // can be looked up.
  renderer->render();
  size_t programsGone = 0;
  for (const auto& destroyed : gpu::recording::lastFrame().destroyed) {
    if (destroyed.kind == gpu::recording::Kind::Program && (destroyed.index == before || destroyed.index == illumBefore)) {
      ++programsGone;
    }
  }
  // Each of the two old programs must be released exactly once.
  EXPECT_EQ(programsGone, 2u);
}

}  // namespace
}  // namespace torvo::test
