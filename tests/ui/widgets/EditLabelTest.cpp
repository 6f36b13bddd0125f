/*
 * Tests a single-line text field by feeding it SDL events and comparing its text, caret, selection
 * and the order of its events. Every field is built by one helper that attaches listeners writing
 * to a shared list, so the list shows order across event kinds as well as missing or extra events.
 * A field needs focus before it takes typed text, and gaining or losing focus switches SDL text
 * input on or off. Indices count characters, not bytes. The selection index is the fixed end of a
 * selection and the caret its moving end.
 */
#include "FixedGlyphs.h"
#include "SdlInput.h"
#include "ui/UiFixture.h"

#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "ui/screens/UIManager.h"
#include "ui/widgets/EditLabel.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace torvo::test {
namespace {

// A 200 x 20 field at the origin; glyphs are 10 wide (a space 5), the widest 10, so the text area
// (200 + 3) holds twenty glyphs. SDL video runs (offscreen) for text input and the clipboard.
class EditLabelTest : public UiTest {
protected:
  void SetUp() override {
    // Video has to run before any field gains focus, because focusing starts SDL text input.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    field = make("return {fontSize = {editLabel = 10}, size = {editLabel = PixelVector.new(200, 20)}}");
    // The modifier state is global in SDL; clearing it keeps keys held by an earlier test out of
    // this one.
    SDL_SetModState(KMOD_NONE);
  }
  void TearDown() override {
    // The field goes first, while SDL video is still running.
    field.reset();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    UiTest::TearDown();
  }

  // Builds a styled field whose four events are recorded. Tests that need another style assign the
  // result to field again; the new field writes to the same list.
  std::shared_ptr<EditLabel> make(const std::string& styles, const std::string& placeholder = "Name") {
    auto made = EditLabel::create("field", placeholder);
    made->setStylesheet(style(styles));
    made->applyStyles();
    made->refreshAttributes();
    made->onTextChange.listen([this](binding::Object, const std::string& text) {
      events.push_back("change " + text);
      return true;
    });
    made->onTextSubmit.listen([this](binding::Object, const std::string& text) {
      events.push_back("submit " + text);
      return true;
    });
    made->onGainFocus.listen([this](binding::Object) {
      events.push_back("gain");
      return true;
    });
    made->onLoseFocus.listen([this](binding::Object) {
      events.push_back("lose");
      return true;
    });
    return made;
  }

  bool send(const SDL_Event& event, PixelVector mouse = {5, 5}) { return field->handleEvent(mouse, event); }
  // The modifiers are held only while this one key is sent, so a following plain key is not
  // affected.
  bool key(SDL_Keycode sym, SDL_Keymod held = KMOD_NONE) {
    input::Modifiers mods(held);
    return send(input::key(sym));
  }
  // Expects the event to be consumed, which also holds for text the focused field refuses, such as
  // a broken sequence or a tab. Whether it was inserted has to be checked through getText.
  void type(const std::string& text) { EXPECT_TRUE(send(input::text(text))); }
  // Starts a test from a focused field with the caret behind the text. The focus event is cleared
  // away, so the list holds only what the test itself causes.
  void focusWith(const std::string& text) {
    field->setText(text);
    field->setFocus(true);
    events.clear();
  }

