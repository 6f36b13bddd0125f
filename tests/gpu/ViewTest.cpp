#include "support/GpuFixture.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace torvo::gpu::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF, Green = 0x00FF00FF, Blue = 0x0000FFFF, White = 0xFFFFFFFF;

FrameBufferHandle colorTarget(uint16_t width, uint16_t height, const Memory* texels = nullptr) {
  const TextureHandle color =
      createTexture2D(width, height, TextureFormat::RGBA8, texture::RenderTarget | sampler::Point, texels);
  return createFrameBuffer(1, &color, true);
}

const Memory* filled(uint32_t count, uint32_t rgba) {
  const Memory* memory = alloc(count * 4);
  for (uint32_t i = 0; i < count; ++i) {
    memory->data[i * 4 + 0] = static_cast<uint8_t>(rgba >> 24);
    memory->data[i * 4 + 1] = static_cast<uint8_t>(rgba >> 16);
    memory->data[i * 4 + 2] = static_cast<uint8_t>(rgba >> 8);
    memory->data[i * 4 + 3] = static_cast<uint8_t>(rgba);
  }
  return memory;
}

using View = GpuTest;

TEST_F(View, ClearsEveryUsedViewWithItsOwnColour) {
  const FrameBufferHandle target = colorTarget(8, 8);
  const FrameBufferHandle untouched = colorTarget(8, 8, filled(64, White));

  setViewClear(0, clear::Color | clear::Depth, Red);
  touch(0);
  setViewClear(1, clear::Color, Green);
  setViewRect(1, 8, 4, 16, 12);
  touch(1);
  setViewClear(2, clear::Color, Blue);
  setViewFrameBuffer(2, target);
  touch(2);
  // Set up but neither touched nor drawn into: not executed, so not cleared.
  setViewClear(3, clear::Color, Green);
  setViewFrameBuffer(3, untouched);

  const Image screen = frameAndScreenShot();
  ASSERT_EQ(screen.width, Width);
  ASSERT_EQ(screen.height, Height);
  EXPECT_EQ(hex(screen.at(0, 0)), hex(Red));
  EXPECT_EQ(hex(screen.at(7, 4)), hex(Red));
  EXPECT_EQ(hex(screen.at(8, 4)), hex(Green));
  EXPECT_EQ(hex(screen.at(23, 15)), hex(Green));
  EXPECT_EQ(hex(screen.at(24, 15)), hex(Red));
  EXPECT_EQ(hex(screen.at(8, 16)), hex(Red));
  EXPECT_EQ(hex(readColor(getTexture(target)).at(3, 3)), hex(Blue));
  EXPECT_EQ(hex(readColor(getTexture(untouched)).at(3, 3)), hex(White));
}

TEST_F(View, DrawsViewsInAscendingOrderWhateverTheSubmissionOrder) {
  const ProgramHandle colored = colorProgram();
  setViewClear(2, clear::Color, Blue);
  pixelView(2, Width, Height);
  pixelView(5, Width, Height);
  drawRect(5, colored, 0, 0, 16, 16, Red);
  drawRect(2, colored, 0, 0, 32, 32, Green);

  const Image screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(4, 4)), hex(Red));     // view 5 drew over view 2
  EXPECT_EQ(hex(screen.at(20, 20)), hex(Green));  // view 2's own draw
  EXPECT_EQ(hex(screen.at(40, 40)), hex(Blue));   // view 2's clear
}

TEST_F(View, RectangleLimitsClearAndDrawing) {
  const ProgramHandle colored = colorProgram();
  setViewClear(0, clear::Color, Blue);
  touch(0);
  setViewClear(1, clear::Color, Red);
  setViewRect(1, 16, 8, 16, 16);
  pixelView(1, 16, 16);
  drawRect(1, colored, 0, 0, 8, 100, Green);  // in view pixels: the view's left half, cut at its bottom

  const Image screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(16, 8)), hex(Green));
  EXPECT_EQ(hex(screen.at(23, 23)), hex(Green));
  EXPECT_EQ(hex(screen.at(24, 8)), hex(Red));
  EXPECT_EQ(hex(screen.at(16, 24)), hex(Blue));
  EXPECT_EQ(hex(screen.at(15, 8)), hex(Blue));
}

TEST_F(View, SettingsLastUntilTheViewIsReset) {
  const FrameBufferHandle target = colorTarget(4, 4);
  const TextureHandle texels = getTexture(target);
  setViewClear(0, clear::Color, Red);
  setViewFrameBuffer(0, target);
  touch(0);
  frame();
  EXPECT_EQ(hex(readColor(texels).at(1, 1)), hex(Red));

  updateTexture2D(texels, 0, 0, 4, 4, filled(16, White));
  touch(0);  // the clear set two frames ago still applies
  frame();
  EXPECT_EQ(hex(readColor(texels).at(1, 1)), hex(Red));

  resetView(0);
  setViewFrameBuffer(0, target);
  updateTexture2D(texels, 0, 0, 4, 4, filled(16, White));
  touch(0);
  frame();
  EXPECT_EQ(hex(readColor(texels).at(1, 1)), hex(White));
}

