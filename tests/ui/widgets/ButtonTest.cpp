/*
 * Checks a button's layout, click handling and sizing by reading its text record and size after
 * each step. Clicks are sent through a parent group, so they take the route of real input: the
 * group passes an event on, the button arms on a press and fires onActivate on a left release.
 * Hover changes come from a separate updateHover call and can cancel an armed press. The sizing
 * tests use a button without a parent and therefore apply the stylesheet to it themselves.
 */
#include "FixedGlyphs.h"
#include "SdlInput.h"
#include "ui/UiFixture.h"

#include "support/LuaRun.h"
#include "ui/ElementGroup.h"
#include "ui/screens/UIManager.h"
#include "ui/widgets/Button.h"

namespace torvo::test {
namespace {

// A button at (10, 10) in a group at the origin; glyphs are 10 wide and as high as the font size.
class ButtonTest : public UiTest {
protected:
  void SetUp() override {
    // The background is cut from nine 4 x 4 cells. Only the pressed state has its own colour and
    // text offset, so a change in the text colour shows that the state's style was applied.
    sheet = style(R"(return {fontSize = {button = 10}, padding = {button = Padding.new(3, 5, 3, 5)},
                           imageData = {button = ExpandData.new(PixelRect.new(0, 0, 4, 4), PixelRect.new(4, 0, 4, 4),
                               PixelRect.new(8, 0, 4, 4), PixelRect.new(0, 4, 4, 4), PixelRect.new(4, 4, 4, 4),
                               PixelRect.new(8, 4, 4, 4), PixelRect.new(0, 8, 4, 4), PixelRect.new(4, 8, 4, 4),
                               PixelRect.new(8, 8, 4, 4), PixelVector.new(0, 0))},
                           fontColor = {button = Color.new(255, 255, 255), ['button:pressed'] = Color.new(255, 0, 0)},
                           textOffset = {['button:pressed'] = PixelVector.new(1, 1)}})");
    group = std::make_shared<ElementGroup>("g", PixelVector(200, 100));
    group->setStylesheet(sheet);
    button = std::make_shared<Button>("b", "OK");
    // The padding's first and last values are top and left, which puts the button at (10, 10).
    group->add(button, Alignment::TopLeft, Padding(10, 0, 0, 10));
    button->onActivate.listen([this](binding::Object) {
      ++activations;
      return true;
    });
  }
  void TearDown() override {
    group.reset();
    button.reset();
    UiTest::TearDown();
  }

  // Returns whether the group reports the event as consumed.
  bool send(const SDL_Event& event, PixelVector mouse) { return group->handleEvent(mouse, event); }

  FixedGlyphs glyphs;
  std::shared_ptr<Stylesheet> sheet;
  std::shared_ptr<ElementGroup> group;
  std::shared_ptr<Button> button;
  int activations = 0;
  // The button covers x 10 to 40 and y 10 to 26, so this point is on it. The other one is still
  // inside the 200 x 100 group but off the button.
  const PixelVector over{15, 15};
  const PixelVector away{150, 80};
};

TEST_F(ButtonTest, LaysOutTextOnItsFrame) {
  // "OK": 20 x 10, padding 5 + 5 across and 3 + 3 down.
  EXPECT_EQ(button->getArea(), PixelRect(10, 10, 30, 16));
  // Relative to the button, not to the group: the centre of 30 x 16 is (15, 8), less half of the
  // 20 x 10 text.
  EXPECT_EQ(button->getTextRecord().position, PixelVector(5, 3));  // 15 - 10, 8 - 5
  EXPECT_EQ(button->getBackground().quads.size(), 9u);  // background, corners, edges
  EXPECT_EQ(button->getTextRecord().color, Color(255, 255, 255));
}

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOverTheButton) {
  input::Modifiers none(KMOD_NONE);
  send(input::release(), over);  // a release without a press fires nothing
  EXPECT_EQ(activations, 0);

  EXPECT_FALSE(send(input::press(), over));  // never consumed
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(button->getTextRecord().color, Color(255, 0, 0));  // the "pressed" style
  EXPECT_TRUE(send(input::release(), over));
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(button->isPressed());

  // Press, move off, come back and release: dragging off cancelled the click.
  group->updateHover(over);
  send(input::press(), over);
  // Leaving is noticed through the hover update, not through a mouse event; it disarms the button,
  // and coming back does not arm it again. The count therefore stays at 1 from here to the end of
  // the test.
  group->updateHover(away);
  EXPECT_FALSE(button->isPressed());
  group->updateHover(over);
  send(input::release(), over);
  EXPECT_EQ(activations, 1);

  // Any button arms it, but only the left release activates.
  send(input::press(SDL_BUTTON_RIGHT), over);
  EXPECT_TRUE(button->isPressed());
  send(input::release(SDL_BUTTON_RIGHT), over);
  EXPECT_EQ(activations, 1);

  // Hiding the parent cancels the press.
  group->hide();
  EXPECT_FALSE(button->isPressed());
  group->show();

  // A disabled button does not even arm, so no later release could activate it.
  button->disable();
  send(input::press(), over);
  EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonTest, HighlightRequestsThePointingCursorWhileEnabled) {
  // The button is never handed this manager; its cursor requests reach it all the same.
  UIManager manager;
  button->highlight();
  EXPECT_EQ(manager.getRequestedCursor(), CursorType::Point);
  button->unhighlight();
  EXPECT_EQ(manager.getRequestedCursor(), CursorType::Basic);
  // Disabling blocks the cursor request but not the highlight itself, so the two are checked
  // separately.
  button->disable();
  button->highlight();
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(manager.getRequestedCursor(), CursorType::Basic);
}

