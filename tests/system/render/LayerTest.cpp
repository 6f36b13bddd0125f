#include "RenderFixture.h"

#include "gpu/Recording.h"
#include "support/CaptureLog.h"

#include <stdexcept>

namespace torvo::test {
namespace {

class Layers : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }
};

TEST_F(Layers, SortedAtTheNextFrameWhileViewIdsFollowInsertion) {
  std::vector<uint16_t> order;
  auto five = layer(5, RenderPassTypes::Main, [&](Renderer&) { order.push_back(5); });
  auto three = layer(3, RenderPassTypes::Main, [&](Renderer&) { order.push_back(3); });
  renderer->render();
  EXPECT_EQ(order, (std::vector<uint16_t>{3, 5}));
  EXPECT_EQ(five->view, 0);
  EXPECT_EQ(three->view, 2);
  renderer->render();
  EXPECT_EQ(three->view, 0);

  layer(7, RenderPassTypes::Main, [](Renderer&) {});
  layer(7, RenderPassTypes::Main, [](Renderer&) {});
  EXPECT_TRUE(renderer->hasLayer(7, RenderPassTypes::Main));
  renderer->removeLayer(RenderPassTypes::Main, 7);
  EXPECT_FALSE(renderer->hasLayer(7, RenderPassTypes::Main));
  EXPECT_TRUE(renderer->hasLayer(5, RenderPassTypes::Main));
  five->active = false;
  order.clear();
  renderer->render();
  EXPECT_EQ(order, (std::vector<uint16_t>{3}));
}

// The back buffer answers for no atlas region: a layer drawn into region 0, like any region without
// a target yet, gets a target of its own instead of drawing onto the window (and a scroll area's
// cleanup never frees the back buffer's slot).
TEST_F(Layers, RegionZeroGetsATargetOfItsOwn) {
  // Region 0 is whatever the process registered first, a pass's region when the renderer came
  // first: free it of its target, so that the case is the same whatever ran before.
  if (const uint16_t own = renderer->findRenderTarget(0); own != 0xFFFF && own != Renderer::BackBufferSlot) {
    renderer->destroyRenderTarget(own);
  }
  EXPECT_EQ(renderer->findRenderTarget(0), 0xFFFF);
  const size_t before = renderer->renderTargetCount();
  const RenderLayerPtr drawn = renderer->addLayer(9, RenderPassTypes::UI, [](Renderer&, RenderLayer&, const PixelRect&) {}, 0);
  EXPECT_NE(drawn->target, Renderer::BackBufferSlot);
  EXPECT_EQ(renderer->renderTargetCount(), before + 1);
}

TEST_F(Layers, EmptyPassesCompositeNothingButTheBackBufferIsCleared) {
  renderer->render();
  const auto& frame = gpu::recording::lastFrame();
  ASSERT_FALSE(frame.views.empty());
  EXPECT_EQ(frame.views[0].clearColor, 0x2C2A3CFFu);
  EXPECT_FALSE(frame.views[0].frameBuffer.isValid());
  EXPECT_TRUE(frame.draws.empty());

  const uint16_t cells = loadCells();
  layer(1, RenderPassTypes::Main, [&](Renderer& r) { r.draw(Sprite(cells, Vector(0, 0))); });
  renderer->render();
  // The Main layer's own draw, then the composite of main_pass with "fullscreen".
  ASSERT_EQ(gpu::recording::lastFrame().draws.size(), 2u);
  EXPECT_EQ(gpu::recording::lastFrame().draws[1].program.idx,
            renderer->getMaterial(renderer->getMaterialHandle(HashString("fullscreen")))->program);
}

TEST_F(Layers, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
  CaptureLog log;
  bool later = false;
  layer(1, RenderPassTypes::Main, [](Renderer&) { throw std::runtime_error("bad data"); });
  layer(2, RenderPassTypes::Main, [&](Renderer&) { later = true; });
  renderer->render();
  EXPECT_TRUE(later);
  EXPECT_TRUE(log.contains("Failed to render layer 1: bad data"));
}

TEST_F(Layers, CameraFollowsItsBoundsAndZoom) {
  renderer->setCamera(Rect(100, 50, 64, 48), 2.0f, Rect(0, 0, 1000, 1000));
  const Rect& camera = renderer->getViewport(RenderPassTypes::Main);
  EXPECT_EQ(camera, Rect(116, 62, 32, 24));
  EXPECT_EQ(renderer->getPass(RenderPassTypes::BG).scale, 2.0f);
  EXPECT_EQ(renderer->getViewport(RenderPassTypes::UI), Rect(0, 0, Width, Height));
  renderer->setCamera(Rect(-50, -50, 64, 48), 1.0f, Rect(0, 0, 10, 10));  // bounds smaller: the top-left wins
  EXPECT_EQ(renderer->getViewport(RenderPassTypes::Illum), Rect(0, 0, 64, 48));
}

TEST_F(Layers, ResizeFollowsTheWindow) {
  const uint16_t cells = loadCells();
  layer(1, RenderPassTypes::Main, [&](Renderer& r) { r.draw(Sprite(cells, Vector(20, 10))); });
  PixelVector told;
  renderer->onResize.listen([&told](PixelVector size) {
    told = size;
    return true;
  });
  renderer->resize(PixelVector(48, 32));
  EXPECT_EQ(told, PixelVector(48, 32));
  EXPECT_EQ(renderer->getViewport(RenderPassTypes::Main).width, 48.0f);
  EXPECT_EQ(renderer->getViewport(RenderPassTypes::Final).height, 32.0f);
  const AtlasRegion& main = atlases::getRegion(atlases::get(HashString("main_pass")));
  EXPECT_EQ(main.textureRect, (PixelRect{0, 0, 48, 32}));
  EXPECT_EQ(resource::getTexture(main.textureHandle).width, 48u);
  EXPECT_EQ(gpu::getTextureInfo(gpu::TextureHandle{resource::getTexture(main.textureHandle).handle}).width, 48u);
  renderer->render();
  for (const auto& view : gpu::recording::lastFrame().views) {
    EXPECT_EQ(view.rect[2], 48);
    EXPECT_EQ(view.rect[3], 32);
  }
}

TEST(RendererStart, FailureIsReportedAndShutdownIsHarmless) {
  // A GL library that cannot be loaded: the window cannot get its context.
  while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
  setenv("SDL_VIDEO_GL_DRIVER", "/nonexistent/libGL.so", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  CaptureLog log;
  Renderer renderer;
  EXPECT_FALSE(renderer.initialize("no video", PixelVector(64, 48), SDL_WINDOW_HIDDEN, false, false));
  EXPECT_FALSE(renderer.isInitialized());
  EXPECT_TRUE(log.mentions("Failed to create SDL window") || log.mentions("Failed to start the renderer"))
      << testing::PrintToString(log.texts());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEO_EGL_DRIVER");
  unsetenv("SDL_VIDEO_GL_DRIVER");
  renderer.render();
  renderer.shutdown();
  renderer.shutdown();
}

}  // namespace
}  // namespace torvo::test
