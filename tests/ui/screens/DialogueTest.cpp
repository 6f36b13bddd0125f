#include "ScreensFixture.h"

#include "core/image/Atlases.h"
#include "ui/widgets/FixedGlyphs.h"

#include <functional>

namespace torvo::test {
namespace {

// A speech box over fixed glyph metrics (10 pixels a glyph, 5 a space) with four fonts of its own,
// size 20, line height 4 and 30 ms before each glyph.
class Dialogues : public Screens {
protected:
  void SetUp() override {
    Screens::SetUp();
    speech = ui->createDialogue("speech");
    // The fixed metrics need no font files: four distinct handles tell the faces apart.
    uint32_t uid = 0x100;
    for (FontElementAttribute* face : {&speech->font, &speech->bold, &speech->italic, &speech->italicBold})
      face->resource = ResourceHandle{uid += 0x10000};
    speech->fontSize.set(20);
    speech->fontColor.set(Color(240, 230, 210, 255));
    speech->lineHeight.set(4);
    speech->revealSpeed.set(30);
  }
  void TearDown() override {
    speech.reset();
    Screens::TearDown();
  }

  // Updates until the box is open (stages 1 to 5, 100 ms apart).
  void openBox() {
    for (int i = 0; i < 6 && speech->getStage() != Dialogue::OpenStage; ++i) speech->update({}, FrameTime::ms(100));
    ASSERT_EQ(speech->getStage(), Dialogue::OpenStage);
  }

  std::string values() const {
    std::string text;
    for (const auto& glyph : speech->getGlyphs()) text += glyph.text.value;
    return text;
  }

  FixedGlyphs glyphs;
  std::shared_ptr<Dialogue> speech;
};

struct MarkupCase {
  const char* name;
  const char* text;
  const char* glyphs;
  std::function<void(const Dialogue&)> check;
};

TEST_F(Dialogues, MarkupShapesTheGlyphs) {
  const ResourceHandle bold = speech->bold.resource;
  const ResourceHandle regular = speech->font.resource;
  ASSERT_NE(bold, regular);
  const MarkupCase cases[] = {
      {"Bold", "Hello [b]world[/b]", "Helloworld",
       [&](const Dialogue& d) {
         for (size_t i = 0; i < 10; ++i) EXPECT_EQ(d.getGlyphs()[i].text.handle, i < 5 ? regular : bold) << i;
       }},
      {"BoldItalic", "[i][b]x[/i]y[/b]z", "xyz",
       [&](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[0].text.handle, d.italicBold.resource);
         EXPECT_EQ(d.getGlyphs()[1].text.handle, bold);
         EXPECT_EQ(d.getGlyphs()[2].text.handle, regular);
       }},
      {"Brackets", "[[a] b", "[a]b", nullptr},
      {"Pause", "a[.500]bc", "abc",
       [](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[1].delay, 530);
         EXPECT_EQ(d.getGlyphs()[2].delay, 30);
       }},
      {"RevealDelay", "[&5]ab[/&]c", "abc",
       [](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[0].delay, 5);
         EXPECT_EQ(d.getGlyphs()[2].delay, 30);
       }},
      {"Colour", "[#ff0000]x[/#]y", "xy",
       [](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[0].text.color, Color(255, 0, 0, 255));
         EXPECT_EQ(d.getGlyphs()[1].text.color, Color(240, 230, 210, 255));
       }},
      {"BadColour", "[#zz]x", "x", [](const Dialogue& d) { EXPECT_EQ(d.getGlyphs()[0].text.color, Color(0, 0, 0, 255)); }},
      {"SizeAtTextScale", "[$20]a[/$]b", "ab",
       [](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[0].text.size, 30u);
         EXPECT_EQ(d.getGlyphs()[1].text.size, 30u);  // the base size, 20 at text scale 1.5
       }},
      {"Shake", "a[!]b[/!]c", "abc",
       [](const Dialogue& d) {
         EXPECT_FALSE(d.getGlyphs()[0].shake);
         EXPECT_TRUE(d.getGlyphs()[1].shake);
         EXPECT_EQ(d.getGlyphs()[1].shakePhase, 4);
         EXPECT_FALSE(d.getGlyphs()[2].shake);
       }},
      {"LineFeed", "a\nb", "ab",
       [](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[1].base, PixelVector(16, 16 + 24));  // a line step: size 20 + line height 4
         EXPECT_FLOAT_EQ(d.getBoxSize().y, 16 + 24 + 24);
       }},
      {"Width", "ab", "ab",
       [](const Dialogue& d) {
         EXPECT_EQ(d.getGlyphs()[0].base, PixelVector(16, 16));
         EXPECT_FLOAT_EQ(d.getBoxSize().x, 16 + 16 + 10 + 10);
       }},
      {"CodePoints", "\xC3\xA9\xE2\x82\xAC x", "\xC3\xA9\xE2\x82\xACx",
       [](const Dialogue& d) { EXPECT_EQ(d.getGlyphs()[2].base.x, 16 + 20 + 5); }},
      {"UnknownAndUnterminatedTags", "[q]a[b", "a", nullptr},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui::setTextScale(std::string(c.name) == "SizeAtTextScale" ? 1.5f : 1.0f);
    speech->showText(c.text);
    EXPECT_EQ(values(), c.glyphs);
    if (c.check && values() == c.glyphs) c.check(*speech);
  }
}