// One sizing example: the Lua text in size is pasted into the stylesheet, and expected is the
// button's whole size in pixels.
struct SizeCase {
  const char* name;
  float uiScale;
  const char* size;  // the "size" style, Lua
  const char* text;
  PixelVector expected;
};

class ButtonSize : public UiTest, public testing::WithParamInterface<SizeCase> {
protected:
  FixedGlyphs glyphs;
};

TEST_P(ButtonSize, FitsTextPaddingAndMinimum) {
  const SizeCase& c = GetParam();
  // Set before the styles are applied, so that the padding is resolved at this scale.
  ui::setUiScale(c.uiScale);
  auto sheet = style(std::string("return {fontSize = {button = 10}, padding = {button = Padding.new(2, 4, 2, 4)}, size = {button = ") +
                     c.size + "}}");
  auto button = std::make_shared<Button>("b", c.text);
  button->setStylesheet(sheet);
  button->applyStyles();
  button->refreshAttributes();
  EXPECT_EQ(button->getSize(), c.expected);
}

// "Play" is 40 x 10, and the padding makes it 48 x 14. The minimum works on each axis alone: (200,
// 0) widens the button but leaves its height at 14. At scale 2 only the padding doubles, 40 + 8 +
// 8 = 56 by 10 + 4 + 4 = 18, and a minimum of 100 x 40 is still taken as plain pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonSize,
    testing::Values(SizeCase{"FitsText", 1.0f, "PixelVector.new(0, 0)", "Play", {48, 14}},
                    SizeCase{"MinimumWidth", 1.0f, "PixelVector.new(200, 0)", "Play", {200, 14}},
                    SizeCase{"TextWiderThanMinimum", 1.0f, "PixelVector.new(30, 0)", "Play", {48, 14}},
                    SizeCase{"MinimumIsNotScaled", 2.0f, "PixelVector.new(100, 40)", "Play", {100, 40}},
                    SizeCase{"PaddingScales", 2.0f, "PixelVector.new(0, 0)", "Play", {56, 18}}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, ButtonKeepsTextPlaceUntilItsSizeChanges) {
  FixedGlyphs glyphs;
  auto sheet = style(R"(return {fontSize = {button = 10, ['button:highlighted'] = 20}, size = {button = PixelVector.new(100, 40)},
                               fontOutlineColor = {button = Color.new(9, 9, 9)}})");
  auto button = std::make_shared<Button>("b", "Go");
  button->setStylesheet(sheet);
  button->applyStyles();
  button->refreshAttributes();
  // "Go" is 20 x 10 in a 100 x 40 button: 50 - 20 / 2 and 20 - 10 / 2.
  EXPECT_EQ(button->getTextRecord().position, PixelVector(40, 15));
  EXPECT_EQ(button->getTextRecord().outlineColor, Color(0, 0, 0));  // no outline: the colour stays
  button->highlight();  // a bigger font in the same fixed size
  EXPECT_EQ(button->getTextRecord().size, 20u);
  // Centring the 20-pixel font would give y = 10. The button's size did not change, so the old
  // place is kept and the text does not jump on hover.
  EXPECT_EQ(button->getTextRecord().position, PixelVector(40, 15));
  button->setText("Gone");  // a new text lays out again
  EXPECT_EQ(button->getTextRecord().position, PixelVector(30, 10));  // 50 - 40 / 2, 20 - 20 / 2
}

// The model brings back the text saved before setText, so "Stop" turns into "Play" again. The
// final 0 shows that neither changing nor loading the text counts as an activation.
TEST_F(UiTest, ButtonLuaType) {
  FixedGlyphs glyphs;
  EXPECT_EQ(runLua(luaState(), R"(
      local b = Button.new('b', 'Play')
      local fired = 0
      b.onActivate:listen(function() fired = fired + 1 end)
      local m = {}
      b:saveToModel(m)
      b:setText('Stop')
      local before = b:getText()
      b:loadFromModel(m)
      return before .. ' ' .. b:getText() .. ' ' .. m.text .. ' ' .. tostring(b:isEnabled()) .. ' ' .. fired)"),
            "Stop Play Play true 0");
}

}  // namespace
}  // namespace torvo::test