  FixedGlyphs glyphs;
  std::shared_ptr<EditLabel> field;
  std::vector<std::string> events;
};

TEST_F(EditLabelTest, ShowsPlaceholderUntilTyped) {
  EXPECT_EQ(field->getArea(), PixelRect(0, 0, 200, 20));
  EXPECT_TRUE(field->isShowingPlaceholder());
  EXPECT_EQ(field->getShownText(), "Name");
  // Without focus the text event is passed on and changes nothing, so no "change" comes before
  // "gain" in the list below.
  EXPECT_FALSE(send(input::text("a")));  // not focused: not ours
  EXPECT_EQ(field->getText(), "");
  EXPECT_FALSE(send(input::release(), {20, 5}));  // a click focuses it
  EXPECT_TRUE(field->hasFocus());
  EXPECT_TRUE(SDL_IsTextInputActive());
  type("a");
  EXPECT_EQ(field->getShownText(), "a");
  EXPECT_FALSE(field->isShowingPlaceholder());
  EXPECT_EQ(events, (std::vector<std::string>{"gain", "change a"}));
}

TEST_F(EditLabelTest, SelectAllThenTypingReplacesTheText) {
  focusWith("hello");
  EXPECT_TRUE(key(SDLK_a, KMOD_LCTRL));
  // Anchor at 0 and caret at 5: select all leaves the caret at the end.
  EXPECT_EQ(field->getSelectionIndex(), 0);
  EXPECT_EQ(field->getCaretIndex(), 5);
  type("x");
  EXPECT_EQ(field->getText(), "x");
  EXPECT_EQ(field->getCaretIndex(), 1);
  EXPECT_FALSE(field->hasSelection());
  // Replacing a selection is reported once with the final text, not as a deletion followed by an
  // insertion.
  EXPECT_EQ(events, (std::vector<std::string>{"change x"}));
}

TEST_F(EditLabelTest, WordJumps) {
  focusWith("hello world");
  std::vector<int32_t> carets;
  for (SDL_Keycode sym : {SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}) {
    // The caret starts at 11, behind the text. The first jump left stops in front of the space at
    // 5 and the second at 0; the first jump right stops at the space again.
    EXPECT_TRUE(key(sym, KMOD_RCTRL));
    carets.push_back(field->getCaretIndex());
  }
  EXPECT_EQ(carets, (std::vector<int32_t>{5, 0, 5, 6, 7}));
  EXPECT_TRUE(key(SDLK_LEFT, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT)));  // Shift selects
  // The anchor stays where the caret was, at 7, while the caret jumps to 5.
  EXPECT_EQ(field->getSelectionIndex(), 7);
  EXPECT_EQ(field->getCaretIndex(), 5);
  EXPECT_TRUE(key(SDLK_RIGHT));  // a plain move collapses the selection to its far end
  EXPECT_EQ(field->getCaretIndex(), 7);
  EXPECT_FALSE(field->hasSelection());
}

TEST_F(EditLabelTest, EscapeAndReturnOrderTheirEvents) {
  focusWith("abc");
  EXPECT_TRUE(key(SDLK_RETURN));
  // The submit comes while the field is still focused; only then does Return drop the focus. The
  // text is kept, whereas Escape below empties it.
  EXPECT_EQ(events, (std::vector<std::string>{"submit abc", "lose"}));
  EXPECT_FALSE(SDL_IsTextInputActive());
  events.clear();
  field->setFocus(true);
  EXPECT_TRUE(key(SDLK_ESCAPE));
  EXPECT_EQ(field->getText(), "");
  EXPECT_TRUE(field->isShowingPlaceholder());
  EXPECT_EQ(events, (std::vector<std::string>{"gain", "lose"}));  // no change event for a cancel
}

// Typing, moving and deleting count code points; nothing invalid is stored.
TEST_F(EditLabelTest, MultiByteTypingAndDeleting) {
  field->setFocus(true);
  type("\xC3\xA9");          // é
  type("\xE6\x97\xA5z");     // 日 and z in one input
  type("\xC3");              // a broken sequence is refused whole
  EXPECT_EQ(field->getText(), "\xC3\xA9\xE6\x97\xA5z");
  // Three characters stored in six bytes (2 + 3 + 1). The offsets have one entry more than there
  // are characters, as they mark the boundaries, including both ends.
  EXPECT_EQ(field->getCaretIndex(), 3);
  EXPECT_EQ(field->getOffsets(), (std::vector<int32_t>{0, 10, 20, 30}));
  // Moves the caret from 3 to 2, between the second character and the z, so that Backspace removes
  // all three bytes of that character and leaves the caret at 1.
  EXPECT_TRUE(key(SDLK_LEFT));
  EXPECT_TRUE(key(SDLK_BACKSPACE));
  EXPECT_EQ(field->getText(), "\xC3\xA9z");
  EXPECT_EQ(field->getCaretIndex(), 1);
  EXPECT_TRUE(key(SDLK_LEFT, KMOD_LSHIFT));
  EXPECT_TRUE(key(SDLK_DELETE));  // the selected é
  EXPECT_EQ(field->getText(), "z");
  // The refused byte has no entry: input that is dropped raises no change event.
  EXPECT_EQ(events, (std::vector<std::string>{"gain", "change \xC3\xA9", "change \xC3\xA9\xE6\x97\xA5z",
                                              "change \xC3\xA9z", "change z"}));
}

