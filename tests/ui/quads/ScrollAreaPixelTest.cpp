#include "system/render/RenderFixture.h"

#include "ui/UIEnums.h"
#include "ui/View.h"
#include "ui/quads/ScrollArea.h"
#include "ui/widgets/Panel.h"

#include <cstdio>

namespace torvo::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF;
constexpr uint32_t Blue = 0x0000FFFF;
constexpr uint32_t Clear = 0x00000000;
constexpr uint32_t Background = 0x2C2A3CFF;  // the back buffer's clear colour

std::string hex(uint32_t rgba) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", rgba);
  return text;
}

// An RGBA picture, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint32_t at(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }
};

// A solid block of an atlas region, drawn at its place in the first pass.
class Block : public Element {
public:
  Block(const std::string& id, uint16_t region, PixelVector size) : Element(id, size), region_(region) {}
  void draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) override {
    renderer.draw(Sprite(region_, Vector(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y))),
                  layer);
  }

private:
  uint16_t region_;
};

// Scroll areas drawn by llvmpipe: the content is read back from the area's own render target,
// and the screen shows it through the area's sprite.
class ScrollAreaPixels : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::OpenGL);
    loadCells();
    red = atlases::add(HashString("sa.red"), "textures/two_cells.png", {0, 0, 16, 16});
    blue = atlases::add(HashString("sa.blue"), "textures/two_cells.png", {24, 8, 8, 8});
  }

  // A 40 x 30 area at (4, 6) scrolling an 80 x 60 content: red at its top-left, blue at (50, 40).
  std::shared_ptr<ScrollArea> makeArea(const std::shared_ptr<ElementGroup>& holder, const std::string& id = "area") {
    auto area = std::make_shared<ScrollArea>(id, PixelVector(40, 30), ScrollAxes::ScrollXY, ScrollAxes::ScrollNone);
    holder->add(area);
    area->setPosition(4, 6);
    auto content = std::make_shared<ElementGroup>("content", PixelVector(80, 60));
    area->add(content);
    content->add(std::make_shared<Block>("red", red, PixelVector(16, 16)));
    auto far = std::make_shared<Block>("blue", blue, PixelVector(8, 8));
    content->add(far);
    far->setPosition(50, 40);
    return area;
  }

  // The area's texture as the last frame left it, top row first.
  Picture readTarget(const ScrollArea& area) {
    const uint16_t slot = renderer->findRenderTarget(area.getTextureRegion());
    EXPECT_NE(slot, 0xFFFF);
    if (slot == 0xFFFF) return {};
    const gpu::TextureHandle texture = gpu::getTexture(renderer->getRenderTarget(slot).frameBuffer, 0);
    const gpu::TextureInfo info = gpu::getTextureInfo(texture);
    Picture picture{info.width, info.height, {}};
    std::vector<uint8_t> texels(static_cast<size_t>(info.width) * info.height * 4);
    EXPECT_TRUE(gpu::readTexture(texture, texels.data(), static_cast<uint32_t>(texels.size())));
    picture.pixels.resize(texels.size());
    const size_t row = static_cast<size_t>(info.width) * 4;
    for (int y = 0; y < info.height; ++y) {
      const int from = gpu::getCaps().originBottomLeft ? info.height - 1 - y : y;
      std::copy_n(&texels[from * row], row, &picture.pixels[y * row]);
    }
    return picture;
  }

  Picture renderScreen() {
    Picture screen;
    gpu::requestScreenShot([&screen](uint32_t width, uint32_t height, const uint8_t* rgba) {
      screen.width = static_cast<int>(width);
      screen.height = static_cast<int>(height);
      screen.pixels.assign(rgba, rgba + size_t{width} * height * 4);
    });
    renderer->render();
    return screen;
  }

  static void expectArea(const Picture& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        ASSERT_EQ(hex(picture.at(x, y)), hex(colour)) << "at " << x << ", " << y;
      }
    }
  }

  uint16_t red = 0;
  uint16_t blue = 0;
};

