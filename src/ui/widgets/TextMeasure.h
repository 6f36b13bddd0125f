#pragma once

// The glyph metrics text widgets lay out with. The engine's fonts answer by default; tests put a
// provider with fixed glyph widths in their place, so layout needs no font file and no window.

#include "system/text/Text.h"

namespace torvo::ui {

class TextMeasure {
public:
  virtual ~TextMeasure() = default;
  // Width and height of the whole text.
  virtual Vector measure(const Text& text) = 0;
  // Whether the text's font is loaded, so glyphs can be asked for.
  virtual bool hasFont(const Text& text) = 0;
  virtual float advance(const Text& text, char32_t codePoint) = 0;
  virtual float kerning(const Text& text, char32_t previous, char32_t codePoint) = 0;
  // The widest advance of the text's font: what a text field reserves for one more character.
  virtual float maxAdvance(const Text& text) = 0;
};

TextMeasure& textMeasure();
// Null restores the engine's fonts.
void setTextMeasure(TextMeasure* measure);

}  // namespace torvo::ui
