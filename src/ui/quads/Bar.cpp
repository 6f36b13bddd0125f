/*
 * Keeps two prepared quad lists, one for the frame and one for the fill, and draws them in
 * separate passes so that the fill lands over the frame. Styles, scale changes, resizes and new
 * percentages lead to rebuilding the lists; drawing only places them at the bar's current
 * position. The fill depends on the frame's art as well as on its own, so whatever rebuilds the
 * frame rebuilds the fill after it.
 */
#include "ui/quads/Bar.h"

#include "base/log/Log.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"
#include "ui/Quads.h"
#include "ui/quads/Truncate.h"

#include <algorithm>
#include <cmath>

namespace torvo {

// The unsigned width is capped before the cast, so 4294967295 becomes 2147483647 rather than a
// negative size. The height stays 0 until the frame art is known.
Bar::Bar(const std::string& name, uint32_t width, float percentage)
    : Element(name, PixelVector(static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX)), 0)), percentage_(percentage) {
  // 0xFFFF marks a material not yet resolved; the draw methods replace it with the renderer's
  // sprite material.
  frameQuads_.material = fillQuads_.material = 0xFFFF;
}

HashedString Bar::typeName() {
  static const HashedString name = HashString("bar");
  return name;
}

int32_t Bar::frameHeight() const {
  const ExpandData& art = frame.get();
  return ui::truncate(ui::uiScale() * static_cast<float>(art.topLeft.height + art.middleLeft.height + art.bottomLeft.height));
}

void Bar::rebuildFrame() {
  frameQuads_.quads.clear();
  const ExpandData& art = frame.get();
  if (art.topLeft.width == 0 && art.topLeft.height == 0) return;
  ui::appendNineSlice(frameQuads_.quads, art, PixelRect(0, 0, area_.width, area_.height), true, false, 0.0f);
}

void Bar::rebuildFill() {
  fillQuads_.quads.clear();
  const float s = ui::uiScale();
  const ExpandData& art = frame.get();
  // With an area 200 wide, scale 1 and frame corners of 10 each, the room is 180: a percentage of
  // 0.25 gives a fill of 45, and 0.001 gives 0.18, rounded up to 1.
  const float room = static_cast<float>(area_.width) - s * static_cast<float>(art.topLeft.width + art.topRight.width);
  // Rounded up, so any fraction above 0 shows; a negative one shows nothing.
  const int32_t width = std::max(ui::truncate(std::ceil(room * percentage_)), 0);
  ui::appendThreeSlice(fillQuads_.quads, fill.get(),
                       PixelRect(ui::truncate(s * static_cast<float>(art.topLeft.width)),
                                 ui::truncate(s * static_cast<float>(art.topLeft.height)), width,
                                 ui::truncate(s * static_cast<float>(fill.get().left.height))));
}

void Bar::set(float fraction) {
  // NaN has to be stopped here: it equals nothing, so the test below would let it through, and
  // std::min would return it as it is.
  if (std::isnan(fraction)) {
    LOG_WARN << "Bar \"" << (id_.text ? id_.text : "") << "\": a fill fraction that is not a number is ignored";
    return;
  }
  if (fraction == percentage_) return;
  percentage_ = std::min(fraction, 1.0f);
  rebuildFill();
  if (isHighlighted()) fire(onShowTooltip);
}

void Bar::resize(int32_t width, int32_t height) {
  const float s = ui::uiScale();
  Element::resize(ui::truncate(s * static_cast<float>(width)), ui::truncate(s * static_cast<float>(height)));
  rebuildFrame();
  rebuildFill();
  markChanged();
}

void Bar::onScaleChanged(float scale) {
  Element::onScaleChanged(scale);
  // Starts from the unscaled width, so repeated scale changes do not add up rounding losses.
  Element::resize(ui::truncate(ui::uiScale() * static_cast<float>(unscaledSize_.x)), frameHeight());
  rebuildFrame();
  rebuildFill();
  markChanged();
}

void Bar::refreshAttributes() {
  Element::refreshAttributes();
  if (image.refresh()) frameQuads_.atlas = fillQuads_.atlas = image.atlas;
  if (material.refresh()) {
    if (Renderer* renderer = Renderer::instance()) {
      frameQuads_.material = fillQuads_.material = renderer->getMaterialHandle(HashString(material.get()));
    }
  }
  bool changed = false;
  if (frame.refresh()) {
    // Set before the rebuild, because the frame quads are cut to the area's height.
    area_.height = frameHeight();
    rebuildFrame();
    changed = true;
  }
  if (fill.refresh()) changed = true;
  if (changed) {
    rebuildFill();  // the frame's insets place the fill too
    markChanged();
  }
}

void Bar::applyStyles() {
  Element::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("frame"), frame);
  resolveAttribute(HashString("fill"), fill);
}

void Bar::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  ui::setModelField(model, "percentage", static_cast<double>(percentage_));
}

void Bar::loadFromModel(const binding::Object& model) {
  Element::loadFromModel(model);
  // Without a model the percentage is kept; a model whose field is missing or not a number empties
  // the bar.
  if (!ui::isModel(model)) return;
  const binding::Object field = ui::modelField(model, "percentage");
  set(field.type() == LUA_TNUMBER ? static_cast<float>(field.as<double>()) : 0.0f);
}

void Bar::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  if (frameQuads_.material == 0xFFFF) frameQuads_.material = fillQuads_.material = renderer.spriteMaterial();
  renderer.drawQuads(frameQuads_, Vector(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y)), layer);
}

void Bar::drawOverlay(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  if (fillQuads_.material == 0xFFFF) frameQuads_.material = fillQuads_.material = renderer.spriteMaterial();
  renderer.drawQuads(fillQuads_, Vector(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y)), layer);
}

}  // namespace torvo
