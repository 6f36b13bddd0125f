/*
 * Queues debug shapes with a lifetime in game ticks and counts what the recording renderer
 * receives when they are drawn. Each drawing test registers a layer whose callback calls draw()
 * and notes the counts, then moves the game clock and renders again. Drawing is also what removes
 * expired shapes, so size() is checked after a render. The debug renderer is a single instance
 * that exists from SetUp to TearDown, and the Lua functions act on the same one.
 */
#include "system/debug/DebugRenderer.h"

#include "base/time/Time.h"
#include "system/render/RenderFixture.h"

namespace torvo {
namespace {

// The recording renderer with the debug renderer made as its module makes it.
class DebugRendererTest : public test::RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    // A fixed clock, so lifetimes are measured from a known tick.
    SetGameTicks(10'000);
    DebugRenderer::create();
    debug = DebugRenderer::instance();
    // Shapes added while it is disabled are dropped, so the tests need it switched on first.
    debug->setEnable(true);
  }
  void TearDown() override {
    // The instance goes while the renderer it draws with is still up.
    DebugRenderer::destroy();
    RenderFixture::TearDown();
  }

  static RectangleShape rectangle(uint8_t alpha = 255) {
    RectangleShape shape;
    shape.area = Rect(1, 2, 3, 4);
    shape.color = Color(10, 20, 30, alpha);
    return shape;
  }

  DebugRenderer* debug = nullptr;
};

TEST_F(DebugRendererTest, ShapesLiveTheirLifetime) {
  debug->addRectangle(rectangle(), 1000, true);
  debug->addRectangle(rectangle(), 1000, false);
  uint16_t rectangles = 0;
  layer(670, RenderPassTypes::Main, [&](Renderer& r) {
    debug->draw(r);
    rectangles = r.rectangleCount();
  });
  renderer->render();
  EXPECT_EQ(rectangles, 2);
  advanceGameTicks(500);
  renderer->render();
  EXPECT_EQ(rectangles, 2);
  // 1000 ticks have now passed. A shape is gone at exactly the end of its lifetime, fading or not,
  // and this draw also takes it out of the queue.
  advanceGameTicks(500);
  renderer->render();
  EXPECT_EQ(rectangles, 0);
  EXPECT_EQ(debug->size(), 0u);
}

TEST_F(DebugRendererTest, FadeAlphaFollowsTheTimeLeft) {
  // The colour each draw uses is checked through a line shape's record, which keeps its colour.
  LineShape line;
  line.color = Color(1, 2, 3, 255);
  debug->addLine(line, 1000, true);
  std::vector<float> alphas;
  layer(670, RenderPassTypes::Main, [&](Renderer& r) {
    debug->draw(r);
    // The check keeps a frame without lines from reading element 0; the ASSERT on the size below
    // would then report it.
    if (r.lineCount() > 0) alphas.push_back(r.lines()[0].color[3]);
  });
  renderer->render();
  // Half of the lifetime is left, so 255 * 500 / 1000 = 127.5.
  advanceGameTicks(500);
  renderer->render();
  ASSERT_EQ(alphas.size(), 2u);
  EXPECT_EQ(alphas[0], 255.0f);
  EXPECT_EQ(alphas[1], 127.0f);  // trunc of 127.5
}

TEST_F(DebugRendererTest, ExpiredShapesInTheMiddleDoNotHideTheNext) {
  LineShape line;
  debug->addLine(line, 100, false);
  // Two expired shapes side by side: removing one must not step over the one that moves into its
  // place, nor over the live one behind them.
  debug->addLine(line, 0, false);  // expires before it is first drawn
  debug->addLine(line, 0, false);
  debug->addLine(line, 100, false);
  uint16_t lines = 0;
  layer(670, RenderPassTypes::Main, [&](Renderer& r) {
    debug->draw(r);
    lines = r.lineCount();
  });
  renderer->render();
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(debug->size(), 2u);
}

TEST_F(DebugRendererTest, DisabledQueuesNothingAndKeepsWhatIsQueued) {
  debug->addCircle(CircleShape{}, 1000, false);
  debug->setEnable(false);
  debug->addCircle(CircleShape{}, 1000, false);
  // No draw here can give 99, so a 0 afterwards proves that the callback ran.
  uint16_t circles = 99;
  layer(670, RenderPassTypes::Main, [&](Renderer& r) {
    debug->draw(r);
    circles = r.circleCount();
  });
  renderer->render();
  EXPECT_EQ(circles, 0);
  // The shape added while disabled was dropped, and the first one waits unchanged until drawing is
  // enabled again.
  EXPECT_EQ(debug->size(), 1u);
  debug->setEnable(true);
  renderer->render();
  EXPECT_EQ(circles, 1);
}

TEST_F(DebugRendererTest, ShapesAddedWhileDrawingAreSafe) {
  LineShape line;
  for (int i = 0; i < 4; ++i) debug->addLine(line, 1000, false);
  uint16_t lines = 0;
  // A layer drawn before the debug layer in the same frame adds many shapes (growing the list)
  // while another draws them: no entry is read after it moved.
  layer(671, RenderPassTypes::Main, [&](Renderer& r) {
    for (int i = 0; i < 100; ++i) debug->addLine(line, 1000, false);
    debug->draw(r);
    lines = r.lineCount();
  });
  renderer->render();
  // The 4 shapes queued before the frame and the 100 added during it are all drawn in that same
  // frame.
  EXPECT_EQ(lines, 104);
}

TEST_F(DebugRendererTest, LuaFunctionsActOnTheInstance) {
  // Enabled again before the shapes are added, or none would be queued. The first word of the
  // result was taken while it was off.
  EXPECT_EQ(test::runLua(luaState(),
                         "DebugRenderer.setEnable(false) local a = DebugRenderer.isEnabled() DebugRenderer.setEnable(true) "
                         "local l = LineShape.new() DebugRenderer.addLine(l, 500, true) "
                         "DebugRenderer.addRectangle(RectangleShape.new(), 500, false) "
                         "DebugRenderer.addCircle(CircleShape.new(), 500, false) "
                         "return tostring(a) .. ' ' .. tostring(DebugRenderer.isEnabled())"),
            "false true");
  EXPECT_EQ(debug->size(), 3u);
}

}  // namespace
}  // namespace torvo