// The back buffer's depth is cleared in every frame whose draws test it (a frame in between
// that tests no depth may leave it), so a draw behind the last frame's but in front of the clear
// depth shows.
TEST_F(View, BackBufferDepthIsClearedForTheDrawsThatTestIt) {
  const ProgramHandle colored = colorProgram();
  const uint64_t tested = state::WriteRgb | state::WriteA | state::WriteZ | state::DepthTestLess;
  setViewClear(0, clear::Color | clear::Depth, Blue, 1.0f);
  pixelView(0, Width, Height);
  drawRect(0, colored, 0, 0, Width, Height, Red, tested, -0.5f);
  frame();
  drawRect(0, colored, 0, 0, 8, 8, Red);
  frame();
  drawRect(0, colored, 0, 0, 16, 16, Green, tested, 0.0f);
  const Image screen = frameAndScreenShot();
  EXPECT_EQ(hex(screen.at(12, 12)), hex(Green));
  EXPECT_EQ(hex(screen.at(20, 20)), hex(Blue));
}

// A clear to what a target already holds is skipped: the cases leave the 8 x 8 target (colour and
// depth) changed in a first frame, then a second frame only clears it, to red and depth 1, over
// the whole target. The second clear must still happen whatever the first frame did. The target
// follows the back buffer, sized 8 x 8 here (the window keeps its size: no view draws to it), so
// that a case can resize it.
class ClearAgain;
struct ClearAgainCase {
  const char* name;
  void (*first)(ClearAgain& test, ProgramHandle colored);  // view 0 draws into the target
  friend void PrintTo(const ClearAgainCase& c, std::ostream* out) { *out << c.name; }
};

class ClearAgain : public GpuTest, public testing::WithParamInterface<ClearAgainCase> {
public:
  using GpuTest::drawRect;
  TextureHandle textures[2];  // colour, depth
};

TEST_P(ClearAgain, HappensAfterWhatChangedTheTarget) {
  reset(8, 8, false);
  textures[0] = createTexture2D(BackbufferRatio::Equal, TextureFormat::RGBA8, texture::RenderTarget | sampler::Point);
  textures[1] = createTexture2D(BackbufferRatio::Equal, TextureFormat::D24, texture::RenderTarget | sampler::Point);
  ASSERT_EQ(getTextureInfo(textures[0]).width, 8);
  const FrameBufferHandle target = createFrameBuffer(2, textures, true);
  const ProgramHandle colored = colorProgram();
  // Cleared once to the second frame's values, so that only what the case does stands between.
  setViewClear(0, clear::Color | clear::Depth, Red, 1.0f);
  setViewFrameBuffer(0, target);
  touch(0);
  frame();

  pixelView(0, 8, 8);
  GetParam().first(*this, colored);
  frame();

  resetView(0);
  setViewFrameBuffer(0, target);
  setViewClear(0, clear::Color | clear::Depth, Red, 1.0f);
  touch(0);
  frame();
  const Image colours = readColor(textures[0]);
  for (uint32_t at : {0u, 5u}) EXPECT_EQ(hex(colours.at(at, at)), hex(Red)) << at;
  std::vector<float> depths(64);
  ASSERT_TRUE(readTexture(textures[1], depths.data(), 64 * 4));
  for (uint32_t at : {0u, 45u}) EXPECT_EQ(depths[at], 1.0f) << at;
}

INSTANTIATE_TEST_SUITE_P(
    View, ClearAgain,
    testing::Values(
        ClearAgainCase{"ColourDrawn",
                       [](ClearAgain& test, ProgramHandle colored) { test.drawRect(0, colored, 0, 0, 8, 8, Green); }},
        ClearAgainCase{"DepthWritten",
                       [](ClearAgain& test, ProgramHandle colored) {
                         test.drawRect(0, colored, 0, 0, 8, 8, Green, state::WriteZ | state::DepthTestLess, -0.5f);
                       }},
        ClearAgainCase{"ClearedToOtherValues",
                       [](ClearAgain&, ProgramHandle) {
                         setViewClear(0, clear::Color | clear::Depth, Blue, 0.5f);
                         touch(0);
                       }},
        // Only a corner cleared to the second frame's values: the rest still holds the others.
        ClearAgainCase{"PartlyCleared",
                       [](ClearAgain&, ProgramHandle) {
                         setViewClear(0, clear::Color | clear::Depth, Blue, 0.5f);
                         touch(0);
                         frame();
                         setViewClear(0, clear::Color | clear::Depth, Red, 1.0f);
                         setViewRect(0, 0, 0, 2, 2);
                         touch(0);
                       }},
        // Depth textures take no uploads: the colour alone is changed.
        ClearAgainCase{"ColourUploaded",
                       [](ClearAgain& test, ProgramHandle) {
                         updateTexture2D(test.textures[0], 0, 0, 8, 8, filled(64, Green));
                       }},
        // Away and back: the storage made for each size holds nothing of the first clear.
        ClearAgainCase{"Resized",
                       [](ClearAgain&, ProgramHandle) {
                         reset(16, 16, false);
                         reset(8, 8, false);
                       }}),
    [](const testing::TestParamInfo<ClearAgainCase>& info) { return info.param.name; });

