/*
 * Checks how image, animated image, panel and section widgets derive their size, colour, frames
 * and quads from styles, atlas regions and models. A typical test registers a region, builds a
 * stylesheet from a Lua table, passes the widget through one styling helper and reads back the
 * sprite or size it ended with. Two fixtures add shared state: one registers a three-frame
 * animation that is driven with made-up frame times, the other runs a renderer on the recording
 * backend and counts what a panel draws. Lua snippets exercise the script bindings and the round
 * trip through models.
 */
#include "ui/UiFixture.h"

#include "core/animation/Animations.h"
#include "core/image/Atlases.h"
#include "support/CaptureLog.h"
#include "system/render/RenderFixture.h"
#include "ui/widgets/Image.h"
#include "ui/widgets/Panel.h"

namespace torvo::test {
namespace {

// The rectangle starts at the origin, so a test's arithmetic needs only width and height. The same
// key finds the returned id again through atlases::get.
uint16_t region(const char* key, int32_t width, int32_t height) {
  return atlases::add(HashString(key), "", PixelRect(0, 0, width, height));
}

// The order matters: the sheet has to be attached before applyStyles can use it, and
// refreshAttributes then carries the styled values into the element. Returning the concrete type
// lets callers wrap a make_shared directly.
template <class T>
std::shared_ptr<T> styled(std::shared_ptr<T> element, const std::shared_ptr<Stylesheet>& sheet) {
  element->setStylesheet(sheet);
  element->applyStyles();
  element->refreshAttributes();
  return element;
}

TEST_F(UiTest, ImageSizesToRegionScaleAndUiScale) {
  // The UI scale multiplies the styled scale: 2 x 1.5 = 3, so the 10 x 7 region measures 30 x 21.
  ui::setUiScale(1.5f);
  auto sheet = style("return {scale = {image = Vector.new(2, 2), small = Vector.new(0.5, 0.5)}}");
  auto image = styled(std::make_shared<Image>("i", region("ui.test.10x7", 10, 7)), sheet);
  EXPECT_EQ(image->getSprite().scale, Vector(3, 3));
  EXPECT_EQ(image->getSize(), PixelVector(30, 21));
  ui::setUiScale(2.0f);
  // An existing image takes the new scale through this call: 2 x 2 = 4 gives 40 x 28.
  image->onScaleChanged(2.0f);
  EXPECT_EQ(image->getSize(), PixelVector(40, 28));

  ui::setUiScale(1.0f);
  // The style key matching the id wins over the one for the type. Half of 3 is 1.5 and the
  // fraction is dropped, hence 1 x 1.
  auto small = styled(std::make_shared<Image>("small", region("ui.test.3x3", 3, 3)), sheet);
  EXPECT_EQ(small->getSize(), PixelVector(1, 1));

  // Taking the region away keeps the last size instead of collapsing the image to 0 x 0.
  small->setAtlas(atlases::None);
  EXPECT_EQ(small->getSize(), PixelVector(1, 1));
  small->refreshAttributes();
  EXPECT_EQ(small->getSprite().atlas, atlases::None);  // customized: styles cannot bring one back

  auto bare = styled(std::make_shared<Image>("bare"), sheet);
  bare->resize(5, 5);
  EXPECT_EQ(bare->getSprite().atlas, atlases::None);
  EXPECT_EQ(bare->getSize(), PixelVector(5, 5));
}

TEST_F(UiTest, ImageColorAndModel) {
  CaptureLog log;
  auto sheet = style("return {color = {image = Color.new(255, 255, 255), ['image:highlighted'] = Color.new(0, 255, 0)},"
                     " scale = {image = Vector.new(1, 1)}}");
  auto image = styled(std::make_shared<Image>("i"), sheet);
  const uint16_t atlas = region("ui.test.model", 4, 4);
  luaState().set("i", image);
  // A colour that came from the stylesheet is not written to the model; one set on the image
  // itself is, as the 9 further down shows.
  EXPECT_EQ(runLua(luaState(), "local m = {}; i:saveToModel(m); return tostring(m.texture) .. ' ' .. tostring(m.color)"),
            "nil nil");
  // An own colour outranks the styles, so highlighting does not turn the image green.
  image->setColor(Color(9, 9, 9));
  image->highlight();
  EXPECT_EQ(image->getColor(), Color(9, 9, 9));
  EXPECT_EQ(image->getSprite().color, Color(9, 9, 9));
  image->setAtlas(atlas);
  EXPECT_EQ(runLua(luaState(), "local m = {}; i:saveToModel(m); local copy = Image.new('copy'); copy:loadFromModel(m);"
                               "local c = copy:getColor(); return m.texture .. ' ' .. c.r"),
            std::to_string(atlas) + " 9");
  // A region id from another session that names nothing now is refused.
  EXPECT_EQ(runLua(luaState(), "i:loadFromModel({texture = 65000}); i = nil"), "");
  EXPECT_TRUE(log.mentions("names no atlas region (65000)"));
  EXPECT_EQ(image->image.atlas, atlas);
  // Angle and origin affect the sprite alone; the size stays that of the unrotated region.
  image->setAngle(30);
  image->setOrigin(Vector(2, 2));
  EXPECT_EQ(image->getSprite().angle, 30.0f);
  EXPECT_EQ(image->getSize(), PixelVector(4, 4));
}

// Each frame lasts 100 ms. Looping is styled by id, so an image made with an id other than
// "looping" plays once and finishes.
class AnimatedImages : public UiTest {
protected:
  void SetUp() override {
    Animation record;
    record.name = HashString("ui.test.blink");
    for (const char* key : {"ui.test.frame0", "ui.test.frame1", "ui.test.frame2"}) {
      record.frames.push_back({region(key, 8, 6), 100});
    }
    record.duration = 300;
    animation::add(record.name, record);
    sheet = style("return {scale = {animatedImage = Vector.new(1, 1)}, loop = {looping = true}}");
  }
  std::shared_ptr<AnimatedImage> make(const char* id) {
    return styled(std::make_shared<AnimatedImage>(id, HashString("ui.test.blink")), sheet);
  }
  // FrameTime is built from microseconds: 112.6 ms becomes 112600, and anything finer is cut off
  // by the cast.
  static FrameTime ms(float milliseconds) { return FrameTime(static_cast<uint32_t>(milliseconds * 1000)); }
  std::shared_ptr<Stylesheet> sheet;
};

TEST_F(AnimatedImages, StepsOneFrameAtATime) {
  auto image = make("a");
  // Six updates add up to 96 ms, short of the first frame's 100. The seventh makes 112, which
  // moves to frame 1 and carries 12 ms over.
  for (int i = 0; i < 6; ++i) image->update({}, ms(16));
  EXPECT_EQ(image->getFrameIndex(), 0u);
  image->update({}, ms(16));
  EXPECT_EQ(image->getFrameIndex(), 1u);
  EXPECT_FLOAT_EQ(image->getFrameTime(), 12);
  EXPECT_EQ(image->getSprite().atlas, atlases::get(HashString("ui.test.frame1")));

  auto slow = make("b");
  // One update moves by one frame at most: 250 ms leave frame 0 with 150 still in hand, so an
  // update of 0 ms is then enough for the next step.
  slow->update({}, ms(250));
  EXPECT_EQ(slow->getFrameIndex(), 1u);
  EXPECT_FLOAT_EQ(slow->getFrameTime(), 150);
  slow->update({}, ms(0));
  EXPECT_EQ(slow->getFrameIndex(), 2u);
}

TEST_F(AnimatedImages, FinishingHidesAndPlayStartsAgain) {
  auto image = make("a");
  // Reaching exactly 100 ms already ends a frame, so the third update finishes the animation. The
  // sprite keeps the last frame although the element is hidden.
  for (int i = 0; i < 3; ++i) image->update({}, ms(100));
  EXPECT_FALSE(image->isPlaying());
  EXPECT_TRUE(image->isHidden());
  EXPECT_EQ(image->getSprite().atlas, atlases::get(HashString("ui.test.frame2")));
  image->play();  // from the first frame, never past the last
  EXPECT_TRUE(image->isVisible());
  EXPECT_EQ(image->getFrameIndex(), 0u);
  image->update({}, ms(100));
  EXPECT_EQ(image->getFrameIndex(), 1u);

  auto looping = make("looping");
  // The times run 130 (frame 1, 30 over), 160 (frame 2, 60 over), 190 (back to frame 0). Wrapping
  // round drops the remaining 90 ms, so the loop starts at 0.
  for (int i = 0; i < 3; ++i) looping->update({}, ms(130));
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_EQ(looping->getFrameIndex(), 0u);
  EXPECT_FLOAT_EQ(looping->getFrameTime(), 0);

  looping->pause();
  looping->update({}, ms(500));
  EXPECT_EQ(looping->getFrameIndex(), 0u);
  looping->stop();
  EXPECT_TRUE(looping->isHidden());
  EXPECT_FALSE(looping->isPlaying());
}

TEST_F(AnimatedImages, ModelsAndNamesAreChecked) {
  CaptureLog log;
  auto image = make("a");
  // Frame 1 is entered with 12.6 ms over. The model holds whole milliseconds, rounded, so loading
  // it back gives 13.
  image->update({}, ms(112.6f));
  luaState().set("a", image);
  EXPECT_EQ(runLua(luaState(), "local m = {}; a:saveToModel(m); a:loadFromModel(m); return m.frameIndex"), "1");
  EXPECT_FLOAT_EQ(image->getFrameTime(), 13);
  EXPECT_EQ(runLua(luaState(), "a:loadFromModel({frameIndex = 99, playing = true}); a = nil"), "");
  EXPECT_EQ(image->getFrameIndex(), 0u);
  EXPECT_TRUE(log.mentions("frame 99 of the model is past the animation's 3 frames"));

  // An unknown name is reported on construction and leaves the image without frames; update, play
  // and another failed set must all cope with that. A later set with a known name starts at its
  // first frame.
  auto unknown = std::make_shared<AnimatedImage>("u", HashString("ui.test.missing"));
  EXPECT_TRUE(log.mentions("no animation named \"ui.test.missing\""));
  unknown->update({}, ms(100));
  unknown->play();
  unknown->set(HashString("ui.test.missing"));
  EXPECT_EQ(unknown->getSprite().atlas, atlases::None);
  unknown->set(HashString("ui.test.blink"));
  EXPECT_EQ(unknown->getSprite().atlas, atlases::get(HashString("ui.test.frame0")));
  EXPECT_EQ(runLua(luaState(), "local a = AnimatedImage.new('x', 'ui.test.blink'); a:pause(); a:play(); a:stop(); return tostring(a:isHidden())"),
            "true");
}

// The 24 x 24 frame region is cut into nine 8 x 8 cells, while the pressed state gets an empty
// ExpandData, so that a state change also changes the frame.
class PanelDrawing : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    const ResourceHandle texture = resource::registerTexture({7, 64, 64});
    atlases::registerRegion(HashString("ui.test.frame"), "", texture, {0, 0, 24, 24});
    renderer->setCurrentLayer(std::make_shared<RenderLayer>());
    binding::CallResult result = luaState().run(R"(
        local r = function(x, y) return PixelRect.new(x, y, 8, 8) end
        return {image = {panel = 'ui.test.frame'}, fillBackground = {panel = true},
                data = {panel = ExpandData.new(r(0,0), r(8,0), r(16,0), r(0,8), r(8,8), r(16,8), r(0,16), r(8,16), r(16,16), PixelVector.new(0, 0)),
                        ['panel:pressed'] = ExpandData.new()}})");
    // The result is read as a table below, so a script error has to end the set-up here.
    ASSERT_TRUE(result.valid()) << result.error();
    sheet = std::make_shared<Stylesheet>();
    sheet->load(binding::Object(result.lua(), result.index(0)));
  }
  // The sheet is released first, while what the base fixture owns still exists.
  void TearDown() override {
    sheet.reset();
    RenderFixture::TearDown();
  }
  std::shared_ptr<Stylesheet> sheet;
};

