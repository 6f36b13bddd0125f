#pragma once

// The text-style attribute set that text widgets share: stylesheet keys "font", "fontSize",
// "fontColor", "fontOutlineThickness", "fontOutlineColor", "fontShadowOffset", "fontShadowColor"
// and "fontShadowSoftener", and how their values reach a Text record. Font sizes are unscaled and
// multiplied by the text scale on the way.

#include "system/text/Text.h"
#include "ui/Element.h"

namespace torvo {

struct TextStyle {
  FontElementAttribute font;
  ElementAttribute<uint32_t> fontSize;
  ElementAttribute<Color> fontColor;
  ElementAttribute<float> fontOutlineThickness;
  ElementAttribute<Color> fontOutlineColor;
  ElementAttribute<Vector> fontShadowOffset;
  ElementAttribute<Color> fontShadowColor;
  ElementAttribute<float> fontShadowSoftener;

  // Resolves the set in key order; true when a value depends on an ancestor.
  bool resolve(Element& element);
  // Re-evaluates the set and copies each changed value into the text; true when one changed.
  bool refreshInto(Text& text);
  // Re-evaluates the set; true when one changed (nothing copied).
  bool refresh();
  // Copies every current value into the text.
  void copyTo(Text& text) const;
  // The font size at the current text scale.
  uint32_t scaledSize() const { return scaledSize(ui::textScale()); }
  uint32_t scaledSize(float scale) const;
};

}  // namespace torvo
