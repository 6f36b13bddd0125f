/*
 * Checks how frames are cut into textured quads and how those quads reach the renderer. Each slice
 * case builds a quad list from source rectangles and a destination, then compares every
 * destination and source pair in order. Corners keep their size, while the edges between them are
 * stretched or tiled. The last test draws a built list through a recording backend and reads the
 * sprites back.
 */
#include "UiFixture.h"

#include "support/CaptureLog.h"
#include "system/render/RenderFixture.h"
#include "ui/Quads.h"

#include <vector>

namespace torvo::test {
namespace {

// Source rectangles of a 24 x 24 frame image: 8 x 8 corners, edges and middle.
ExpandData frame(int32_t edge = 8) {
  // edge is the length of a frame edge along its run, and thus the tile length; the corners stay 8
  // x 8. A value of 6 leaves a partial last tile in a 32-pixel frame, and 0 leaves nothing to
  // tile.
  ExpandData d;
  d.topLeft = {0, 0, 8, 8};
  d.top = {8, 0, edge, 8};
  d.topRight = {16, 0, 8, 8};
  d.middleLeft = {0, 8, 8, edge};
  d.background = {8, 8, 8, 8};
  d.middleRight = {16, 8, 8, edge};
  d.bottomLeft = {0, 16, 8, 8};
  d.bottom = {8, 16, edge, 8};
  d.bottomRight = {16, 16, 8, 8};
  return d;
}

using Quad = std::pair<PixelRect, PixelRect>;  // destination, source

struct SliceCase {
  const char* name;
  std::function<void(std::vector<UIQuad>&)> build;
  std::vector<Quad> expected;
  // Matters to a case that passes 0 as the slice scale, which then takes the UI scale instead.
  float uiScale = 1.0f;
};

class Slices : public UiTest, public testing::WithParamInterface<SliceCase> {};

TEST_P(Slices, Build) {
  ui::setUiScale(GetParam().uiScale);
  std::vector<UIQuad> quads;
  GetParam().build(quads);
  std::vector<Quad> built;
  for (const UIQuad& q : quads) {
    built.push_back({PixelRect(q.position.x, q.position.y, q.size.x, q.size.y), q.source});
    EXPECT_EQ(q.color, Color(255, 255, 255, 255));
  }
  EXPECT_EQ(built, GetParam().expected);
}

// Corners come in the order top left, top right, bottom left, bottom right; the far ones start at
// 32 - 8 = 24.
const std::vector<Quad> Corners32 = {{{0, 0, 8, 8}, {0, 0, 8, 8}},
                                     {{24, 0, 8, 8}, {16, 0, 8, 8}},
                                     {{0, 24, 8, 8}, {0, 16, 8, 8}},
                                     {{24, 24, 8, 8}, {16, 16, 8, 8}}};

// The first list is taken by value, so the shared corners are not changed.
std::vector<Quad> join(std::vector<Quad> a, const std::vector<Quad>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The edges follow the corners as top, left, right, bottom. A tiled edge fills 32 - 16 = 16 pixels
// with tiles of 6, 6 and 4, and the last source is cut to 4 as well, so it is not squeezed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slices,
    testing::Values(
        SliceCase{"NineStretched",
                  [](auto& q) { ui::appendNineSlice(q, frame(), {0, 0, 32, 32}, false, false, 1.0f); },
                  join(Corners32, {{{8, 0, 16, 8}, {8, 0, 8, 8}},
                                   {{0, 8, 8, 16}, {0, 8, 8, 8}},
                                   {{24, 8, 8, 16}, {16, 8, 8, 8}},
                                   {{8, 24, 16, 8}, {8, 16, 8, 8}}})},
        SliceCase{"NineTiled",
                  [](auto& q) { ui::appendNineSlice(q, frame(6), {0, 0, 32, 32}, false, true, 1.0f); },
                  join(Corners32, {{{8, 0, 6, 8}, {8, 0, 6, 8}},  {{14, 0, 6, 8}, {8, 0, 6, 8}},  {{20, 0, 4, 8}, {8, 0, 4, 8}},
                                   {{0, 8, 8, 6}, {0, 8, 8, 6}},  {{0, 14, 8, 6}, {0, 8, 8, 6}},  {{0, 20, 8, 4}, {0, 8, 8, 4}},
                                   {{24, 8, 8, 6}, {16, 8, 8, 6}}, {{24, 14, 8, 6}, {16, 8, 8, 6}}, {{24, 20, 8, 4}, {16, 8, 8, 4}},
                                   {{8, 24, 6, 8}, {8, 16, 6, 8}}, {{14, 24, 6, 8}, {8, 16, 6, 8}}, {{20, 24, 4, 8}, {8, 16, 4, 8}}})},
        SliceCase{"NineTiledZeroLengthIsStretched",
                  [](auto& q) {
                    ExpandData d = frame();
                    // A tile without length would never advance along the edge, so the edge
                    // becomes one stretched quad.
                    d.top.width = 0;
                    ui::appendNineSlice(q, d, {0, 0, 32, 32}, false, true, 1.0f);
                    // Keeps the four corners and the top edge, the only part this case is about.
                    q.resize(5);
                  },
                  join(Corners32, {{{8, 0, 16, 8}, {8, 0, 0, 8}}})},
        SliceCase{"NineBackgroundFirst",
                  [](auto& q) {
                    ExpandData d = frame();
                    // Moves the background's top left corner to (2, 2); it ends at 2 + 22 = 24,
                    // where the far corners begin.
                    d.backgroundOffset = {2, 2};
                    ui::appendNineSlice(q, d, {0, 0, 32, 32}, true, false, 1.0f);
                    q.resize(2);
                  },
                  {{{2, 2, 22, 22}, {8, 8, 8, 8}}, {{0, 0, 8, 8}, {0, 0, 8, 8}}}},
        SliceCase{"NineAtUiScale",
                  [](auto& q) {
                    // At scale 2 the corners are 16 pixels and the top edge is 64 - 32 = 32 wide.
                    // The odd height 65 counts as 64, so the lower corners start at 48, not 49.
                    ui::appendNineSlice(q, frame(), {0, 0, 64, 65}, false, false, 0.0f);
                    q.resize(5);
                  },
                  {{{0, 0, 16, 16}, {0, 0, 8, 8}},
                   {{48, 0, 16, 16}, {16, 0, 8, 8}},
                   {{0, 48, 16, 16}, {0, 16, 8, 8}},
                   {{48, 48, 16, 16}, {16, 16, 8, 8}},
                   {{16, 0, 32, 16}, {8, 0, 8, 8}}},
                  2.0f},
        SliceCase{"NineEmpty", [](auto& q) { ui::appendNineSlice(q, frame(), {0, 0, 0, 32}, true, true, 1.0f); }, {}},
        SliceCase{"ThreeNarrow",
                  [](auto& q) {
                    // Both ends need 20 pixels but only 6 are there: the left end is narrowed to
                    // 6, the right end gets width 0 at x = 5 + 6 = 11, and there is no middle.
                    ui::appendThreeSlice(q, {{0, 0, 10, 8}, {10, 0, 4, 8}, {14, 0, 10, 8}, {}}, {5, 5, 6, 8});
                  },
                  {{{5, 5, 6, 8}, {0, 0, 10, 8}}, {{11, 5, 0, 8}, {14, 0, 10, 8}}}},
        SliceCase{"ThreeWide",
                  [](auto& q) {
                    // The ends keep their 10 pixels each and the middle is stretched over the
                    // remaining 30.
                    ui::appendThreeSlice(q, {{0, 0, 10, 8}, {10, 0, 4, 8}, {14, 0, 10, 8}, {}}, {0, 0, 50, 8});
                  },
                  {{{0, 0, 10, 8}, {0, 0, 10, 8}}, {{10, 0, 30, 8}, {10, 0, 4, 8}}, {{40, 0, 10, 8}, {14, 0, 10, 8}}}}),
    [](const testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, ZeroTileLengthIsLoggedOnce) {
  CaptureLog log;
  ExpandData d = frame(0);
  for (int i = 0; i < 3; ++i) {
    std::vector<UIQuad> quads;
    ui::appendNineSlice(quads, d, {0, 0, 32, 32}, false, true, 1.0f);
    // Four corners and four stretched edges; no background was asked for.
    EXPECT_EQ(quads.size(), 8u);
  }
  // At most one and not exactly one, because the zero-length slice case takes the same path and
  // may have run earlier in this process.
  EXPECT_LE(log.count("A tiled frame edge has no length; it is stretched instead"), 1u);
}

class UiDrawing : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }
};

// A frame drawn through the renderer: one sprite per quad, scaled from its source to its
// destination, and an element's outline as one rectangle.
TEST_F(UiDrawing, FrameAndOutlineGoThroughTheRenderer) {
  const ResourceHandle texture = resource::registerTexture({7, 64, 64});
  QuadList list;
  list.atlas = atlases::registerRegion(HashString("ui.frame"), "", texture, {0, 0, 24, 24});
  // The frame is 40 wide, which leaves 40 - 16 = 24 pixels for the top edge.
  ui::appendNineSlice(list.quads, frame(), {0, 0, 40, 32}, true, false, 1.0f);
  auto current = std::make_shared<RenderLayer>();
  renderer->setCurrentLayer(current);
  renderer->drawQuads(list, Vector(100, 50), 0);
  // Stops the test on a mismatch, since the next line reads the sprite at index 5.
  ASSERT_EQ(renderer->spriteCount(), list.quads.size());
  const SpriteInstance& top = renderer->sprites()[5];  // background, four corners, then the top edge
  // The draw offset 100 plus the left corner's 8 pixels.
  EXPECT_EQ(top.position[0], 108.0f);
  EXPECT_EQ(top.position[1], 50.0f);
  EXPECT_EQ(top.scale[0], 3.0f);  // 24 pixels from an 8-pixel source

  auto e = std::make_shared<Element>("e", PixelVector(10, 10));
  e->debugDraw(*renderer, {5, 5});
  EXPECT_EQ(renderer->rectangleCount(), 1);
}

}  // namespace
}  // namespace torvo::test