TEST_F(EditLabelTest, LimitsCountCharacters) {
  field = make("return {fontSize = {editLabel = 10}, size = {editLabel = PixelVector.new(200, 20)}, maxCharacters = {editLabel = 3}}");
  field->setFocus(true);
  type("\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5");  // four 日: three fit
  EXPECT_EQ(field->getText(), "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5");
  // One character of three is used although it takes two bytes, so two of the three pasted ones
  // still fit.
  field->setText("\xC3\xA9");
  SDL_SetClipboardText("\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_TRUE(key(SDLK_v, KMOD_LCTRL));
  EXPECT_EQ(field->getText(), "\xC3\xA9\xC3\xA9\xC3\xA9");  // the paste is cut to what is left
}

TEST_F(EditLabelTest, ChangeEventsOnlyForChanges) {
  focusWith("ab");
  EXPECT_TRUE(key(SDLK_DELETE));  // at the end
  EXPECT_TRUE(key(SDLK_HOME));
  EXPECT_TRUE(key(SDLK_BACKSPACE));  // at the start
  // Without maxCharacters the width is the limit: twenty 10-pixel glyphs take 200 of 203 pixels,
  // and one more would need 210.
  field->setText(std::string(20, 'w'));  // the field is full
  field->setFocus(false);
  field->setFocus(true);
  events.clear();
  SDL_SetClipboardText("abc");
  // The paste shortcut is consumed even when nothing fits, but it raises no event; the same goes
  // for the typed letter after it.
  EXPECT_TRUE(key(SDLK_v, KMOD_LCTRL));
  type("q");
  EXPECT_EQ(field->getText(), std::string(20, 'w'));
  EXPECT_TRUE(events.empty());
  // Selects the last character, so that input which wrongly counted as typing would delete it.
  EXPECT_TRUE(key(SDLK_LEFT, KMOD_LSHIFT));
  type("\t");  // a control character is no input at all: the selection stays
  EXPECT_TRUE(field->hasSelection());
  field->setText("12");  // scripts set text without an event
  EXPECT_TRUE(events.empty());
}

TEST_F(EditLabelTest, ClipboardRoundTripAndPastedLineBreaks) {
  focusWith("copy me");
  // From 7 the jump lands at 4, in front of the space, so the space belongs to the selection.
  EXPECT_TRUE(key(SDLK_LEFT, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT)));  // select "me"... up to the space
  EXPECT_TRUE(key(SDLK_c, KMOD_LCTRL));
  // SDL hands over a buffer that the caller must release with SDL_free.
  char* copied = SDL_GetClipboardText();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::string(copied), " me");
  SDL_free(copied);
  // Cutting works on the selection that copying left in place. Copying itself adds no event, so
  // the list at the end holds only the cut and the paste.
  EXPECT_TRUE(key(SDLK_x, KMOD_LCTRL));
  EXPECT_EQ(field->getText(), "copy");
  SDL_SetClipboardText("a\r\nb\tc\x01\nd");
  EXPECT_TRUE(key(SDLK_v, KMOD_LCTRL));
  // The CR LF pair turns into two visible characters, a backslash and an n, which keeps the field
  // on one line. The tab, the control byte and the later single LF are dropped. The caret ends at
  // 4 + 6 = 10.
  EXPECT_EQ(field->getText(), "copya\\nbcd");
  EXPECT_EQ(field->getCaretIndex(), 10);
  EXPECT_EQ(events, (std::vector<std::string>{"change copy", "change copya\\nbcd"}));
}

