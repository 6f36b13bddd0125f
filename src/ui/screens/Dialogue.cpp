/*
 * Runs a text box through a staged opening and then a timed reveal of its characters. showText
 * fetches the text and layOut turns it into positioned glyphs plus a box size, which advanceStage
 * later uses to build the box at each growth stage. update drives the stage timer and, once
 * OpenStage is reached, calls fadeIn, reveal and shakeGlyphs in that order. The two counters split
 * glyphs_ into finished, fading and waiting glyphs, so they must be reset whenever the list is
 * rebuilt. render draws whatever state update left behind.
 */
#include "ui/screens/Dialogue.h"

#include "base/Utf8.h"
#include "core/image/Atlases.h"
#include "core/locale/Locale.h"
#include "system/render/Renderer.h"
#include "ui/Quads.h"
#include "ui/Stylesheet.h"
#include "ui/widgets/TextMeasure.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvo {

namespace {

constexpr float StageMilliseconds = 100.0f;
// Offsets in unscaled pixels, multiplied by the UI scale when applied. layOut and shakeGlyphs both
// take the phase modulo 8, so the table length and those two places must change together.
constexpr std::array<PixelVector, 8> ShakeSteps{{{0, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {0, -1}, {-1, -1}, {1, 0}}};

// A markup argument as plain text: characters beyond ASCII can be no digit.
std::string markupText(std::u32string_view argument) {
  std::string text;
  for (char32_t c : argument) text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return text;
}

// A colour argument read as a hexadecimal integer, leading blanks and trailing text ignored; empty
// when it holds no number or one out of range.
std::optional<int32_t> markupColour(std::u32string_view argument) {
  const std::string digits = markupText(argument);
  const char* first = digits.data();
  // std::from_chars does not skip leading blanks as std::stoi does, so they are stepped over by
  // hand. The cast to unsigned char matters because std::isspace is undefined for negative values.
  const char* last = digits.data() + digits.size();
  while (first != last && std::isspace(static_cast<unsigned char>(*first))) ++first;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value, 16);
  if (error != std::errc() || end == first) return std::nullopt;
  return value;
}

// A size, delay or pause argument as a decimal integer (leading blanks and a sign allowed, trailing
// text ignored). A bad one is the script's fault: it raises to the caller of showText, with the
// glyphs laid out so far kept.
int32_t markupNumber(std::u32string_view argument) {
  try {
    return std::stoi(markupText(argument));
  } catch (const std::invalid_argument&) {
    // Rethrown with a fixed message because the what() text of std::stoi differs between standard
    // libraries.
    throw std::invalid_argument("invalid stoi argument");
  } catch (const std::out_of_range&) {
    throw std::out_of_range("stoi argument out of range");
  }
}

// A text with one font at one size: what glyph metrics are asked of.
Text sized(ResourceHandle font, uint32_t size) {
  Text text;
  text.handle = font;
  text.size = size;
  return text;
}

}  // namespace

Dialogue::Dialogue(const std::string& name) : View(name, DialogPlacement::None, PixelVector()) {
  stylesheet_ = std::make_shared<Stylesheet>();
  // 0xFFFF marks a material that is not set yet. render replaces it with the renderer's sprite
  // material, unless refreshAttributes has stored a styled one before that.
  frameSprite_.material = 0xFFFF;
  boxQuads_.material = 0xFFFF;
}

HashedString Dialogue::typeName() {
  static const HashedString name = HashString("dialogue");
  return name;
}

// Only the anchor is kept. The place on screen is worked out again at each render, so the box
// follows camera movement without another call.
void Dialogue::setPosition(int32_t x, int32_t y) { anchor_ = Vector(static_cast<float>(x), static_cast<float>(y)); }

// Binds each attribute to its style key. A new attribute needs a line here and another in
// refreshAttributes.
void Dialogue::applyStyles() {
  Element::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("dialogue"), dialogue);
  resolveAttribute(HashString("dialogueOpen"), dialogueOpen);
  resolveAttribute(HashString("font"), font);
  resolveAttribute(HashString("bold"), bold);
  resolveAttribute(HashString("italic"), italic);
  resolveAttribute(HashString("italicBold"), italicBold);
  resolveAttribute(HashString("fontSize"), fontSize);
  resolveAttribute(HashString("fontColor"), fontColor);
  resolveAttribute(HashString("lineHeight"), lineHeight);
  resolveAttribute(HashString("revealSpeed"), revealSpeed);
}

