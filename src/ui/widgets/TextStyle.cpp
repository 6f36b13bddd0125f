/*
 * Moves text-style values from an element's attributes into a Text record. resolve() binds the
 * attributes to an element; later, refreshInto() re-evaluates them and writes just the fields that
 * changed, while refresh() followed by copyTo() splits the same work into a check and a full copy.
 */
#include "ui/widgets/TextStyle.h"

namespace torvo {

bool TextStyle::resolve(Element& element) {
  bool dependent = element.resolveAttribute(HashString("font"), font);
  // The call stands left of || on purpose: with the operands swapped, the first dependent
  // attribute would short-circuit the rest and leave them unresolved.
  dependent = element.resolveAttribute(HashString("fontSize"), fontSize) || dependent;
  dependent = element.resolveAttribute(HashString("fontColor"), fontColor) || dependent;
  dependent = element.resolveAttribute(HashString("fontOutlineThickness"), fontOutlineThickness) || dependent;
  dependent = element.resolveAttribute(HashString("fontOutlineColor"), fontOutlineColor) || dependent;
  dependent = element.resolveAttribute(HashString("fontShadowOffset"), fontShadowOffset) || dependent;
  dependent = element.resolveAttribute(HashString("fontShadowColor"), fontShadowColor) || dependent;
  dependent = element.resolveAttribute(HashString("fontShadowSoftener"), fontShadowSoftener) || dependent;
  return dependent;
}

uint32_t TextStyle::scaledSize(float scale) const {
  // The product is truncated, not rounded, and kept to 16 bits: size 15 at scale 1.5 gives 22.5,
  // so 22.
  return static_cast<uint16_t>(static_cast<uint32_t>(scale * static_cast<float>(fontSize.get())));
}

bool TextStyle::refreshInto(Text& text) {
  bool changed = false;
  if (font.refresh()) {
    text.handle = font.resource;
    changed = true;
  }
  if (fontSize.refresh()) {
    // The text scale is read here only when the size attribute reports a change; copyTo() applies
    // the current scale on every call.
    text.size = scaledSize();
    changed = true;
  }
  if (fontColor.refresh()) {
    text.color = fontColor.get();
    changed = true;
  }
  if (fontOutlineThickness.refresh()) {
    text.outlineThickness = fontOutlineThickness.get();
    changed = true;
  }
  if (fontOutlineColor.refresh()) {
    text.outlineColor = fontOutlineColor.get();
    changed = true;
  }
  if (fontShadowOffset.refresh()) {
    text.shadowOffset = fontShadowOffset.get();
    changed = true;
  }
  if (fontShadowColor.refresh()) {
    text.shadowColor = fontShadowColor.get();
    changed = true;
  }
  if (fontShadowSoftener.refresh()) {
    text.shadowSoftener = fontShadowSoftener.get();
    changed = true;
  }
  return changed;
}

bool TextStyle::refresh() {
  bool changed = font.refresh();
  // As in resolve(), the call comes before || so that an earlier change does not skip the
  // remaining attributes.
  changed = fontSize.refresh() || changed;
  changed = fontColor.refresh() || changed;
  changed = fontOutlineThickness.refresh() || changed;
  changed = fontOutlineColor.refresh() || changed;
  changed = fontShadowOffset.refresh() || changed;
  changed = fontShadowColor.refresh() || changed;
  changed = fontShadowSoftener.refresh() || changed;
  return changed;
}

void TextStyle::copyTo(Text& text) const {
  text.handle = font.resource;
  text.size = scaledSize();
  text.color = fontColor.get();
  text.outlineThickness = fontOutlineThickness.get();
  text.outlineColor = fontOutlineColor.get();
  text.shadowOffset = fontShadowOffset.get();
  text.shadowColor = fontShadowColor.get();
  text.shadowSoftener = fontShadowSoftener.get();
}

}  // namespace torvo
