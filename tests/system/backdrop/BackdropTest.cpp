/*
 * Feeds Backdrop slice lists from small Lua tables, draws it on the recording renderer and
 * compares the positions of the queued sprites. A test builds a source with source(), hands it to
 * transition(), moves time on with update() where a fade matters, then calls placed(), which
 * renders a single frame and returns what was drawn. Sources live in Lua globals of the state
 * shared with the fixture, so they are set back to nil after use. Each call of placed() brings its
 * own temporary layer and takes it away again, so one test can draw several views or backdrops in
 * turn.
 */
#include "../render/RenderFixture.h"

#include "support/CaptureLog.h"
#include "system/backdrop/Backdrop.h"

namespace torvo::test {
namespace {

class Backdrops : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    image = loadCells();  // 32 x 16
  }

  // A source whose getSlices answers slices of textureWidth 512 at the given x positions.
  binding::Object source(const std::string& positions, const std::string& data = "{scroll = Vector.new(0, 0)}") {
    // Both arguments are pasted in as Lua text, so "0, 464" becomes a list of two numbers. Each
    // slice has y 0 and the same image. A new call replaces the global table of the last one.
    runLua(luaState(), "backdropSource = {data = " + data + ", getSlices = function(self, area, value)\n"
                       "  local slices = {}\n"
                       "  for _, x in ipairs({" + positions + "}) do\n"
                       "    slices[#slices + 1] = BackdropSlice.new(" + std::to_string(image) + ", Vector.new(x, 0), 512, 512)\n"
                       "  end\n"
                       "  return slices\n"
                       "end}");
    return luaState().get<binding::Object>("backdropSource");
  }

  std::vector<std::pair<float, float>> placed(Backdrop& backdrop, PixelRect view) {
    std::vector<std::pair<float, float>> positions;
    layer(1, RenderPassTypes::BG, [&](Renderer& r) {
      backdrop.draw(r, view);
      // The sprites are read inside the callback, straight after the draw that queued them.
      for (uint16_t i = 0; i < r.spriteCount(); ++i) positions.emplace_back(r.sprites()[i].position[0], r.sprites()[i].position[1]);
    });
    // The callback runs during this call; until then positions is empty.
    renderer->render();
    // The callback refers to locals of this method, so it must be gone before the method returns
    // or the next render would use dangling references.
    renderer->removeLayer(RenderPassTypes::BG, 1);
    return positions;
  }

  void TearDown() override {
    runLua(luaState(), "backdropSource = nil");
    RenderFixture::TearDown();
  }

  uint16_t image = 0;
};

using Placed = std::vector<std::pair<float, float>>;

// Slices are 512 wide, and 512 - 48 = 464 is where the second one has to start to overlap the
// first by 48.
TEST_F(Backdrops, SlicesOverlapBy48AndAViewLeftOfTheFirstUsesTheFirst) {
  Backdrop backdrop(3);
  backdrop.transition(TileRect(0, 0, 10, 10), 0, image, source("0, 464"), 0);
  EXPECT_EQ(placed(backdrop, PixelRect(0, 0, 1000, 48)), (Placed{{0, 0}, {464, 0}}));

  Backdrop far(3);
  far.transition(TileRect(), 0, image, source("1000, 1464", "{scroll = Vector.new(1, 1)}"), 0);
  // The centre (32, 24) lies left of the first slice: it is placed from the first slice.
  EXPECT_EQ(placed(far, PixelRect(0, 0, 64, 48)), (Placed{{32, 8}}));
}

TEST_F(Backdrops, ParallaxZeroStaysAndOneMovesWithTheWorld) {
  Backdrop still(3);
  still.transition(TileRect(), 0, image, source("0"), 0);
  // With scroll 0 the queued positions do not depend on where the view is.
  EXPECT_EQ(placed(still, PixelRect(0, 0, 64, 48)), placed(still, PixelRect(20, 10, 64, 48)));
  Backdrop moving(3);
  moving.transition(TileRect(), 0, image, source("0", "{scroll = Vector.new(1, 1)}"), 0);
  const Placed before = placed(moving, PixelRect(0, 0, 64, 48));
  const Placed after = placed(moving, PixelRect(20, 10, 64, 48));
  // Checked with ASSERT because the next line reads element 0.
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(after, (Placed{{before[0].first + 20, before[0].second + 10}}));
}

