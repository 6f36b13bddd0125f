/*
 * Sizes a button to its localized text, keeps the text position and background quads in step with
 * that size, and turns a press followed by an activation into one event. Text, scale and style
 * changes meet in fit(), which measures, and store(), which writes area_ and tells the parent.
 * placeText() and rebuildBackground() read area_, so they have to run after store(). Mouse input
 * works through the Pressed bit alone: handleEvent() sets it, activate() consumes it, and leaving
 * or hiding clears it.
 */
#include "ui/widgets/Button.h"

#include "core/locale/Locale.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"
#include "ui/Quads.h"
#include "ui/screens/UIManager.h"
#include "ui/widgets/TextMeasure.h"

#include <SDL2/SDL_events.h>

namespace torvo {

// The text is looked up but not measured here; the size comes with the first applyTextStyle() or
// refreshAttributes().
Button::Button(const std::string& name, const std::string& text) : Element(name), key_(text) {
  text_.value = locale::get(text);
  background_.material = 0xFFFF;  // the renderer's sprite material until a style names one
}

HashedString Button::typeName() {
  static const HashedString name = HashString("button");
  return name;
}

void Button::setText(const std::string& key) {
  // Stored before the comparison, so saveToModel() writes the new key even when both keys give the
  // same text.
  key_ = key;
  std::string text = locale::get(key);
  if (text == text_.value) return;
  text_.value = std::move(text);
  applyTextStyle();
  markChanged();
}

// The size value is in screen pixels already; only the padding scales.
Button::Fit Button::fit() {
  // Besides measuring, this sets the font size in text_, which the measurement needs and
  // placeText() reads later; call fit() before placing the text.
  text_.size = style.scaledSize();
  const Vector measured = ui::textMeasure().measure(text_);
  const PixelVector text(static_cast<int32_t>(measured.x), static_cast<int32_t>(measured.y));
  const Padding& pad = padding.get();
  const float scale = ui::uiScale();
  // Both sides are summed before scaling and truncated once: 3 + 3 at scale 1.5 gives 9, where
  // truncating each side would give 8.
  const auto padX = static_cast<int32_t>(scale * static_cast<float>(pad.left + pad.right));
  const auto padY = static_cast<int32_t>(scale * static_cast<float>(pad.top + pad.bottom));
  const PixelVector minimum = size.get();
  // With text 80 wide and padX 30, a minimum of 100 is too small and the width is 110; a minimum
  // of 120 wins and gives 120.
  const int32_t width = minimum.x != 0 && minimum.x >= text.x + padX ? minimum.x : text.x + padX;
  const int32_t height = minimum.y != 0 && minimum.y >= text.y + padY ? minimum.y : text.y + padY;
  return {{width, height}, text};
}

bool Button::store(PixelVector newSize) {
  if (newSize == getSize()) return false;
  area_.width = newSize.x;
  area_.height = newSize.y;
  // The area is written first, so a parent that reads the size in onChildResized() finds the new
  // one. With a parent set, the button must be owned by a shared_ptr, or shared_from_this()
  // throws.
  if (std::shared_ptr<Element> parent = getParent()) parent->onChildResized(shared_from_this());
  return true;
}

// Vertically the text is centred by its font size, not by its measured height.
void Button::placeText(const Fit& fitted) {
  const PixelVector offset = textOffset.get();
  text_.position.x = area_.width / 2 - fitted.text.x / 2 + offset.x;
  text_.position.y = area_.height / 2 - static_cast<int32_t>(text_.size / 2) + offset.y;
}

void Button::rebuildBackground() {
  background_.quads.clear();
  // The quads start at 0,0 and draw() adds the position, so moving the button needs no rebuild.
  ui::appendNineSlice(background_.quads, imageData.get(), PixelRect(0, 0, area_.width, area_.height), true, false, 0.0f);
}

void Button::applyTextStyle() {
  const Fit fitted = fit();
  const bool resized = store(fitted.size);
  // Runs even when the size stayed the same: under a styled minimum size, a shorter text still
  // needs a new centre.
  placeText(fitted);
  if (resized) rebuildBackground();
}

void Button::refreshAttributes() {
  Element::refreshAttributes();
  bool changed = false;
  if (image.refresh()) {
    background_.atlas = image.atlas;
    changed = true;
  }
  if (material.refresh()) {
    // Without a renderer the previous handle stays in place.
    if (Renderer* renderer = Renderer::instance()) background_.material = renderer->getMaterialHandle(HashString(material.get()));
    changed = true;
  }
  // An outline colour reaches the text only while there is an outline to draw.
  const Color outline = text_.outlineColor;
  // The refresh stands before the || so that it still runs when something else has already
  // changed; the imageData test below is ordered for the same reason.
  changed = style.refreshInto(text_) || changed;
  if (text_.outlineThickness == 0.0f) text_.outlineColor = outline;
  size.refresh();
  padding.refresh();
  textOffset.refresh();
  // A new text offset or font size moves the text only with the next size change.
  const Fit fitted = fit();
  const bool resized = store(fitted.size);
  if (resized) {
    placeText(fitted);
    changed = true;
  }
  if (imageData.refresh() || resized) {
    rebuildBackground();
    markChanged();
  } else if (changed) {
    markChanged();
  }
}

void Button::applyStyles() {
  Element::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("size"), size);
  resolveAttribute(HashString("padding"), padding);
  resolveAttribute(HashString("imageData"), imageData);
  style.resolve(*this);
  resolveAttribute(HashString("textOffset"), textOffset);
}

