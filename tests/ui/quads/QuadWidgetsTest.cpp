/*
 * Checks the geometry, styling and drawing of widgets built from quads and lines. Bars get a
 * sliced frame and a fill, either as attribute defaults or from a stylesheet; refreshing the
 * attributes lays out the quads, which the tests then measure. Stretched images and line shapes
 * are set up partly through Lua and drawn into a recording renderer, whose sprites and lines are
 * compared with hand-computed positions. The UI scale is global, so both fixtures put it back to
 * 1.
 */
#include "ui/UiFixture.h"

#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "support/CaptureLog.h"
#include "system/render/RenderFixture.h"
#include "ui/quads/Bar.h"
#include "ui/quads/Primitives.h"
#include "ui/quads/UIVertices.h"

#include <algorithm>
#include <cmath>

namespace torvo::test {
namespace {

// Placed at the origin because the bar layout checks depend on the slice sizes and not on where
// the slices sit in an image.
PixelRect rect(int32_t w, int32_t h) { return PixelRect(0, 0, w, h); }

// The frame of the gauge examples: corners 3 x 4, middle rows 2 high.
ExpandData gaugeFrame() {
  // The rows add up to 4 + 2 + 4 = 10, the height of a bar at scale 1. The left and right corners
  // take 6 of its width, which leaves 44 of 50 for the fill.
  ExpandData frame;
  frame.topLeft = frame.topRight = frame.bottomLeft = frame.bottomRight = rect(3, 4);
  frame.top = frame.bottom = rect(1, 4);
  frame.middleLeft = frame.middleRight = rect(3, 2);
  frame.background = rect(1, 1);
  return frame;
}

// Two caps of 2 pixels around a middle of 1, all 6 high.
SpanData gaugeFill() { return SpanData{rect(2, 6), rect(1, 6), rect(2, 6), {}}; }

// The smallest rectangle around every quad of the list.
PixelRect bounds(const std::vector<UIQuad>& quads) {
  // Without this return the start values would survive the loop, and right - left would overflow.
  if (quads.empty()) return {};
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const UIQuad& quad : quads) {
    left = std::min(left, quad.position.x);
    top = std::min(top, quad.position.y);
    right = std::max(right, quad.position.x + quad.size.x);
    bottom = std::max(bottom, quad.position.y + quad.size.y);
  }
  return PixelRect(left, top, right - left, bottom - top);
}

std::shared_ptr<Bar> gauge(uint32_t width, float percentage, const ExpandData& frame = gaugeFrame()) {
  auto bar = std::make_shared<Bar>("gauge", width, percentage);
  // With no stylesheet attached the defaults apply. They have to be set before
  // refreshAttributes(), which takes them over and lays out the quads.
  bar->frame.defaultValue = frame;
  bar->fill.defaultValue = gaugeFill();
  bar->refreshAttributes();
  return bar;
}

TEST_F(UiTest, BarGeometry) {
  ExpandData bare = gaugeFrame();
  // Three corners are emptied and the bottom right keeps its size, yet no frame is drawn. The
  // height falls to the middle row's 2, and the fill starts at the corner with the whole width to
  // itself: 50 * 0.5 = 25.
  bare.topLeft = bare.topRight = bare.bottomLeft = PixelRect();
  // At scale 2 the bar is 100 wide, the corners take 12 and 88 remain: half is 44, and 0.33 gives
  // 29.04, rounded up to 30. At scale 1 it is 44 * 0.33 = 14.52, so 15. The constructor does not
  // limit the fraction, so 2.0 gives 44 * 2 = 88, past the end of the frame, while a negative one
  // gives width 0.
  const struct {
    const char* name;
    float scale;
    ExpandData frame;
    uint32_t width;
    float percentage;
    PixelVector size;
    PixelRect fill;
    bool framed;
  } cases[] = {
      {"half at scale 2", 2.0f, gaugeFrame(), 50, 0.5f, {100, 20}, {6, 8, 44, 12}, true},
      {"a third rounds up", 2.0f, gaugeFrame(), 50, 0.33f, {100, 20}, {6, 8, 30, 12}, true},
      {"scale 1", 1.0f, gaugeFrame(), 50, 0.33f, {50, 10}, {3, 4, 15, 6}, true},
      {"constructor keeps 2", 1.0f, gaugeFrame(), 50, 2.0f, {50, 10}, {3, 4, 88, 6}, true},
      {"full", 1.0f, gaugeFrame(), 50, 1.0f, {50, 10}, {3, 4, 44, 6}, true},
      {"empty", 1.0f, gaugeFrame(), 50, 0.0f, {50, 10}, {3, 4, 0, 6}, true},
      {"negative draws no fill", 1.0f, gaugeFrame(), 50, -0.2f, {50, 10}, {3, 4, 0, 6}, true},
      {"no frame corners", 1.0f, bare, 50, 0.5f, {50, 2}, {0, 0, 25, 6}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to precede the construction, since the bar is not told about the scale afterwards.
    ui::setUiScale(c.scale);
    auto bar = gauge(c.width, c.percentage, c.frame);
    EXPECT_EQ(bar->getSize(), c.size);
    EXPECT_EQ(bar->getFrameQuads().quads.empty(), !c.framed);
    if (c.framed) {
      EXPECT_EQ(bounds(bar->getFrameQuads().quads), PixelRect(0, 0, c.size.x, c.size.y));
    }
    const auto& fill = bar->getFillQuads().quads;
    // Even an empty fill has quads, and front() below needs at least one.
    ASSERT_FALSE(fill.empty());
    // The corner is taken from the first quad and the size from all of them, so a fill whose quads
    // start in the wrong order also fails.
    EXPECT_EQ(PixelRect(fill.front().position.x, fill.front().position.y, bounds(fill).width, bounds(fill).height), c.fill);
  }
}

TEST_F(UiTest, BarPercentageTooltipAndModel) {
  CaptureLog log;
  auto bar = gauge(50, 0.5f);
  luaState().set("b", bar);
  // Values above 1 are cut to 1, but negative ones are stored as given. The tooltip count goes 0,
  // 1, 2, 3: it rises with each real change while highlighted, including the fall to 0 from an
  // empty model, and stays put for an equal value or NaN. The -0.2 is formatted to one decimal
  // because a float cannot hold it exactly.
  EXPECT_EQ(runLua(luaState(), R"(
      tips = 0
      b.onShowTooltip:listen(function(e) tips = tips + 1 end)
      b:set(0.25)                     -- not highlighted: no tooltip
      local m = {}; b:saveToModel(m)
      local out = tostring(m.percentage) .. ' ' .. tips
      b:highlight()
      b:set(1.5)                      -- highlighted: fired once, kept at 1
      b:set(1)                        -- no change, nothing fired
      b:saveToModel(m)
      out = out .. ' ' .. m.percentage .. ' ' .. tips
      b:set(-0.2)
      b:saveToModel(m)
      out = out .. ' ' .. string.format('%.1f', m.percentage) .. ' ' .. tips
      b:loadFromModel({})             -- no percentage: 0
      b:saveToModel(m)
      out = out .. ' ' .. m.percentage .. ' ' .. tips
      b:set(0 / 0)                    -- not a number: ignored
      b:saveToModel(m)
      return out .. ' ' .. m.percentage .. ' ' .. tips)"),
            "0.25 0 1 1 -0.2 2 0 3 0 3");
  EXPECT_TRUE(log.mentions("a fill fraction that is not a number is ignored"));
  EXPECT_EQ(bar->getFillQuads().quads.size(), 2u);  // an empty fill: two zero-width caps

  ui::setUiScale(1.5f);
  // resize() takes unscaled units: 60 x 10 at scale 1.5 becomes 90 x 15.
  EXPECT_EQ(runLua(luaState(), "b:resize(60, 10); local a = b:getArea(); b = nil; return a.width .. 'x' .. a.height"),
            "90x15");
  // A scale change starts over from the constructed width, 50 * 1.5 = 75, so the 60 set by
  // resize() is lost.
  bar->onScaleChanged(1.5f);
  EXPECT_EQ(bar->getSize(), PixelVector(75, 15));  // the constructed width and the frame's height
}

TEST_F(UiTest, BarStyledFromAStylesheet) {
  // The slices are listed row by row from the top left, with the background in the middle of the
  // second row. The fill comes to (50 - 6) * 0.5 = 22.
  auto sheet = style(R"(
      local r = function(w, h) return PixelRect.new(0, 0, w, h) end
      local frame = ExpandData.new(r(3,4), r(1,4), r(3,4), r(3,2), r(1,1), r(3,2), r(3,4), r(1,4), r(3,4), PixelVector.new(0, 0))
      return {frame = {bar = frame, ['bar:highlighted'] = ExpandData.new()}, fill = {bar = SpanData.new(r(2,6), r(1,6), r(2,6))}})");
  auto bar = std::make_shared<Bar>("b", 50, 0.5f);
  bar->setStylesheet(sheet);
  bar->applyStyles();
  bar->refreshAttributes();
  EXPECT_EQ(bar->getSize(), PixelVector(50, 10));
  EXPECT_EQ(bounds(bar->getFillQuads().quads), PixelRect(3, 4, 22, 6));
  // No refreshAttributes() follows: highlighting alone makes the bar pick the other frame and lay
  // itself out again.
  bar->highlight();  // a frame without slices: no frame, the fill moves to the corner
  EXPECT_EQ(bar->getSize(), PixelVector(50, 0));
  EXPECT_TRUE(bar->getFrameQuads().quads.empty());
  EXPECT_EQ(bar->getFillQuads().quads.front().position, PixelVector(0, 0));
}

class QuadDrawing : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    const ResourceHandle texture = resource::registerTexture({7, 64, 64});
    // The two regions have swapped proportions and different corners, so a quad still pointing at
    // the old image shows up in both position and size.
    wide = atlases::registerRegion(HashString("ui.test.wide"), "", texture, {8, 0, 16, 4});
    tall = atlases::registerRegion(HashString("ui.test.tall"), "", texture, {0, 8, 4, 16});
    renderer->setCurrentLayer(std::make_shared<RenderLayer>());
  }
  void TearDown() override {
    ui::setUiScale(1.0f);
    RenderFixture::TearDown();
  }
  // Repeats the loading done by UiTest, from which this fixture does not derive. A chunk that
  // fails is reported and yields an empty sheet.
  std::shared_ptr<Stylesheet> sheet(const char* chunk) {
    binding::CallResult result = luaState().run(chunk);
    EXPECT_TRUE(result.valid()) << result.error();
    auto made = std::make_shared<Stylesheet>();
    if (result.valid()) made->load(binding::Object(result.lua(), result.index(0)));
    return made;
  }
  uint16_t wide = 0;
  uint16_t tall = 0;
};

