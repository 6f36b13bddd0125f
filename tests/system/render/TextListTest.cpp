#include "system/render/RenderFixture.h"
#include "system/text/Text.h"

#include "gpu/Recording.h"

#include <fstream>
#include <iterator>

namespace torvo {
namespace {

class TextListTest : public test::RenderFixture {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "data/fonts");
    std::filesystem::copy_file(test::sourceDirectory() / "data/fonts/DejaVuSans.ttf", dir.path() / "data/fonts/DejaVuSans.ttf");
    start(gpu::Backend::Recording);
    fontHandle = resource::loadAndWait(resource::ResourceType::Font, "fonts/DejaVuSans.ttf");
  }

  Text text(std::string value) const {
    Text t;
    t.value = std::move(value);
    t.handle = fontHandle;
    return t;
  }

  ResourceHandle fontHandle;
};

TEST_F(TextListTest, TextsOfOneFontShareAListAndFlushIntoTheTextView) {
  ASSERT_NE(resource::getFont(fontHandle), font::InvalidHandle);
  size_t queued = 0;
  Text moved = text("B");
  moved.position = PixelVector(3, 4);
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    r.draw(text("A"));
    r.draw(moved, PixelVector(10, -5), 7);
    Text outlined = text("C");
    outlined.outlineThickness = 2;
    r.draw(outlined);
    Text unloaded = text("D");
    unloaded.handle = ResourceHandle{};
    r.draw(unloaded);  // no font: not queued
    const std::vector<Text>& plain = r.queuedTexts(font::sizedFontOf(text("A")));
    queued = plain.size();
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[1].position, PixelVector(13, -1));
    EXPECT_EQ(plain[1].depth, 7);
    EXPECT_EQ(r.queuedTexts(font::sizedFontOf(outlined)).size(), 1u);
  });
  renderer->render();
  EXPECT_EQ(queued, 2u);
  EXPECT_EQ(moved.position, PixelVector(3, 4));  // the caller's text is unchanged
  // One draw per font list (glyph instances are 48 bytes), both into the text view that follows
  // the layer's world view.
  const gpu::recording::Frame& frame = gpu::recording::lastFrame();
  std::vector<const gpu::recording::Draw*> textDraws;
  for (const auto& draw : frame.draws)
    if (draw.instanceStride == 48) textDraws.push_back(&draw);
  ASSERT_EQ(textDraws.size(), 2u);
  EXPECT_EQ(textDraws[0]->view, textDraws[1]->view);
  EXPECT_EQ(textDraws[0]->instanceCount + textDraws[1]->instanceCount, 3u);
  // The lists are empty after the flush.
  layer(11, RenderPassTypes::Main, [&](Renderer& r) { queued = r.queuedTexts(font::sizedFontOf(text("A"))).size(); });
  renderer->render();
  EXPECT_EQ(queued, 0u);
}

}  // namespace
}  // namespace torvo

namespace torvo {
namespace {

// Text through a layer and the passes to the back buffer: an "I" of DejaVu Sans at 48 px with the
// pen at (10, 2) is a bar over x 14.05 .. 18.11 and y 10.2 .. 40.3.
class TextLayerPixels : public test::RenderFixture {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "data/fonts");
    std::filesystem::copy_file(test::sourceDirectory() / "data/fonts/DejaVuSans.ttf", dir.path() / "data/fonts/DejaVuSans.ttf");
    start(gpu::Backend::OpenGL);
  }
};

TEST_F(TextLayerPixels, TextAtItsPenInItsColour) {
  Text text;
  text.value = "I";
  text.size = 48;
  text.position = PixelVector(10, 2);
  text.color = Color(255, 0, 0, 255);
  text.handle = resource::loadAndWait(resource::ResourceType::Font, "fonts/DejaVuSans.ttf");
  layer(10, RenderPassTypes::Main, [&](Renderer& r) { r.draw(text); });
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  gpu::requestScreenShot([&](uint32_t w, uint32_t, const uint8_t* rgba) {
    width = w;
    pixels.assign(rgba, rgba + size_t{w} * Height * 4);
  });
  renderer->render();
  const auto at = [&](int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  };
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(at(16, 25), 0xFF0000FFu);
  EXPECT_EQ(at(16, 12), 0xFF0000FFu);
  EXPECT_NE(at(24, 25), 0xFF0000FFu);
}

}  // namespace
}  // namespace torvo