// Draws red, green and blue over the same pixels with the given depths, alternating programs
// and blend states (so nothing but the mode decides the order); `top` is the colour left on top.
struct OrderCase {
  const char* name;
  ViewMode mode;
  uint32_t depths[3];
  uint32_t top;
};

class Order : public GpuTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(Order, DrawsInTheModesOrder) {
  const OrderCase& order = GetParam();
  const ProgramHandle programs[2] = {colorProgram(), colorProgram()};
  const uint64_t states[2] = {state::WriteRgb | state::WriteA, state::WriteRgb | state::WriteA | state::BlendAlpha};
  const uint32_t colors[3] = {Red, Green, Blue};
  setViewMode(0, order.mode);
  setViewClear(0, clear::Color, White);
  pixelView(0, Width, Height);
  for (int i = 0; i < 3; ++i) {
    TransientVertexBuffer buffer;
    allocTransientVertexBuffer(&buffer, 3, colorLayout());
    const uint32_t color = abgr(colors[i]);
    const ColorVertex triangle[3] = {{0, 0, 0, color}, {0, 200, 0, color}, {200, 0, 0, color}};
    std::memcpy(buffer.data, triangle, sizeof triangle);
    setVertexBuffer(&buffer);
    setState(states[i % 2]);
    submit(0, programs[i % 2], order.depths[i]);
  }
  EXPECT_EQ(hex(frameAndScreenShot().at(4, 4)), hex(order.top));
}

INSTANTIATE_TEST_SUITE_P(
    View, Order,
    testing::Values(OrderCase{"DefaultKeepsSubmissionOrder", ViewMode::Default, {2, 1, 0}, Blue},
                    OrderCase{"SequentialIgnoresDepth", ViewMode::Sequential, {2, 1, 0}, Blue},
                    OrderCase{"DepthAscendingWithEqualDepthsKeepsSubmissionOrder", ViewMode::DepthAscending,
                              {0, 0, 0}, Blue},
                    OrderCase{"DepthAscendingSortsByDepth", ViewMode::DepthAscending, {2, 1, 0}, Red},
                    OrderCase{"DepthAscendingTiesKeepSubmissionOrder", ViewMode::DepthAscending, {1, 1, 0}, Green},
                    OrderCase{"DepthDescendingSortsByDepth", ViewMode::DepthDescending, {0, 1, 2}, Red}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// SDL's offscreen driver keeps a window's drawing surface at its first size, so the window
// shrinks and then grows back to that size; on a desktop the surface follows either way.
TEST_F(View, BackBufferAndFollowingTexturesTakeTheNewSizeOnReset) {
  const TextureHandle color = createTexture2D(BackbufferRatio::Equal, TextureFormat::RGBA8, texture::RenderTarget);
  const TextureHandle depth = createTexture2D(BackbufferRatio::Equal, TextureFormat::D24, texture::RenderTarget);
  const TextureHandle pair[2] = {color, depth};
  const FrameBufferHandle target = createFrameBuffer(2, pair, true);
  const TextureHandle fixed = createTexture2D(8, 8, TextureFormat::RGBA8, texture::RenderTarget);
  EXPECT_EQ(getTextureInfo(color).width, Width);
  setViewClear(0, clear::Color | clear::Depth, Green);
  setViewFrameBuffer(0, target);
  setViewClear(1, clear::Color, Blue);

  for (const auto& [width, height] : {std::pair{40u, 30u}, std::pair{Width, Height}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    SDL_SetWindowSize(window, static_cast<int>(width), static_cast<int>(height));
    reset(width, height, width == Width);
    EXPECT_EQ(getTextureInfo(color).width, width);
    EXPECT_EQ(getTextureInfo(color).height, height);
    EXPECT_EQ(getTextureInfo(depth).width, width);
    EXPECT_EQ(getTextureInfo(fixed).width, 8);

    setViewClear(1, clear::Color, width == Width ? Blue : Red);
    touch(0);
    touch(1);
    const Image screen = frameAndScreenShot();
    ASSERT_EQ(screen.width, width);
    ASSERT_EQ(screen.height, height);
    EXPECT_EQ(hex(screen.at(0, 0)), hex(width == Width ? Blue : Red));
    EXPECT_EQ(hex(screen.at(width - 1, height - 1)), hex(width == Width ? Blue : Red));
    const Image texels = readColor(color);
    ASSERT_EQ(texels.width, width);
    EXPECT_EQ(hex(texels.at(width - 1, height - 1)), hex(Green));
    EXPECT_EQ(hex(texels.at(0, 0)), hex(Green));
  }
}

}  // namespace
}  // namespace torvo::gpu::test