TEST_F(QuadDrawing, UIVerticesStretchOneImageIntoEveryRectangle) {
  auto vertices = std::make_shared<UIVertices>("v", PixelVector(10, 10));
  vertices->add(PixelRect(0, 0, 32, 8));
  EXPECT_EQ(vertices->getQuads().quads[0].source, PixelRect());  // not styled yet
  vertices->setStylesheet(sheet("return {image = {uivertices = 'ui.test.wide', ['uivertices:highlighted'] = 'ui.test.tall'}}"));
  vertices->applyStyles();
  vertices->refreshAttributes();
  EXPECT_EQ(vertices->getQuads().quads[0].source, PixelRect(8, 0, 16, 4));
  EXPECT_EQ(vertices->getQuads().atlas, wide);

  vertices->highlight();  // another image: every quad re-targeted, destinations kept
  EXPECT_EQ(vertices->getQuads().atlas, tall);
  EXPECT_EQ(vertices->getQuads().quads[0].source, PixelRect(0, 8, 4, 16));
  EXPECT_EQ(vertices->getQuads().quads[0].size, PixelVector(32, 8));

  luaState().set("v", vertices);
  // The widget is still highlighted, so the new quads use the tall image of 4 x 16. The first one,
  // 8 x 32, therefore needs a factor of 2 both ways.
  runLua(luaState(), "v:clear(); v:add(PixelRect.new(1, 2, 8, 32)); v:add(PixelRect.new(20, 0, 4, 4)); v = nil");
  ui::setUiScale(2.0f);
  vertices->onScaleChanged(2.0f);  // destinations are screen pixels: the scale leaves them
  DrawQueue queue;
  vertices->setPosition(5, 5);
  vertices->draw(*renderer, queue, PixelVector(100, 0), 0);
  ASSERT_EQ(renderer->spriteCount(), 2);
  const SpriteInstance& first = renderer->sprites()[0];
  // Origin, widget position and quad offset add up: 100 + 5 + 1 = 106 across, and 0 + 5 + 2 = 7
  // down.
  EXPECT_FLOAT_EQ(first.position[0], 106);
  EXPECT_FLOAT_EQ(first.position[1], 7);
  EXPECT_FLOAT_EQ(first.scale[0], 2);  // 8 wide from a 4-wide source
  EXPECT_FLOAT_EQ(first.scale[1], 2);
  EXPECT_EQ(vertices->getTypeName(), HashString("uivertices"));
}