void Dialogue::refreshAttributes() {
  ElementGroup::refreshAttributes();
  image.refresh();
  // The handle is looked up only when refresh reports true. Without a renderer both materials keep
  // their earlier handles.
  if (material.refresh()) {
    if (Renderer* renderer = Renderer::instance())
      boxQuads_.material = frameSprite_.material = renderer->getMaterialHandle(HashString(material.get()));
  }
  boxQuads_.atlas = image.atlas;
  dialogueOpen.refresh();
  dialogue.refresh();
  font.refresh();
  bold.refresh();
  italic.refresh();
  italicBold.refresh();
  fontSize.refresh();
  fontColor.refresh();
  lineHeight.refresh();
  revealSpeed.refresh();
}

// Leaves the glyphs and both counters alone, so text already revealed appears at once when the box
// is open again. Call showText to restart the reveal.
void Dialogue::open() {
  stage_ = 0;
  stageTimer_ = Timer();
}

void Dialogue::showText(const std::string& key) {
  text_ = locale::get(key);
  // An open box goes back to stage 2, so the next step rebuilds the quads from the new size, while
  // an opening still at stage 0 or 1 continues from there.
  stage_ = std::min<uint8_t>(stage_, 2);
  stageTimer_ = Timer();
  // Zeroed before the glyphs are replaced, since layOut can throw part way and leave a shorter
  // list. An old revealedCount_ would then make fadeIn index past its end.
  fadedCount_ = revealedCount_ = 0;
  // layOut only ever widens the box, so the width of the previous text has to be dropped first.
  boxSize_ = Vector();
  ui::TextMeasure& measure = ui::textMeasure();
  // Markup can switch to any of the four faces, so layout goes ahead only when all of them can be
  // measured.
  for (const FontElementAttribute* face : {&font, &bold, &italic, &italicBold}) {
    if (!measure.hasFont(sized(face->resource, fontSize.get()))) return;
  }
  layOut();
}

void Dialogue::layOut() {
  ui::TextMeasure& measure = ui::textMeasure();
  const float uiScale = ui::uiScale();
  const float textScale = ui::textScale();

  Color color = fontColor.get();
  // The fraction is dropped: a font size of 11 at text scale 1.5 gives 16.
  const auto baseSize = static_cast<uint32_t>(static_cast<int32_t>(textScale * static_cast<float>(fontSize.get())));
  uint32_t size = baseSize;
  int32_t revealDelay = revealSpeed.get();
  int32_t pause = 0;
  bool shake = false;
  bool isBold = false;
  bool isItalic = false;
  ResourceHandle face = font.resource;
  // lineHeight is added to the font size, not used instead of it: size 16 and lineHeight 4 step 20
  // pixels. Size tags do not change the step.
  const int32_t lineStep = static_cast<int32_t>(baseSize) + lineHeight.get();
  // Measured once in the regular face at the base size, so spaces keep one width inside bold,
  // italic or resized text.
  const float spaceAdvance = measure.advance(sized(font.resource, baseSize), U' ');
  float penX = 16.0f;
  int32_t y = 16;
  char32_t previous = 0;
  // Margins plus the first line; each newline adds another step. With UI scale 2 and a step of 20,
  // two lines give 32 + 20 + 20 = 72.
  boxSize_.y = uiScale * 16.0f + static_cast<float>(lineStep);
  glyphs_.clear();

  auto pickFace = [&] {
    face = isBold && isItalic ? italicBold.resource : isBold ? bold.resource : isItalic ? italic.resource : font.resource;
  };
  // One tag, without its brackets.
  auto applyTag = [&](std::u32string_view tag) {
    if (tag.empty()) return;
    // A closing tag returns to the style's default, not to the value before the opening tag, so
    // colours and sizes do not nest. Only the first character after the slash is examined.
    if (tag[0] == U'/') {
      switch (tag.size() > 1 ? tag[1] : 0) {
        case U'!': shake = false; break;
        case U'#': color = fontColor.get(); break;
        case U'$': size = baseSize; break;
        case U'&': revealDelay = revealSpeed.get(); break;
        case U'b': isBold = false; pickFace(); break;
        case U'i': isItalic = false; pickFace(); break;
        default: break;
      }
      return;
    }
    const std::u32string_view argument = tag.substr(1);
    switch (tag[0]) {
      case U'!': shake = true; break;
      case U'#': {
        // An unreadable colour becomes 0, which is black. For ff8000 the shifts give red 255,
        // green 128 and blue 0.
        const auto value = static_cast<uint32_t>(markupColour(argument).value_or(0));
        color = Color(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 255);
        break;
      }
      case U'$':
        size = static_cast<uint32_t>(static_cast<int32_t>(textScale * static_cast<float>(markupNumber(argument))));
        break;
      case U'&': revealDelay = markupNumber(argument); break;
      // Held until the next visible glyph takes it. Spaces do not use it up, and a second pause
      // tag before that glyph replaces the first.
      case U'.': pause = markupNumber(argument); break;
      case U'b': isBold = true; pickFace(); break;
      case U'i': isItalic = true; pickFace(); break;
      default: break;
    }
  };

  std::u32string codePoints;
  utf8::forEach(text_, [&](char32_t c) { codePoints.push_back(c); });
  constexpr size_t NoTag = static_cast<size_t>(-1);
  size_t tagStart = NoTag;  // where the open tag's '[' is
  for (size_t i = 0; i < codePoints.size(); ++i) {
    char32_t c = codePoints[i];
    if (c == U'\n') {
      // Zero keeps the first glyph of the new line from being kerned against the last one of the
      // old line.
      previous = 0;
      y += lineStep;
      boxSize_.y += static_cast<float>(lineStep);
      penX = 16.0f;
      continue;
    }
    if (tagStart != NoTag && c == U']') {
      applyTag(std::u32string_view(codePoints).substr(tagStart + 1, i - tagStart - 1));
      tagStart = NoTag;
      continue;
    }
    // Checked before a tag can start, otherwise the first bracket of a pair would open one.
    const bool literalBracket = c == U'[' && i + 1 < codePoints.size() && codePoints[i + 1] == U'[';
    if (literalBracket) {
      ++i;
    } else if (tagStart != NoTag) {
      continue;
    } else if (c == U'[') {
      tagStart = i;
      continue;
    }
    const Text metrics = sized(face, size);
    const auto glyphX = static_cast<int32_t>(measure.kerning(metrics, previous, c) + penX);
    penX += c == U' ' ? spaceAdvance : c == U'\t' ? 4.0f * spaceAdvance : measure.advance(metrics, c);
    boxSize_.x = std::max(boxSize_.x, uiScale * 16.0f + penX);
    previous = c;
    if (c == U' ' || c == U'\t') continue;
    Glyph glyph;
    utf8::append(glyph.text.value, c);
    glyph.text.position = glyph.base = PixelVector(glyphX, y);
    glyph.text.handle = face;
    glyph.text.size = size;
    glyph.text.color = glyph.markupColor = color;
    glyph.shake = shake;
    // Neighbouring characters start one step apart, so they do not move in unison. For a doubled
    // bracket, i already points at the second one, hence the i - 1.
    glyph.shakePhase = static_cast<int32_t>((literalBracket ? i - 1 : i) % 8);
    glyph.delay = pause + revealDelay;
    glyphs_.push_back(std::move(glyph));
    pause = 0;
  }
}

