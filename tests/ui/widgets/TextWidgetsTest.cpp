/*
 * Tests how paragraphs break text into lines and how labels place theirs, mostly against fake
 * glyph widths that let expected positions be worked out by hand. Parameterized tables hold the
 * wrapping and placement cases, each giving the text and settings with the expected lines or
 * coordinates. Further tests cover styles, colours, text scale and the round trip through models
 * from Lua. The last test loads a real font instead, to check that measuring and kerning reach the
 * widget.
 */
#include "FixedGlyphs.h"
#include "ui/UiFixture.h"

#include "support/Process.h"
#include "system/text/Text.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/Paragraph.h"

#include <fstream>
#include <iterator>

namespace torvo::test {
namespace {

// One text with its wrapping settings and the layout expected from it.
struct WrapCase {
  const char* name;
  const char* text;
  bool wordWrap;
  float wrapWidth;
  std::vector<std::string> lines;
  std::vector<int32_t> rows;  // y of each line, in advances
  // The paragraph's width, which is not always that of its longest line: "three" measures 50 where
  // Words expects 55, and a word of 80 still gives only the wrap width of 60.
  float width;
};

class Wrap : public UiTest, public testing::WithParamInterface<WrapCase> {
protected:
  // As a member, the fake metrics are in place before SetUp and remain until after TearDown.
  FixedGlyphs glyphs;
};

// Glyphs 10 wide, a space 5, font size 10 and no extra line height: one advance is 10 pixels.
TEST_P(Wrap, BreaksLines) {
  const WrapCase& c = GetParam();
  // Starts empty so that the wrapping mode and font size are set before there is any text to lay
  // out. The odd size of 7 x 7 makes it visible when a text without lines leaves the size alone.
  auto paragraph = std::make_shared<Paragraph>("p", "", c.wrapWidth);
  paragraph->setWordWrap(c.wordWrap);
  paragraph->style.fontSize.set(10);
  paragraph->resize(7, 7);
  paragraph->setText(c.text);
  std::vector<std::string> lines;
  std::vector<int32_t> rows;
  for (const Text& line : paragraph->getLines()) {
    lines.push_back(line.value);
    // With a font size of 10 this gives the row number. A blank line produces no entry of its own
    // but still takes up a row, so the second line of "ab\n\ncd" is in row 2.
    rows.push_back(line.position.y / 10);
    EXPECT_EQ(line.position.x, 0);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(rows, c.rows);
  if (c.lines.empty()) {
    EXPECT_EQ(paragraph->getArea(), PixelRect(0, 0, 7, 7));  // no lines: the size stays
  } else {
    EXPECT_EQ(paragraph->getArea().width, static_cast<int32_t>(c.width));
    EXPECT_EQ(paragraph->getArea().height, static_cast<int32_t>(10 * c.lines.size()));
  }
}

// At width 35 three glyphs fit and a fourth would need 40. Breaks count code points, not bytes, so
// three-byte glyphs also go three to a line. A newline at the very end stays in its line and
// starts no further one, and a word wider than the limit leaves an empty line before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    testing::Values(
        WrapCase{"Words", "one two three", true, 60, {"one ", "two", "three"}, {0, 1, 2}, 55},
        WrapCase{"BlankLine", "ab\n\ncd", true, 60, {"ab", "cd"}, {0, 2}, 20},
        WrapCase{"TrailingNewlineKept", "Hello\n", true, 60, {"Hello\n"}, {0}, 50},
        WrapCase{"LongWordStandsAlone", "abcdefgh ij", true, 60, {"", "abcdefgh", "ij"}, {0, 1, 2}, 60},
        WrapCase{"TrailingSpace", "Hello world ", true, 60, {"Hello", "world "}, {0, 1}, 60},
        WrapCase{"Empty", "", true, 60, {}, {}, 0},
        WrapCase{"NewlinesOnly", "\n\n", true, 60, {}, {}, 0},
        WrapCase{"MultiByteWords", "h\xC3\xA9llo w\xC3\xB6rld", true, 60, {"h\xC3\xA9llo", "w\xC3\xB6rld"}, {0, 1}, 55},
        WrapCase{"Characters", "abcdefg", false, 35, {"abc", "def", "g"}, {0, 1, 2}, 30},
        WrapCase{"CharactersShort", "abcd", false, 35, {"abc", "d"}, {0, 1}, 30},
        WrapCase{"CharactersMultiByte", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88", false, 35,
                 {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9", "\xE3\x83\x88"}, {0, 1, 2}, 30},
        WrapCase{"CharactersNewline", "ab\ncd\n", false, 35, {"ab", "cd\n"}, {0, 1}, 20}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, ParagraphAlignsAndFollowsItsStyle) {
  FixedGlyphs glyphs;
  auto sheet = style("return {fontSize = {paragraph = 10}, fontColor = {paragraph = Color.new(1, 2, 3)}, lineHeight = {paragraph = 4}}");
  auto centred = std::make_shared<Paragraph>("c", "one two three", 60.0f, Alignment::Center);
  centred->setStylesheet(sheet);
  centred->applyStyles();
  EXPECT_TRUE(centred->getLines().empty());  // nothing before the first refresh
  // The text was given to the constructor, but its lines appear only with this call.
  centred->refreshAttributes();
  ASSERT_EQ(centred->getLines().size(), 3u);
  EXPECT_EQ(centred->getArea().width, 55);
  // The extra line height lies between lines only: three lines have two gaps, 38 in all.
  EXPECT_EQ(centred->getArea().height, 3 * 10 + 2 * 4);
  EXPECT_EQ(centred->getLines()[1].position, PixelVector(12, 14));  // "two": 27 - 15, one advance of 14
  EXPECT_EQ(centred->getLines()[0].color, Color(1, 2, 3));
  luaState().set("p", centred);
  // Setting another text in between proves that loading brings the saved one back, and the line
  // count below shows that it is wrapped again.
  EXPECT_EQ(runLua(luaState(), "local m = {}; p:saveToModel(m); p:setText('x'); p:loadFromModel(m); p = nil; return m.text"),
            "one two three");
  EXPECT_EQ(centred->getLines().size(), 3u);
}

// The position is that of the text within the label. A fixed size of 0 x 0 means the label takes
// the measured size of its text.
struct LabelCase {
  const char* name;
  float uiScale;
  const char* horizontal;
  const char* vertical;
  PixelVector fixed;
  const char* text;
  PixelVector position;
  PixelVector size;
};

class LabelPlacement : public UiTest, public testing::WithParamInterface<LabelCase> {
protected:
  FixedGlyphs glyphs;
};

// Texts are 10 pixels a glyph and as high as the font size, 16.
TEST_P(LabelPlacement, PlacesTheText) {
  const LabelCase& c = GetParam();
  // Set before the label is made, so that the scale applies from its first layout.
  ui::setUiScale(c.uiScale);
  // The alignments are names spliced into the Lua source, so they must be members of the script's
  // Alignment table.
  auto sheet = style(std::string("return {fontSize = {label = 16}, horizontalAlignment = {label = Alignment.") +
                     c.horizontal + "}, verticalAlignment = {label = Alignment." + c.vertical + "}}");
  auto label = std::make_shared<Label>("l", c.text, c.fixed);
  label->setStylesheet(sheet);
  label->applyStyles();
  label->refreshAttributes();
  EXPECT_EQ(label->getTextRecord().position, c.position);
  EXPECT_EQ(label->getSize(), c.size);
}

// Eight glyphs are 80 wide: centred in 200 x 40 they start at (200 - 80) / 2 = 60 and (40 - 16) /
// 2 = 12. Text too wide for a right-aligned label starts at 50 - 80 = -30, but text too high for a
// bottom-aligned one is held at 0 instead of 10 - 16 = -6. The UI scale enlarges the fixed size
// and not the text, so at scale 2 the centred start is (400 - 80) / 2 = 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelPlacement,
    testing::Values(LabelCase{"Centred", 1, "Center", "Center", {200, 40}, "abcdefgh", {60, 12}, {200, 40}},
                    LabelCase{"Right", 1, "Right", "Center", {200, 40}, "abcdefgh", {120, 12}, {200, 40}},
                    LabelCase{"Left", 1, "Left", "Center", {200, 40}, "abcdefgh", {0, 12}, {200, 40}},
                    LabelCase{"RightOverhangs", 1, "Right", "Top", {50, 40}, "abcdefgh", {-30, 0}, {50, 40}},
                    LabelCase{"BottomNeverNegative", 1, "Left", "Bottom", {50, 10}, "ab", {0, 0}, {50, 10}},
                    LabelCase{"Measured", 1, "Center", "Center", {0, 0}, "abc", {0, 0}, {30, 16}},
                    // One unit for the fixed height and the text: (80 - 16) / 2, not (40 - 16) / 2.
                    LabelCase{"CentredAtScale2", 2, "Center", "Center", {200, 40}, "abcdefgh", {160, 32}, {400, 80}},
                    LabelCase{"BottomAtScale2", 2, "Left", "Bottom", {100, 20}, "ab", {0, 24}, {200, 40}}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, LabelTextAndModel) {
  FixedGlyphs glyphs;
  auto sheet = style("return {fontSize = {label = 16}, fontColor = {label = Color.new(255, 255, 255), ['label:highlighted'] = Color.new(255, 0, 0)}}");
  auto made = std::make_shared<Label>("l", "abc");
  made->setStylesheet(sheet);
  made->applyStyles();
  made->refreshAttributes();
  EXPECT_EQ(made->getSize(), PixelVector(30, 16));
  made->setText("");
  EXPECT_EQ(made->getSize(), PixelVector(30, 16));  // a measured 0 keeps the side
  // No colour was set on the label itself, so it follows the style of its new state.
  made->highlight();
  EXPECT_EQ(made->getTextRecord().color, Color(255, 0, 0));
  // Text has a scale of its own, apart from the UI scale: 16 x 2 = 32.
  made->onTextScaleChanged(2.0f);
  EXPECT_EQ(made->getTextRecord().size, 32u);
  made->setText("menu.start");
  luaState().set("l", made);
  // A model with no text is not ignored: loading it empties the label.
  EXPECT_EQ(runLua(luaState(), "local m = {}; l:saveToModel(m); l:setText('other'); l:loadFromModel(m); "
                               "local t = m.text .. ' ' .. l:getText(); l:loadFromModel({}); t = t .. ' [' .. l:getText() .. ']'; l = nil; return t"),
            "menu.start menu.start []");
  EXPECT_EQ(runLua(luaState(), "local l = Label.new('x', 'hello', PixelVector.new(10, 10)); return l:getText()"), "hello");
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector and
// no error at this point.
std::vector<uint8_t> dejaVuSans() {
  std::ifstream file(sourceDirectory() / "data/fonts/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// With the real font, widths are measured and kerned: "AV" is narrower than its two advances.
TEST_F(UiTest, RealFontMeasuresAndKerns) {
  constexpr ResourceHandle font{0x01000601};
  // The font must be registered before setText, because the text is measured with it.
  font::init();
  ASSERT_NE(font::registerTtf(font, dejaVuSans()), font::InvalidHandle);
  Text record;
  record.value = "AV";
  record.handle = font;
  record.size = 32;
  // A limit of 1000 is far beyond the text's width, so it stays on one line and the area shows the
  // measured width alone.
  auto paragraph = std::make_shared<Paragraph>("p", "", 1000.0f);
  paragraph->style.font.resource = font;
  paragraph->style.fontSize.set(32);
  paragraph->setText("AV");
  ASSERT_EQ(paragraph->getLines().size(), 1u);
  const float kerned = font::measureText(record).x;
  EXPECT_NEAR(kerned, 35.8523f, 1e-3);
  // The area holds whole pixels and drops the fraction, so about 35.85 becomes 35.
  EXPECT_EQ(paragraph->getArea().width, static_cast<int32_t>(kerned));
  font::shutdown();
}

}  // namespace
}  // namespace torvo::test