TEST_F(QuadDrawing, PrimitivesDrawTheirLinesTenLayersUp) {
  auto lines = std::make_shared<Primitives>("p");
  luaState().set("p", lines);
  // The field is written line["end"] because end is a reserved word in Lua. setColor() recolours
  // the lines already present, so the first turns blue and the red one added later keeps its own
  // colour.
  runLua(luaState(), R"(
      local line = LineShape.new()
      line.start = Vector.new(0, 0)
      line["end"] = Vector.new(10, 0)
      p:addLine(line)
      p:setColor(Color.new(0, 0, 255))
      local red = LineShape.new()
      red.color = Color.new(255, 0, 0)
      p:addLine(red)
      p = nil)");
  lines->setPosition(5, 5);
  ui::setUiScale(2.0f);
  lines->onScaleChanged(2.0f);  // the lines stay where they are
  DrawQueue queue;
  // Layer 250 is chosen to pass the end of the 8-bit range once 10 is added.
  lines->draw(*renderer, queue, PixelVector(100, 100), 250);
  ASSERT_EQ(renderer->lineCount(), 2);
  const LineInstance& first = renderer->lines()[0];
  EXPECT_FLOAT_EQ(first.start[0], 105);
  EXPECT_FLOAT_EQ(first.start[1], 105);
  EXPECT_FLOAT_EQ(first.end[0], 115);
  EXPECT_FLOAT_EQ(first.end[1], 105);
  EXPECT_FLOAT_EQ(first.z, depthOf(0, 4));  // 250 + 10 wraps to 4
  EXPECT_FLOAT_EQ(first.color[2], 255);
  EXPECT_FLOAT_EQ(renderer->lines()[1].color[0], 255);  // added after setColor: its own red
  EXPECT_FLOAT_EQ(renderer->lines()[1].color[2], 0);
  // Drawing shifts copies by origin and position; the stored line keeps its own coordinates, so
  // drawing again does not move it further.
  EXPECT_EQ(lines->getLines()[0].start, Vector(0, 0));
}