TEST_F(EditLabelTest, NumericFieldStepsWithKeysAndThrottledWheel) {
  field = make("return {fontSize = {editLabel = 10}, size = {editLabel = PixelVector.new(200, 20)}, numericOnly = {editLabel = true}}");
  EXPECT_TRUE(send(input::wheel(1)));  // unfocused, over the field: empty text counts as 0
  EXPECT_EQ(field->getText(), "1");
  EXPECT_TRUE(send(input::wheel(1)));  // within 30 ms: consumed, ignored
  EXPECT_EQ(field->getText(), "1");
  // 31000 microseconds is 31 ms, just past the 30 ms pause between wheel steps.
  field->update({}, FrameTime(31000));
  EXPECT_TRUE(send(input::wheel(-1)));
  EXPECT_EQ(field->getText(), "0");
  EXPECT_FALSE(send(input::wheel(1), {300, 5}));  // elsewhere: not ours
  field->setFocus(true);
  type("a");  // refused
  type("7");
  // The digit is added behind the 0 as typed; the leading zero is not removed.
  EXPECT_EQ(field->getText(), "07");
  events.clear();
  EXPECT_TRUE(key(SDLK_LEFT, KMOD_LSHIFT));
  type("b");  // refused, but the selection it replaced is gone: that change is reported
  EXPECT_EQ(field->getText(), "0");
  EXPECT_EQ(events, (std::vector<std::string>{"change 0"}));
  type("7");
  // Stepping reads "07" as 7 and writes back the number 8, which also drops the leading zero.
  EXPECT_TRUE(key(SDLK_UP));
  EXPECT_EQ(field->getText(), "8");
  field->setText(".");
  EXPECT_TRUE(key(SDLK_DOWN));  // no number to step
  EXPECT_EQ(field->getText(), ".");
  SDL_SetClipboardText("x");
  EXPECT_TRUE(key(SDLK_v, KMOD_LCTRL));  // pasting is not filtered
  EXPECT_EQ(field->getText(), ".x");

  // A field that is not numeric still consumes the wheel over it but keeps its text, while the Up
  // key is passed on even with focus.
  auto plain = make("return {size = {editLabel = PixelVector.new(200, 20)}}");
  EXPECT_TRUE(plain->handleEvent({5, 5}, input::wheel(1)));
  EXPECT_EQ(plain->getText(), "");
  plain->setFocus(true);
  EXPECT_FALSE(plain->handleEvent({5, 5}, input::key(SDLK_UP)));
}

TEST_F(EditLabelTest, HiddenOrDisabledFieldDropsFocus) {
  UIManager manager;
  field->highlight();
  EXPECT_EQ(manager.getRequestedCursor(), CursorType::TextInput);
  field->unhighlight();
  EXPECT_EQ(manager.getRequestedCursor(), CursorType::Basic);
  // The unary plus turns each lambda into a plain function pointer. Lambdas all have different
  // types, so the list could not be deduced without it.
  for (auto drop : {+[](EditLabel& f) { f.hide(); }, +[](EditLabel& f) { f.disable(); },
                    +[](EditLabel& f) { f.parentHidden(); }}) {
    // Undoes the previous pass, which may have left the field hidden or disabled.
    field->show();
    field->enable();
    field->setFocus(true);
    ASSERT_TRUE(SDL_IsTextInputActive());
    // Removes the "gain" from focusing, so the check below demands exactly one "lose" for each way
    // of dropping the field.
    events.clear();
    drop(*field);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(events, (std::vector<std::string>{"lose"}));
  }
}

TEST_F(EditLabelTest, MouseKeepsOrDropsFocus) {
  focusWith("hello");
  // 24 lies between the boundaries 20 and 30 and is nearer to 20, which is index 2. In the same
  // way 36 below goes to 40, index 4.
  EXPECT_FALSE(send(input::press(), {24, 5}));  // nearer the boundary after "he"
  EXPECT_EQ(field->getCaretIndex(), 2);
  {
    input::Modifiers shift(KMOD_LSHIFT);
    EXPECT_FALSE(send(input::press(), {36, 5}));  // Shift+click selects from the earlier caret
  }
  EXPECT_EQ(field->getSelectionIndex(), 2);
  EXPECT_EQ(field->getCaretIndex(), 4);
  // x = 250 is outside the 200-pixel field. A press there with any button takes the focus, and the
  // selection goes with it; the event is left for others.
  EXPECT_FALSE(send(input::press(SDL_BUTTON_RIGHT), {250, 5}));
  EXPECT_FALSE(field->hasFocus());
  EXPECT_FALSE(field->hasSelection());
}

