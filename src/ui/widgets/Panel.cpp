/*
 * Draws a frame behind a group's children from a quad list cached between draws.
 * refreshAttributes() carries changed attributes into background_, resize() and onScaleChanged()
 * set dirty_, and the next draw() rebuilds the quads and clears the flag.
 */
#include "ui/widgets/Panel.h"

#include "system/render/Renderer.h"
#include "ui/Quads.h"

namespace torvo {

Panel::Panel(const std::string& name, PixelVector size, const Padding& padding) : ElementGroup(name, size, padding) {
  background_.material = 0xFFFF;  // the renderer's sprite material until a style names one
}

HashedString Panel::typeName() {
  static const HashedString name = HashString("panel");
  return name;
}

HashedString Section::typeName() {
  static const HashedString name = HashString("section");
  return name;
}

void Panel::refreshAttributes() {
  ElementGroup::refreshAttributes();
  bool changed = false;
  if (image.refresh()) {
    background_.atlas = image.atlas;
    changed = true;
  }
  if (material.refresh()) {
    if (Renderer* renderer = Renderer::instance()) background_.material = renderer->getMaterialHandle(HashString(material.get()));
    changed = true;
  }
  // refresh() stands left of || so that it runs even when changed is already true; the other order
  // would short-circuit and leave the attribute stale.
  changed = fillBackground.refresh() || changed;
  changed = repeatSides.refresh() || changed;
  if (data.refresh()) {
    // An empty area has no frame to rebuild; the resize() that gives it a size sets dirty_ itself.
    if (area_.width > 0 && area_.height > 0) dirty_ = true;
    changed = true;
  }
  if (changed) markChanged();
}

void Panel::applyStyles() {
  ElementGroup::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("fillBackground"), fillBackground);
  resolveAttribute(HashString("repeatSides"), repeatSides);
  resolveAttribute(HashString("data"), data);
}

void Panel::draw(Renderer& renderer, DrawQueue& queue, PixelVector origin, uint8_t layer) {
  if (background_.material == 0xFFFF) background_.material = renderer.spriteMaterial();
  if (dirty_) {
    background_.quads.clear();
    // The quads are built around (0, 0) and the position is added in drawQuads(), so moving the
    // panel needs no rebuild.
    ui::appendNineSlice(background_.quads, data.get(), PixelRect(0, 0, area_.width, area_.height), fillBackground.get(),
                        repeatSides.get(), 0.0f);
    dirty_ = false;
  }
  renderer.drawQuads(background_, Vector(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y)),
                     layer);
  ElementGroup::draw(renderer, queue, origin, layer);
}

void Panel::onScaleChanged(float scale) {
  ElementGroup::onScaleChanged(scale);
  dirty_ = true;
}

void Panel::resize(int32_t width, int32_t height) {
  // An unchanged size keeps the cached quads and reports no change.
  if (width == area_.width && height == area_.height) return;
  ElementGroup::resize(width, height);
  dirty_ = true;
  markChanged();
}

}  // namespace torvo