// A size, delay or pause whose number does not read is the calling script's error, raised from
// showText; the glyphs laid out before the tag stay. Numbers read as decimal integers do: leading
// blanks, a sign and trailing text are allowed.
TEST_F(Dialogues, ABadMarkupNumberRaisesToTheScript) {
  struct Case {
    const char* text;
    const char* error;
    const char* glyphs;
  };
  const Case cases[] = {
      {"ab[$zz]cd", "invalid stoi argument", "ab"},
      {"a[&..]b", "invalid stoi argument", "a"},
      {"[...]ab", "invalid stoi argument", ""},
      {"x y[$]z", "invalid stoi argument", "xy"},
      {"xy[.99999999999]z", "stoi argument out of range", "xy"},
      {"q[&-2147483649]r", "stoi argument out of range", "q"},
      {"[& +12ms]a[.-7 x]b[$ 8]c", "", "abc"},
  };
  ui::setTextScale(1.0f);
  for (const Case& c : cases) {
    const std::string result = runLua(
        luaState(), std::string("local ok, e = pcall(function() UIManager.getDialogue('speech'):showText([==[") + c.text +
                        "]==]) end) return ok and '' or tostring(e)");
    if (*c.error == 0) EXPECT_EQ(result, "") << c.text;
    else EXPECT_NE(result.find(c.error), std::string::npos) << c.text << ": " << result;
    EXPECT_EQ(values(), c.glyphs) << c.text;
  }
  EXPECT_EQ(speech->getGlyphs()[0].delay, 12);
  EXPECT_EQ(speech->getGlyphs()[1].delay, 5);
  EXPECT_EQ(speech->getGlyphs()[2].text.size, 8u);
}

TEST_F(Dialogues, TheBoxOpensInStagesAndThenRevealsTheText) {
  speech->showText("abc");
  speech->open();
  const int32_t width = static_cast<int32_t>(speech->getBoxSize().x);
  const int32_t height = static_cast<int32_t>(speech->getBoxSize().y);
  auto extent = [&] {
    PixelVector size;
    for (const UIQuad& q : speech->getBoxQuads().quads)
      size = PixelVector(std::max(size.x, q.position.x + q.size.x), std::max(size.y, q.position.y + q.size.y));
    return size;
  };
  const PixelVector boxes[] = {{}, {}, {static_cast<int32_t>(speech->getBoxSize().x * 1.1f), 26},
                               {static_cast<int32_t>(speech->getBoxSize().x * 0.95f), static_cast<int32_t>(speech->getBoxSize().y * 1.05f)},
                               {width, height}};
  for (int stage = 1; stage <= 5; ++stage) {
    speech->update({}, FrameTime::ms(stage == 1 ? 1 : 100));
    ASSERT_EQ(speech->getStage(), stage);
    EXPECT_EQ(speech->getFrameSprite().atlas != 0xFFFF, stage <= 2) << stage;
    if (stage >= 3) {
      EXPECT_EQ(extent(), boxes[stage - 1]) << stage;
    }
    // The text starts with the update that opens the box.
    EXPECT_EQ(speech->getRevealedCount(), stage == 5 ? 1 : 0) << stage;
  }
  // One glyph per update once its delay has run; each fades in over 120 ms, a pixel higher from 60.
  speech->update({}, FrameTime::ms(50));
  const Dialogue::Glyph& first = speech->getGlyphs()[0];
  EXPECT_EQ(first.text.color.a, static_cast<uint8_t>(50.0f / 120.0f * 255.0f));
  EXPECT_EQ(first.text.position, first.base);
  EXPECT_EQ(speech->getRevealedCount(), 2);
  speech->update({}, FrameTime::ms(20));
  EXPECT_EQ(first.text.position, first.base - PixelVector(0, 1));
  EXPECT_EQ(speech->getRevealedCount(), 2);  // the third waits 10 ms more
  speech->update({}, FrameTime::ms(200));    // longer than a fade: full alpha at once
  EXPECT_EQ(first.text.color.a, 255);
  EXPECT_EQ(first.text.position, first.base);
  EXPECT_EQ(speech->getFadedCount(), 2);
  EXPECT_EQ(speech->getRevealedCount(), 3);
}

// Reveal speed 0 shows the text at once instead of never.
TEST_F(Dialogues, NoRevealDelayShowsEveryGlyphAtOnce) {
  for (const char* text : {"abc", "[&0]abc"}) {
    speech->revealSpeed.set(std::string(text) == "abc" ? 0 : 30);
    speech->showText(text);
    openBox();
    speech->update({}, FrameTime::ms(16));
    EXPECT_EQ(speech->getRevealedCount(), 3) << text;
  }
}

// The frame pictures of the opening sit where the box opens: the anchor through both cameras.
TEST_F(Dialogues, TheFramePictureFollowsTheCameraLikeTheBox) {
  const uint16_t cells = loadCells();
  atlases::registerRegion(HashString("gloamwick_window_dialogue_open1"), "textures/two_cells.png",
                          atlases::getRegion(cells).textureHandle, PixelRect(0, 0, 8, 8));
  renderer->getPass(RenderPassTypes::Main).camera = Rect(100, 50, ScreenWidth, ScreenHeight);
  speech->setPosition(500, 300);
  speech->open();
  speech->update({}, FrameTime::ms(1));
  ASSERT_EQ(speech->getStage(), 1);
  RenderLayer layer;
  layer.index = 150;
  const uint16_t before = renderer->spriteCount();
  speech->render(*renderer, layer);
  ASSERT_EQ(renderer->spriteCount(), before + 1);
  const SpriteInstance& frame = renderer->sprites()[before];
  EXPECT_EQ(frame.position[0], 500.0f - 1060.0f + 960.0f);
  EXPECT_EQ(frame.position[1], 300.0f - 590.0f + 540.0f);
  EXPECT_EQ(speech->screenPosition(*renderer), PixelVector(400, 250));
}

}  // namespace
}  // namespace torvo::test
