/*
 * Shows one run of localized text. setText looks the key up and lays out the result; style and
 * alignment changes arrive through refreshAttributes, which repeats the layout when applyTextStyle
 * reports a difference. The key is kept beside the displayed text, and saving and loading work on
 * the key.
 */
#include "ui/widgets/Label.h"

#include "core/locale/Locale.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"
#include "ui/widgets/TextMeasure.h"

namespace torvo {

// Looks up the text but does not measure it; sizing is left to a later layoutText.
Label::Label(const std::string& name, const std::string& text, PixelVector fixedSize)
    : Element(name, fixedSize), key_(text), fixedSize_(fixedSize) {
  text_.value = locale::get(text);
}

std::shared_ptr<Label> Label::create(const std::string& name, const std::string& text, PixelVector fixedSize) {
  return std::make_shared<Label>(name, text, fixedSize);
}

HashedString Label::typeName() {
  static const HashedString name = HashString("label");
  return name;
}

void Label::setText(const std::string& key) {
  key_ = key;
  text_.value = locale::get(key);
  layoutText();
  markChanged();
}

bool Label::applyTextStyle() {
  // refresh stands left of || so that it runs even when a change is already known; the other order
  // would skip it.
  bool changed = style.refreshInto(text_);
  changed = horizontalAlignment.refresh() || changed;
  changed = verticalAlignment.refresh() || changed;
  return changed;
}

// Both the fixed height and the measured text are in scaled pixels.
void Label::layoutText() {
  const Vector measured = ui::textMeasure().measure(text_);
  const int32_t fixedWidth = fixedSize_.x > 0 ? ui::scaled(fixedSize_.x) : 0;
  const int32_t fixedHeight = fixedSize_.y > 0 ? ui::scaled(fixedSize_.y) : 0;
  text_.position.x = 0;
  const float height = static_cast<float>(fixedHeight);
  // A fixed height of 40 and text 16 high give y = 12 when centred and 24 at the bottom. Text
  // taller than the label, or no fixed height, would give a negative y and is held at 0.
  switch (verticalAlignment.get()) {
    case Alignment::Center: text_.position.y = std::max(0, static_cast<int32_t>(height * 0.5f - measured.y * 0.5f)); break;
    case Alignment::Bottom: text_.position.y = std::max(0, static_cast<int32_t>(height - measured.y)); break;
    case Alignment::Top: text_.position.y = 0; break;
    default: break;
  }
  if (fixedSize_.x > 0) {
    const int32_t width = area_.width;
    if (horizontalAlignment.get() == Alignment::Right) {
      text_.position.x = static_cast<int32_t>(static_cast<float>(width) - measured.x);
    } else if (horizontalAlignment.get() == Alignment::Center) {
      text_.position.x = static_cast<int32_t>(static_cast<float>(width / 2) - measured.x * 0.5f);
    }
  }
  // Each axis is decided separately: a fixed size of (200, 0) fixes the scaled width and takes the
  // height from the text.
  resize(fixedSize_.x > 0 ? fixedWidth : static_cast<int32_t>(measured.x),
         fixedSize_.y > 0 ? fixedHeight : static_cast<int32_t>(measured.y));
}

void Label::refreshAttributes() {
  Element::refreshAttributes();
  if (applyTextStyle()) {
    layoutText();
    markChanged();
  }
}

void Label::applyStyles() {
  Element::applyStyles();
  style.resolve(*this);
  resolveAttribute(HashString("horizontalAlignment"), horizontalAlignment);
  resolveAttribute(HashString("verticalAlignment"), verticalAlignment);
}

void Label::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  ui::setModelField(model, "text", key_);
}

void Label::loadFromModel(const binding::Object& model) {
  Element::loadFromModel(model);
  const binding::Object field = ui::modelField(model, "text");
  const int type = field.type();
  // A number is accepted and shown as its text; a missing field or another type clears the label.
  setText(type == LUA_TSTRING || type == LUA_TNUMBER ? field.as<std::string>() : std::string());
}

void Label::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  renderer.draw(text_, origin + getPosition(), layer);
}

void Label::onTextScaleChanged(float scale) {
  // The size depends on the text scale, so it is set before the text is measured again.
  text_.size = style.scaledSize(scale);
  layoutText();
}

}  // namespace torvo
