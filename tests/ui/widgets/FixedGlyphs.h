#pragma once

#include "base/Utf8.h"
#include "ui/widgets/TextMeasure.h"

namespace torvo::test {

// Every glyph 10 pixels wide, a space 5, a tab 20, no kerning; a text is as high as its size.
// Installed for the life of the object.
class FixedGlyphs final : public ui::TextMeasure {
public:
  FixedGlyphs() { ui::setTextMeasure(this); }
  ~FixedGlyphs() override { ui::setTextMeasure(nullptr); }

  Vector measure(const Text& text) override {
    float width = 0;
    utf8::forEach(text.value, [&](char32_t c) { width += c == '\n' ? 0.0f : advance(text, c); });
    return {width, static_cast<float>(text.size)};
  }
  bool hasFont(const Text&) override { return true; }
  float advance(const Text&, char32_t c) override { return c == ' ' ? 5.0f : c == '\t' ? 20.0f : 10.0f; }
  float kerning(const Text&, char32_t, char32_t) override { return 0; }
  float maxAdvance(const Text&) override { return 10.0f; }
};

}  // namespace torvo::test