TEST_F(Backdrops, VerticalTilesFillTheViewBelowEachSlice) {
  Backdrop backdrop(3);
  // A number is taken as the atlas to tile with; here it is the slice's own image, so the tiles
  // are 16 high as well.
  backdrop.transition(TileRect(), 0, image, source("0", "{scroll = Vector.new(0, 0), verticalAtlas = " + std::to_string(image) + "}"), 0);
  // The slice at y 0 (16 high), then tiles of 16 from y 16 to the view's bottom at 48.
  EXPECT_EQ(placed(backdrop, PixelRect(0, 0, 64, 48)), (Placed{{0, 0}, {0, 16}, {0, 32}}));
  Backdrop named(3);
  named.transition(TileRect(), 0, image, source("0", "{scroll = Vector.new(0, 0), verticalAtlas = 'rock'}"), 0);
  EXPECT_EQ(named.current.verticalAtlas, atlases::None);  // not a number: none
}

TEST_F(Backdrops, TransitionsCrossFadeAndHideFadesOut) {
  Backdrop backdrop(3);
  backdrop.transition(TileRect(), 0, image, source("0"), 0);
  backdrop.transition(TileRect(), 1, image, source("0, 464"), 1000);
  // Half of the 1000 ms fade: 255 / 2 = 127.5 is split into 127 and 128, so the two alphas still
  // add up to 255.
  backdrop.update(FrameTime::ms(500));
  EXPECT_EQ(backdrop.previous.alpha, 127);
  EXPECT_EQ(backdrop.current.alpha, 128);
  EXPECT_EQ(backdrop.previous.slices.size(), 1u);
  // 1100 ms in total runs past the end of the fade; the alphas stop at 0 and 255 and do not wrap.
  backdrop.update(FrameTime::ms(600));
  EXPECT_EQ(backdrop.previous.alpha, 0);
  EXPECT_EQ(backdrop.current.alpha, 255);
  // Hiding is a fade to a current state without slices, so after its 1000 ms there is nothing left
  // to draw.
  backdrop.hide(1000);
  backdrop.update(FrameTime::ms(1000));
  EXPECT_EQ(backdrop.previous.alpha, 0);
  EXPECT_TRUE(backdrop.current.slices.empty());
  EXPECT_TRUE(placed(backdrop, PixelRect(0, 0, 64, 48)).empty());
}

TEST_F(Backdrops, NoSlicesHidesTheBackdropAtOnce) {
  Backdrop backdrop(3);
  backdrop.transition(TileRect(), 0, image, source("0"), 0);
  CaptureLog log;
  runLua(luaState(), "brokenSource = {data = {scroll = Vector.new(0, 0)}, getSlices = function() error('no art') end}");
  // The 500 ms fade is not used when getSlices raises an error: the slices shown before are
  // dropped too, without an update() in between.
  backdrop.transition(TileRect(), 0, image, luaState().get<binding::Object>("brokenSource"), 500);
  EXPECT_TRUE(log.contains("Failed to retrieve backdrop slices. Hiding backdrop!"));
  EXPECT_TRUE(log.mentions("no art"));
  EXPECT_TRUE(backdrop.previous.slices.empty());
  EXPECT_TRUE(placed(backdrop, PixelRect(0, 0, 64, 48)).empty());
  runLua(luaState(), "brokenSource = nil");
}

TEST_F(Backdrops, TheLayerGoesWithTheBackdrop) {
  runLua(luaState(), "keptBackdrop = Backdrop.new(12) keptBackdrop:initialize({getHour = function() return 1 end})");
  EXPECT_TRUE(renderer->hasLayer(12, RenderPassTypes::BG));
  // The first collection runs the finalizer of the backdrop; Lua can release a finalized object
  // itself in a later cycle, hence the second call.
  runLua(luaState(), "keptBackdrop = nil collectgarbage() collectgarbage()");
  EXPECT_FALSE(renderer->hasLayer(12, RenderPassTypes::BG));
}

}  // namespace
}  // namespace torvo::test