TEST_F(PanelDrawing, FrameIsBuiltOnlyWhenItChanges) {
  auto panel = styled(std::make_shared<Panel>("p", PixelVector(32, 32)), sheet);
  DrawQueue queue;
  panel->add(std::make_shared<Element>("child"));
  panel->draw(*renderer, queue, {0, 0}, 0);
  EXPECT_EQ(panel->getBackground().quads.size(), 9u);  // background, corners, edges
  EXPECT_EQ(renderer->spriteCount(), 9);
  EXPECT_EQ(queue.size(), 1u);  // the child comes after the frame
  // An unchanged buffer address after the second draw, together with the clear dirty flag, shows
  // that the quads were kept.
  const UIQuad* built = panel->getBackground().quads.data();
  panel->resize(32, 32);
  EXPECT_FALSE(panel->isDirty());
  panel->draw(*renderer, queue, {0, 0}, 0);
  EXPECT_EQ(panel->getBackground().quads.data(), built);
  // Quad 0 is the background and 1 to 4 are the corners, so 5 is the first edge. Its width is 40
  // less two 8-pixel corners, 24.
  panel->resize(40, 32);
  EXPECT_TRUE(panel->isDirty());
  panel->draw(*renderer, queue, {0, 0}, 0);
  EXPECT_EQ(panel->getBackground().quads[5].size, PixelVector(24, 8));  // the top edge follows the width

  auto empty = styled(std::make_shared<Panel>("e"), sheet);
  empty->setState(ElementState::Visible | ElementState::Pressed);  // another frame while 0 x 0
  EXPECT_TRUE(empty->isDirty());  // never built yet
  panel->setState(ElementState::Visible | ElementState::Pressed);
  EXPECT_TRUE(panel->isDirty());
}

TEST_F(UiTest, SectionFromLua) {
  // Width and height are joined without a separator, as are top and left, so each "00" is two
  // zeros. Passing a size to the constructor is what makes the width fixed.
  EXPECT_EQ(runLua(luaState(), R"(
      local s = Section.new(SectionType.Footer, 'f')
      local p = s:getPadding()
      local a = s:getArea()
      return s:getSectionType() .. ' ' .. a.width .. a.height .. ' ' .. p.top .. p.left .. ' ' .. tostring(s:hasFixedWidth()) ..
             ' ' .. tostring(Section.new(SectionType.Header, 'h', PixelVector.new(5, 5), Padding.new(1), true):hasFixedWidth()))"),
            "4 00 00 false true");
  EXPECT_EQ(runLua(luaState(), "local p = Panel.new('p', PixelVector.new(10, 10)); p:add(Label.new('l', 'x')); return p:getArea().width"), "10");
}

}  // namespace
}  // namespace torvo::test