TEST_F(QuadDrawing, BarDrawsFrameThenFillOneLayerUp) {
  auto bar = gauge(50, 0.5f);
  DrawQueue queue;
  bar->draw(*renderer, queue, PixelVector(10, 0), 3);
  bar->drawOverlay(*renderer, queue, PixelVector(10, 0), 4);
  EXPECT_EQ(renderer->spriteCount(), 0);  // no image styled: nothing to draw with
  // The sheet names just an image, so frame and fill keep the defaults set by gauge().
  bar->setStylesheet(sheet("return {image = {bar = 'ui.test.wide'}}"));
  bar->applyStyles();
  bar->refreshAttributes();
  bar->draw(*renderer, queue, PixelVector(10, 0), 3);
  EXPECT_EQ(renderer->spriteCount(), bar->getFrameQuads().quads.size());
  bar->drawOverlay(*renderer, queue, PixelVector(10, 0), 4);
  // Sprites pile up across calls, so those of the fill begin right after the frame's. The count is
  // asserted because the next line indexes by it.
  ASSERT_EQ(renderer->spriteCount(), bar->getFrameQuads().quads.size() + bar->getFillQuads().quads.size());
  const SpriteInstance& fill = renderer->sprites()[bar->getFrameQuads().quads.size()];
  // Origin 10 plus the left corner's 3. The depth follows the layer passed to drawOverlay(), one
  // above the frame's.
  EXPECT_FLOAT_EQ(fill.position[0], 13);
  EXPECT_FLOAT_EQ(fill.z, depthOf(0, 4));
}

}  // namespace
}  // namespace torvo::test