// A text at most 20 characters long, shown through a window of the field's 50 pixels.
TEST_F(EditLabelTest, WindowFollowsTheCaret) {
  // With maxCharacters set the text may be wider than the field, so only a part of it is shown.
  field = make(R"(return {fontSize = {editLabel = 10}, size = {editLabel = PixelVector.new(50, 20)},
                          maxCharacters = {editLabel = 20}})");
  field->setFocus(true);
  type("abcdefghij");
  // The index of the first character shown. Ten glyphs need 100 pixels and five fit into 50, so
  // the first five are scrolled out; the caret sits at (10 - 5) * 10 = 50, the right edge.
  EXPECT_EQ(field->getOverflowIndex(), 5);
  EXPECT_EQ(field->getShownText(), "fghij");
  EXPECT_EQ(field->getCaretPosition().x, 50);
  EXPECT_TRUE(key(SDLK_HOME));
  EXPECT_EQ(field->getOverflowIndex(), 0);
  EXPECT_EQ(field->getShownText(), "abcde");
  EXPECT_EQ(field->getCaretPosition().x, 0);
}

TEST_F(EditLabelTest, OffsetsFollowEveryTextChange) {
  field->setText("ab");
  field->setCaretIndex(2);
  EXPECT_EQ(field->getOffsets(), (std::vector<int32_t>{0, 10, 20}));
  // Offsets kept because the length is unchanged would still end at 20. The space is 5 wide, so
  // the right end is 10 + 5 = 15.
  field->setText("a ");  // the same length, other glyphs
  field->setCaretIndex(2);
  EXPECT_EQ(field->getOffsets(), (std::vector<int32_t>{0, 10, 15}));
  EXPECT_EQ(field->getCaretPosition().x, 15);
}

TEST_F(EditLabelTest, ModelRestoresStateAndRefusesStrayIndices) {
  CaptureLog log;
  focusWith("hello");
  // The caret goes from 5 to 4, then Shift moves it to 3 and leaves the anchor at 4; these are the
  // 3 and 4 in the saved model.
  EXPECT_TRUE(key(SDLK_LEFT));
  EXPECT_TRUE(key(SDLK_LEFT, KMOD_LSHIFT));
  luaState().set("f", field);
  EXPECT_EQ(runLua(luaState(), R"(
      local m = {}
      f:saveToModel(m)
      local saved = m.text .. ' ' .. tostring(m.hasFocus) .. ' ' .. m.caretIndex .. ' ' .. m.selectionIndex
      f:setFocus(false)
      f:setText('')
      f:loadFromModel(m)
      return saved .. ' / ' .. f:getText() .. ' ' .. tostring(f:hasFocus()))"),
            "hello true 3 4 / hello true");
  EXPECT_EQ(field->getCaretIndex(), 3);
  EXPECT_EQ(field->getSelectionIndex(), 4);
  // Each stray index is refused and logged on its own, and the text is still loaded. "abc" allows
  // indices 0 to 3, so 99, 7 and -3 all fall outside.
  EXPECT_EQ(runLua(luaState(), "f:loadFromModel({text = 'abc', caretIndex = 99, selectionIndex = 7, overflowIndex = -3})"), "");
  luaState().set("f", binding::Object());
  EXPECT_EQ(field->getText(), "abc");
  EXPECT_EQ(field->getCaretIndex(), 3);  // the old caret, cut to the text
  // -1 stands for no selection.
  EXPECT_EQ(field->getSelectionIndex(), -1);
  EXPECT_EQ(field->getOverflowIndex(), 0);
  EXPECT_TRUE(log.mentions("\"caretIndex\" 99 lies outside the text"));
  EXPECT_TRUE(log.mentions("\"selectionIndex\" 7"));
  EXPECT_TRUE(log.mentions("\"overflowIndex\" -3"));
}

TEST_F(EditLabelTest, LuaType) {
  // The field made in C++ and the one made by the script are used side by side through the same
  // Lua type.
  luaState().set("f", field);
  // The 0 is the number of change events: setText called from a script raises none. Nothing stands
  // before the bar because the fixture's field is empty; its placeholder is not part of getText.
  EXPECT_EQ(runLua(luaState(), R"(
      local changes = {}
      local e = EditLabel.new('e', 'Search')
      e.onTextChange:listen(function(field, text) changes[#changes + 1] = text end)
      e:setText('abc')
      e:setPlaceholder('Find')
      return e:getText() .. ' ' .. e:getPlaceholder() .. ' ' .. tostring(e:hasFocus()) .. ' ' .. #changes
          .. ' ' .. f:getText() .. '|' .. tostring(f:isVisible()))"),
            "abc Find false 0 |true");
  // Left set, the global would keep the field alive after TearDown resets its pointer and shuts
  // SDL video down.
  luaState().set("f", binding::Object());
}

}  // namespace
}  // namespace torvo::test