void Dialogue::advanceStage() {
  stageTimer_ = Timer(StageMilliseconds);
  ++stage_;
  boxQuads_.quads.clear();
  const float scale = ui::uiScale();
  if (stage_ <= 2) {
    frameSprite_.atlas = atlases::get(HashString(stage_ == 1 ? "gloamwick_window_dialogue_open1" : "gloamwick_window_dialogue_open2"));
    frameSprite_.centerOrigin();
    frameSprite_.scale = Vector(scale, scale);
    return;
  }
  // A text box of 200x50 is drawn as 220x26 at stage 3, 190x52 at stage 4 and 200x50 at stage 5.
  int32_t width = static_cast<int32_t>(boxSize_.x);
  int32_t height = static_cast<int32_t>(boxSize_.y);
  if (stage_ == 3) {
    width = static_cast<int32_t>(boxSize_.x * 1.1f);
    height = 26;
  } else if (stage_ == 4) {
    width = static_cast<int32_t>(boxSize_.x * 0.95f);
    height = static_cast<int32_t>(boxSize_.y * 1.05f);
  }
  // Tells render to draw the box quads instead of a frame picture.
  frameSprite_.atlas = 0xFFFF;
  // Half the size of this stage, which screenPosition subtracts, so the box grows around its
  // anchor rather than from a corner.
  boxOffset_ = Vector(static_cast<float>(width / 2), static_cast<float>(height / 2));
  ui::appendNineSlice(boxQuads_.quads, stage_ == 3 ? dialogueOpen.get() : dialogue.get(), PixelRect(0, 0, width, height),
                      true, false);
}

void Dialogue::update(PixelVector, const FrameTime& time) {
  const float ms = time.milliseconds;
  if (stage_ != OpenStage) {
    stageTimer_.update(ms);
    if (stageTimer_.expired()) advanceStage();
  }
  if (stage_ < OpenStage) return;
  // Fading runs before revealing, so a glyph revealed in this frame starts its fade in the next
  // one and is not drawn until then.
  fadeIn(ms);
  reveal(ms);
  shakeGlyphs(ms);
}

