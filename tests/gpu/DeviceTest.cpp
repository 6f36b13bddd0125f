/*
 * Tests the life cycle of the graphics layer and its answers to calls it has to refuse. The Device
 * tests run on a layer the fixture has started, while the DeviceStart tests call init and shutdown
 * themselves. Refused calls are observed through captured warnings, invalid handles or a false
 * result.
 */
#include "support/GpuFixture.h"

#include "support/CaptureLog.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <initializer_list>

namespace torvo::gpu::test {
namespace {

using Device = GpuTest;

TEST_F(Device, ReportsWhatTheRendererAsks) {
  const Caps& caps = getCaps();
  EXPECT_EQ(caps.rendererType, RendererType::OpenGL);
  EXPECT_STREQ(getRendererName(getRendererType()), "gl");
  EXPECT_TRUE(caps.homogeneousDepth);
  EXPECT_TRUE(caps.originBottomLeft);
  EXPECT_EQ(caps.maxViews, 256);
  EXPECT_GE(caps.maxTextureSize, 2048);
  EXPECT_TRUE(isTextureValid(TextureFormat::D24, texture::RenderTarget));
  EXPECT_TRUE(isTextureValid(TextureFormat::D32F, texture::RenderTarget));
  EXPECT_TRUE(isInitialized());
}

// Views run from 0 to 255, so 256 is the first one refused. Each of the three calls logs its own
// warning, in call order.
TEST_F(Device, WarnsAboutViewsOutOfRange) {
  torvo::test::CaptureLog log(log::Warn);
  setViewClear(256, clear::Color, 0xFF);
  touch(300);
  submit(256, ProgramHandle{});
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"View 256 is out of range (256 views)",
                                                   "View 300 is out of range (256 views)",
                                                   "View 256 is out of range (256 views)"}));
  frame();
}

TEST(DeviceStart, FailsCleanlyWithoutAWindowAndIgnoresCallsUntilStarted) {
  torvo::test::CaptureLog log(log::Warn);
  Init settings;
  settings.window = nullptr;
  EXPECT_FALSE(init(settings));
  EXPECT_TRUE(log.contains("OpenGL needs a window"));
  EXPECT_FALSE(isInitialized());

  // After the failed init, creation calls return invalid handles, frame returns 0 and shutdown may
  // still be called.
  const uint8_t texel[4] = {};
  EXPECT_FALSE(createTexture2D(1, 1, TextureFormat::RGBA8, 0, copy(texel, 4)).isValid());
  EXPECT_FALSE(createShader(copy(texel, 4)).isValid());
  touch(0);
  submit(0, ProgramHandle{});
  EXPECT_EQ(frame(), 0u);
  shutdown();
}

TEST(DeviceStart, StartsOnceAtATime) {
  Init settings;
  settings.backend = Backend::Recording;
  ASSERT_TRUE(init(settings));
  torvo::test::CaptureLog log(log::Warn);
  EXPECT_FALSE(init(settings));
  EXPECT_TRUE(log.contains("Graphics layer already started"));
  shutdown();
  // A second shutdown in a row must leave the layer able to start again.
  shutdown();
  EXPECT_TRUE(init(settings));
  shutdown();
}

}  // namespace
}  // namespace torvo::gpu::test