TEST_F(ScrollAreaPixels, ContentIsClippedToTheViewportAndShiftedByTheOffset) {
  auto view = std::make_shared<View>("screen", DialogPlacement::None, PixelVector(Width, Height));
  auto area = makeArea(view);
  ASSERT_NE(area->getRenderLayer(), nullptr);
  EXPECT_EQ(area->getRenderLayer()->index, 100);
  // The view draws after the area's layer has filled the texture.
  layer(200, RenderPassTypes::UI, [&](Renderer& r) { view->render(r, *area->getRenderLayer()); });

  Picture screen = renderScreen();
  Picture texture = readTarget(*area);
  ASSERT_EQ(texture.width, 40);
  ASSERT_EQ(texture.height, 30);
  expectArea(texture, 0, 0, 16, 16, Red);
  expectArea(texture, 16, 0, 40, 30, Clear);  // blue lies at (50, 40): outside the viewport
  expectArea(texture, 0, 16, 16, 30, Clear);
  expectArea(screen, 4, 6, 20, 22, Red);  // upright, at the area's place

  area->scrollX(20);
  area->scrollY(25);  // kept at 60 - 30 = 30 at most
  area->scrollY(5);
  EXPECT_EQ(area->getScrollOffset(), PixelVector(20, 30));
  screen = renderScreen();
  texture = readTarget(*area);
  expectArea(texture, 0, 0, 30, 30, Clear);  // red is scrolled away
  expectArea(texture, 30, 10, 38, 18, Blue);  // (50, 40) less the offset
  expectArea(texture, 38, 0, 40, 30, Clear);
  expectArea(screen, 4 + 30, 6 + 10, 4 + 38, 6 + 18, Blue);
  expectArea(screen, 4 + 30, 6, 4 + 38, 6 + 10, Background);  // the texture is clear where nothing is

  // Hidden with its holder, the area's layer stops drawing.
  view->hide();
  EXPECT_FALSE(area->getRenderLayer()->active);
  view->show();
  EXPECT_TRUE(area->getRenderLayer()->active);
}

TEST_F(ScrollAreaPixels, EveryAreaHasItsOwnTargetEvenWithOneId) {
  auto view = std::make_shared<View>("screen", DialogPlacement::None, PixelVector(Width, Height));
  const size_t before = renderer->renderTargetCount();
  auto first = makeArea(view, "list");
  auto holder = std::make_shared<ElementGroup>("holder");
  view->add(holder);
  auto second = makeArea(holder, "list");
  second->scrollX(40);
  second->scrollY(30);
  EXPECT_EQ(renderer->renderTargetCount(), before + 2);
  EXPECT_NE(first->getTextureRegion(), second->getTextureRegion());
  EXPECT_NE(first->getRenderLayer()->index, second->getRenderLayer()->index);
  renderScreen();
  expectArea(readTarget(*first), 0, 0, 16, 16, Red);
  expectArea(readTarget(*second), 10, 10, 18, 18, Blue);
  expectArea(readTarget(*second), 0, 0, 10, 10, Clear);

  // resetup makes the texture again at the new size; cleanup and the destructor release it.
  first->resize(30, 20);
  first->resetup();
  EXPECT_EQ(renderer->renderTargetCount(), before + 2);
  renderScreen();
  const Picture smaller = readTarget(*first);
  EXPECT_EQ(smaller.width, 30);
  EXPECT_EQ(smaller.height, 20);
  // A new UI scale makes the texture again at the scaled size.
  ui::setUiScale(2.0f);
  second->onScaleChanged(2.0f);
  ui::setUiScale(1.0f);
  EXPECT_EQ(second->getViewSize(), PixelVector(80, 60));
  EXPECT_EQ(renderer->renderTargetCount(), before + 2);
  renderScreen();
  EXPECT_EQ(readTarget(*second).width, 80);

  first->cleanup();
  EXPECT_EQ(renderer->renderTargetCount(), before + 1);
  EXPECT_EQ(first->getRenderLayer(), nullptr);
  // Its texture went with the target: the sprite has nothing left to sample.
  EXPECT_FALSE(atlases::getRegion(first->getTextureRegion()).textureHandle.isValid());
  view.reset();  // the screen and everything on it go
  holder.reset();
  first.reset();
  second.reset();
  EXPECT_EQ(renderer->renderTargetCount(), before);
  EXPECT_TRUE(renderer->getPass(RenderPassTypes::UI).layers.empty());
}

TEST_F(ScrollAreaPixels, DialogsOpenedAndClosedLeaveNoTargetsBehind) {
  const size_t targets = renderer->renderTargetCount();
  const size_t layers = renderer->getPass(RenderPassTypes::UI).layers.size();
  for (int i = 0; i < 100; ++i) {
    // What a dialog with a scrolling list is made of: a view with a framed panel holding the area.
    auto dialog = std::make_shared<View>("dialog", DialogPlacement::Center, PixelVector(60, 40));
    auto frame = std::make_shared<Panel>("frame", PixelVector(60, 40));
    dialog->add(frame);
    auto area = makeArea(frame, "list");
    area->scrollY(i % 30);
    EXPECT_EQ(renderer->renderTargetCount(), targets + 1);
    if (i % 10 == 0) renderer->render();
  }
  EXPECT_EQ(renderer->renderTargetCount(), targets);
  EXPECT_EQ(renderer->getPass(RenderPassTypes::UI).layers.size(), layers);
}

}  // namespace
}  // namespace torvo::test