void Dialogue::fadeIn(float ms) {
  const int32_t first = fadedCount_;
  // Glyphs are revealed in order and age by the same amount, so the finished ones form a prefix
  // and a single counter can skip them.
  for (int32_t i = first; i < revealedCount_; ++i) {
    Glyph& glyph = glyphs_[static_cast<size_t>(i)];
    glyph.fadeElapsed = static_cast<int32_t>(static_cast<float>(glyph.fadeElapsed) + ms);
    // 60 ms gives alpha 127. Past the fade time the cast wraps, as 128 ms gives 272 and so 16,
    // which the branch below replaces with 255.
    glyph.text.color.a = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(glyph.fadeElapsed) / FadeMilliseconds * 255.0f));
    if (glyph.fadeElapsed >= FadeMilliseconds) {
      glyph.text.position = glyph.base;
      glyph.text.color.a = 255;
      ++fadedCount_;
    } else if (glyph.fadeElapsed > 59) {
      glyph.text.position = PixelVector(glyph.base.x, glyph.base.y - 1);
    }
  }
}

// The next glyph's delay counts down once its predecessor is shown; a glyph without a delay (reveal
// speed 0, or after "[&0]") is shown at once.
void Dialogue::reveal(float ms) {
  const auto count = static_cast<int32_t>(glyphs_.size());
  // A frame's time is spent on one delay only. With delays 30, 0, 30 and a 32 ms frame, the first
  // two glyphs appear and the third starts counting in the next frame.
  bool countedDown = false;
  while (revealedCount_ < count) {
    Glyph& glyph = glyphs_[static_cast<size_t>(revealedCount_)];
    if (glyph.delay > 0) {
      if (countedDown) break;
      countedDown = true;
      glyph.delay = static_cast<int32_t>(static_cast<float>(glyph.delay) - ms);
      if (glyph.delay >= 1) break;
    }
    ++revealedCount_;
  }
}

void Dialogue::shakeGlyphs(float ms) {
  const float scale = ui::uiScale();
  for (Glyph& glyph : glyphs_) {
    if (!glyph.shake) continue;
    glyph.shakeElapsed = static_cast<int32_t>(static_cast<float>(glyph.shakeElapsed) + ms);
    // Steps come at least 60 ms apart. Hidden glyphs are counted too, which keeps the phase
    // differences set by layOut.
    if (glyph.shakeElapsed <= 59) continue;
    glyph.shakeElapsed = 0;
    glyph.shakePhase = (glyph.shakePhase + 1) % 8;
    const PixelVector step = ShakeSteps[static_cast<size_t>(glyph.shakePhase)];
    glyph.text.position = PixelVector(glyph.base.x + static_cast<int32_t>(static_cast<float>(step.x) * scale),
                                      glyph.base.y + static_cast<int32_t>(static_cast<float>(step.y) * scale));
  }
}

PixelVector Dialogue::screenPosition(Renderer& renderer) const {
  const RenderPass& main = renderer.getPass(RenderPassTypes::Main);
  const RenderPass& ui = renderer.getPass(RenderPassTypes::UI);
  auto axis = [](float anchor, float mainStart, float mainSize, float mainScale, float uiStart, float uiSize, float offset) {
    // The distance from the Main camera's centre is scaled, then applied from the UI camera's
    // centre. Anchor 500, centre 560, scale 2, UI centre 400 and offset 100 give -120 + 400 - 100
    // = 180.
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(anchor) - static_cast<int32_t>(mainSize * 0.5f + mainStart)) *
                                mainScale) +
           static_cast<int32_t>(uiSize * 0.5f + uiStart) - static_cast<int32_t>(offset);
  };
  return PixelVector(axis(anchor_.x, main.camera.x, main.camera.width, main.scale, ui.camera.x, ui.camera.width, boxOffset_.x),
                     axis(anchor_.y, main.camera.y, main.camera.height, main.scale, ui.camera.y, ui.camera.height, boxOffset_.y));
}

void Dialogue::render(Renderer& renderer, RenderLayer& layer) {
  const auto depth = static_cast<uint8_t>(layer.index & 0xFF);
  const PixelVector screen = screenPosition(renderer);
  if (boxQuads_.material == 0xFFFF) boxQuads_.material = renderer.spriteMaterial();
  if (frameSprite_.material == 0xFFFF) frameSprite_.material = renderer.spriteMaterial();
  if (frameSprite_.atlas == 0xFFFF) {
    renderer.drawQuads(boxQuads_, Vector(static_cast<float>(screen.x), static_cast<float>(screen.y)), depth);
  } else {
    // The frame pictures sit where the box will open: the anchor seen through both cameras.
    frameSprite_.position = Vector(static_cast<float>(screen.x) + boxOffset_.x, static_cast<float>(screen.y) + boxOffset_.y);
    renderer.draw(frameSprite_, depth);
  }
  // Glyph positions belong to the full-size box, so text waits until the growth is over.
  if (stage_ != OpenStage) return;
  for (const Glyph& glyph : glyphs_) {
    if (glyph.fadeElapsed != 0) renderer.draw(glyph.text, screen, static_cast<uint8_t>(depth + 1));
  }
}

}  // namespace torvo