void Button::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  ui::setModelField(model, "text", key_);
}

void Button::loadFromModel(const binding::Object& model) {
  Element::loadFromModel(model);
  const binding::Object field = ui::modelField(model, "text");
  const int type = field.type();
  // A field that is neither string nor number loads as an empty key and replaces the current one.
  setText(type == LUA_TSTRING || type == LUA_TNUMBER ? field.as<std::string>() : std::string());
}

void Button::release() { setState(static_cast<uint8_t>(state_ & ~ElementState::Pressed)); }

// Any mouse button pressed inside arms the button; the event goes on to the other children.
bool Button::handleEvent(PixelVector mouse, const SDL_Event& event) {
  if (event.type != SDL_MOUSEBUTTONDOWN || event.button.state != SDL_PRESSED || !isEnabled()) return false;
  // The right and bottom edges are outside: x 10 with width 100 accepts 10 to 109.
  if (mouse.x < area_.x || mouse.x >= area_.x + area_.width || mouse.y < area_.y || mouse.y >= area_.y + area_.height) {
    return false;
  }
  setState(static_cast<uint8_t>(state_ | ElementState::Pressed));  // refreshes the "pressed" styles
  return false;
}

void Button::activate(PixelVector) {
  if (!isPressed()) return;
  // Released before the event fires, so handlers find the button no longer pressed.
  release();
  fire(onActivate);
}

void Button::hoverLeave(PixelVector mouse) {
  release();
  Element::hoverLeave(mouse);
}

void Button::parentHidden() {
  if (isPressed()) release();
}

// A disabled button still highlights but offers no pointing cursor.
void Button::highlight() {
  if (isHighlighted()) return;
  UIManager* ui = UIManager::getInstance();
  if (ui != nullptr && isEnabled()) ui->setCursor(CursorType::Point);
  Element::highlight();
}

void Button::unhighlight() {
  if (!isHighlighted()) return;
  // Reset without asking isEnabled(), since the button may have been disabled while the pointing
  // cursor was showing.
  if (UIManager* ui = UIManager::getInstance()) ui->setCursor(CursorType::Basic);
  Element::unhighlight();
}

void Button::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  // The handle found at the first draw is kept until a material style replaces it.
  if (background_.material == 0xFFFF) background_.material = renderer.spriteMaterial();
  const PixelVector at = origin + getPosition();
  renderer.drawQuads(background_, Vector(static_cast<float>(at.x), static_cast<float>(at.y)), layer);
  renderer.draw(text_, at, layer);
}

void Button::onScaleChanged(float scale) {
  Element::onScaleChanged(scale);
  applyTextStyle();
}

void Button::onTextScaleChanged(float) { applyTextStyle(); }

}  // namespace torvo
