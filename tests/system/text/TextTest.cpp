#include "system/text/Text.h"

#include "base/LuaState.h"
#include "support/CaptureLog.h"
#include "support/GpuFixture.h"
#include "support/LuaRun.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace torvo {
namespace {

std::vector<uint8_t> dejaVuSans() {
  std::ifstream file(test::sourceDirectory() / "data/fonts/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr ResourceHandle FontResource{0x01000601};

// The font cache with DejaVu Sans registered; no window needed.
class FontCacheTest : public testing::Test {
protected:
  void SetUp() override {
    font::init();
    ASSERT_NE(font::registerTtf(FontResource, dejaVuSans()), font::InvalidHandle);
  }
  void TearDown() override { font::shutdown(); }

  static Text text(std::string value, uint32_t size = 32) {
    Text t;
    t.value = std::move(value);
    t.handle = FontResource;
    t.size = size;
    return t;
  }
};

// Expected values come from the font's own tables read apart (advances 1540 H, 1260 e and é, 569 l,
// 1253 o, 1401 A and V, kerning A-V -131 and T-o -348 font units; 2048 units per em, ascent 1901,
// descent -483, so 32 px is 32 / 2384 px per unit and one line is exactly 32 px).
TEST_F(FontCacheTest, MeasuresAndKerns) {
  struct Case {
    const char* value;
    float width;
    float height;
    uint32_t truncatedWidth;
  };
  const Case cases[] = {
      {"Hello", 69.6779f, 32, 66},
      {"h\xC3\xA9llo", 66.4295f, 32, 63},  // é is one glyph, not two
      {"AV", 35.8523f, 32, 34},           // kerned between A and V
      {"To", 28.9396f, 32, 27},
      {"A\nVV", 37.6107f, 64, 0},         // widest line, two lines
  };
  for (const Case& c : cases) {
    const Vector size = font::measureText(text(c.value));
    EXPECT_NEAR(size.x, c.width, 1e-3) << c.value;
    EXPECT_NEAR(size.y, c.height, 1e-3) << c.value;
    if (c.truncatedWidth != 0) {
      EXPECT_EQ(text(c.value).getWidth(), c.truncatedWidth) << c.value;
    }
  }
  EXPECT_NEAR(font::getMaxAdvance(font::sizedFontOf(text(""))), 3838 * 32.0f / 2384, 1e-3);
  // Invalid UTF-8 measures as replacement characters, one per bad byte, never past the text.
  EXPECT_GT(text("a\xFF").getWidth(), text("a").getWidth());
}

TEST_F(FontCacheTest, FontTypesFromOutlineAndShadow) {
  struct Case {
    float outline;
    Vector shadow;
    font::FontType type;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, {0, 0}, font::Alpha},
      {2, {0, 0}, font::DistanceOutline},
      {0, {1, 1}, font::DistanceDropShadow},
      {2, {1, 1}, font::DistanceOutlineDropShadow},
      {nan, {0, 0}, font::Alpha},
      {0, {nan, 0}, font::DistanceDropShadow},
      {-1, {0, -2}, font::DistanceDropShadow},
  };
  for (const Case& c : cases) {
    Text t = text("x");
    t.outlineThickness = c.outline;
    t.shadowOffset = c.shadow;
    EXPECT_EQ(font::fontTypeOf(t), c.type) << c.outline << " " << c.shadow.x;
    EXPECT_EQ(font::hasDropShadow(c.type), (c.type & 0x2000) != 0);
  }
}

TEST_F(FontCacheTest, SizedFontsAreSharedAndMadeAgainAfterClearing) {
  const font::TrueTypeHandle ttf = font::trueTypeOf(FontResource);
  const font::FontHandle first = font::getSizedFont(ttf, 20, font::Alpha);
  EXPECT_EQ(font::getSizedFont(ttf, 20, font::Alpha), first);
  EXPECT_EQ(font::getSizedFont(ttf, 0x10000 + 20, font::Alpha), first);  // the key keeps 16 bits
  EXPECT_NE(font::getSizedFont(ttf, 20, font::DistanceOutline), first);
  const float before = font::measureText(text("Hello", 20)).x;
  font::clearFonts();
  EXPECT_FALSE(font::fontManager()->isValid(first));
  EXPECT_FLOAT_EQ(font::measureText(text("Hello", 20)).x, before);
  // A text whose face is not loaded measures and draws nothing.
  Text unknown = text("Hello");
  unknown.handle = ResourceHandle{0x02000601};
  EXPECT_EQ(font::measureText(unknown).x, 0);
  EXPECT_EQ(unknown.getWidth(), 0u);
}

TEST(FontAtlas, FullAtlasSkipsGlyphsWithOneLine) {
  test::CaptureLog log;
  font::FontManager fonts(64);
  const std::vector<uint8_t> bytes = dejaVuSans();
  const font::FontHandle big = fonts.createFontByPixelSize(fonts.createTtf(bytes), 0, 40, font::Alpha);
  int drawn = 0;
  for (char c = 'A'; c <= 'Z'; ++c) drawn += fonts.getGlyphInfo(big, static_cast<font::CodePoint>(c)) != nullptr;
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 26);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const auto& line) { return line.text.find("Glyph atlas is full") != std::string::npos; }),
            1);
  font::TextMetrics metrics(fonts);
  metrics.appendText(big, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_GT(metrics.getWidth(), 0);
  // A face that is not a font.
  const std::vector<uint8_t> junk(100, 7);
  EXPECT_EQ(fonts.createTtf(junk), font::InvalidHandle);
}

