/*
 * Answers metric questions about a text from the engine's fonts and hands callers whichever
 * provider is current. Every query goes through one shared pointer, so a swap takes effect on the
 * next textMeasure() call.
 */
#include "ui/widgets/TextMeasure.h"

namespace torvo::ui {
namespace {

class FontMeasure final : public TextMeasure {
public:
  Vector measure(const Text& text) override { return font::measureText(text); }
  bool hasFont(const Text& text) override { return font::sizedFontOf(text) != font::InvalidHandle; }
  float advance(const Text& text, char32_t codePoint) override {
    // A font without this glyph gives it width 0.
    const font::GlyphInfo* glyph = font::getGlyphInfo(font::sizedFontOf(text), codePoint);
    return glyph != nullptr ? glyph->advanceX : 0.0f;
  }
  float kerning(const Text& text, char32_t previous, char32_t codePoint) override {
    // Code point 0 marks the start of a run, where no pair exists to kern.
    return previous == 0 ? 0.0f : font::getKerning(font::sizedFontOf(text), previous, codePoint);
  }
  float maxAdvance(const Text& text) override {
    const auto sized = font::sizedFontOf(text);
    return sized != font::InvalidHandle ? font::getMaxAdvance(sized) : 0.0f;
  }
};

FontMeasure engineFonts;
// Not owned: a replacement must stay alive while it is set.
TextMeasure* current = &engineFonts;

}  // namespace

TextMeasure& textMeasure() { return *current; }
void setTextMeasure(TextMeasure* measure) { current = measure != nullptr ? measure : &engineFonts; }

}  // namespace torvo::ui