TEST(TextLua, FieldsAndDefaults) {
  // No font is loaded for the default handle: the width is 0.
  EXPECT_EQ(test::runLua(luaState(),
                         "local t = Text.new() t.value = 'AV' t.size = 20 t.shadowOffset = Vector.new(1, 2) "
                         "return t.value .. ' ' .. t.size .. ' ' .. t.outlineThickness .. ' ' .. t.color.r .. ' ' .. "
                         "t.outlineColor.a .. ' ' .. t.shadowOffset.y .. ' ' .. t:getWidth()"),
            "AV 20 0 255 255 2 0");
}

// Offscreen pixels: an "I" of DejaVu Sans at 48 px with the pen at (10, 2) is a bar covering
// x 14.05 .. 18.11 and y 10.2 .. 40.3.
class TextPixels : public gpu::test::GpuTest {
protected:
  void SetUp() override {
    GpuTest::SetUp();
    font::init();
    font::registerTtf(FontResource, dejaVuSans());
  }
  void TearDown() override {
    font::shutdown();
    GpuTest::TearDown();
  }

  gpu::test::Image draw(Text t) {
    t.value = "I";
    t.handle = FontResource;
    t.size = 48;
    t.position = {10, 2};
    t.color = Color(255, 0, 0, 255);
    gpu::setViewClear(0, gpu::clear::Color, 0xFFFFFFFF);
    pixelView(0, Width, Height);
    font::submitTexts(font::sizedFontOf(t), std::span(&t, 1), 0);
    return frameAndScreenShot();
  }
};

TEST_F(TextPixels, PlainTextAtThePenInItsColour) {
  const gpu::test::Image image = draw(Text{});
  EXPECT_TRUE(gpu::test::near(image.at(16, 25), 0xFF0000FF, 8)) << gpu::test::hex(image.at(16, 25));
  EXPECT_TRUE(gpu::test::near(image.at(16, 12), 0xFF0000FF, 8)) << gpu::test::hex(image.at(16, 12));
  for (auto [x, y] : {std::pair{11, 25}, {21, 25}, {16, 6}, {16, 44}, {40, 25}})
    EXPECT_EQ(image.at(x, y), 0xFFFFFFFFu) << x << "," << y << " " << gpu::test::hex(image.at(x, y));
}

TEST_F(TextPixels, OutlinedGlyphHasTheOutlineAround) {
  Text outlined;
  outlined.outlineThickness = 2;
  outlined.outlineColor = Color(0, 0, 255, 255);
  const gpu::test::Image image = draw(outlined);
  EXPECT_TRUE(gpu::test::near(image.at(16, 25), 0xFF0000FF, 8)) << gpu::test::hex(image.at(16, 25));
  // One pixel beyond each side of the bar: inside the 2-pixel outline.
  EXPECT_TRUE(gpu::test::near(image.at(19, 25), 0x0000FFFF, 24)) << gpu::test::hex(image.at(19, 25));
  EXPECT_TRUE(gpu::test::near(image.at(12, 25), 0x0000FFFF, 24)) << gpu::test::hex(image.at(12, 25));
  EXPECT_EQ(image.at(40, 25), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace torvo
