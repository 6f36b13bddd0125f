/*
 * Draws one atlas region as a UI element. Attributes hold the wanted values and sprite_ holds what
 * is drawn; refreshSprite carries changes from one to the other, and applyAtlas derives the
 * element's size from them. The setters write to both sides, so their effect does not wait for a
 * refresh.
 */
#include "ui/widgets/Image.h"

#include "core/image/Atlases.h"
#include "system/render/Renderer.h"
#include "ui/Model.h"

namespace torvo {

Image::Image(const std::string& name) : Element(name) {}

Image::Image(const std::string& name, const std::string& atlasKey) : Element(name), image(atlasKey) {
  applyAtlas(image.atlas);
}

Image::Image(const std::string& name, uint16_t atlas) : Element(name), image(atlas) { applyAtlas(atlas); }

HashedString Image::typeName() {
  static const HashedString name = HashString("image");
  return name;
}

// None and an unknown id end alike: a 1 x 1 element whose sprite is skipped by drawSprite.
// Otherwise a 64 x 32 region at UI scale 1.5 with scale (2, 1) gets sprite scale (3, 1.5) and size
// 192 x 48, fractions cut off.
void Image::applyAtlas(uint16_t atlas) {
  sprite_.atlas = atlas;
  const AtlasRegion* region = atlas == atlases::None ? nullptr : atlases::find(atlas);
  if (region == nullptr) {
    sprite_.atlas = atlases::None;
    resize(1, 1);
    return;
  }
  const float s = ui::uiScale();
  sprite_.scale = Vector(s * scale.get().x, s * scale.get().y);
  resize(static_cast<int32_t>(static_cast<float>(region->textureRect.width) * sprite_.scale.x),
         static_cast<int32_t>(static_cast<float>(region->textureRect.height) * sprite_.scale.y));
}

void Image::setAtlas(uint16_t atlas) {
  image.setAtlas(atlas);
  applyAtlas(atlas);
}

void Image::setColor(const Color& value) {
  color.customize(value);
  sprite_.color = value;
  markChanged();
}

bool Image::refreshSprite() {
  // Each refresh result goes into its own variable, because chaining the calls with || would stop
  // at the first change and leave the others unrefreshed.
  const bool imageChanged = image.refresh();
  const bool scaleChanged = scale.refresh();
  if (imageChanged || scaleChanged) applyAtlas(image.atlas);
  const bool materialChanged = material.refresh();
  if (materialChanged) {
    if (Renderer* renderer = Renderer::instance()) sprite_.material = renderer->getMaterialHandle(HashString(material.get()));
  }
  const bool colorChanged = color.refresh();
  if (colorChanged) sprite_.color = color.get();
  return imageChanged || scaleChanged || materialChanged || colorChanged;
}

void Image::refreshAttributes() {
  Element::refreshAttributes();
  if (refreshSprite()) markChanged();
}

void Image::applyStyles() {
  Element::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
  resolveAttribute(HashString("color"), color);
  resolveAttribute(HashString("scale"), scale);
}

void Image::saveToModel(const binding::Object& model) {
  Element::saveToModel(model);
  image.saveToModel("texture", model);
  color.saveToModel("color", model);
}

void Image::loadFromModel(const binding::Object& model) {
  Element::loadFromModel(model);
  // The model calls this field "texture", while stylesheets call it "image"; saving and loading
  // must use the same key.
  image.loadFromModel("texture", model);
  color.loadFromModel("color", model);
}

void Image::drawSprite(Renderer& renderer, PixelVector origin, uint8_t layer) {
  if (sprite_.atlas == atlases::None) return;
  sprite_.position = Vector(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y));
  renderer.draw(sprite_, layer);
}

void Image::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) { drawSprite(renderer, origin, layer); }

void Image::onScaleChanged(float scaleFactor) {
  Element::onScaleChanged(scaleFactor);
  // The UI scale is part of both sprite scale and element size, so the current region is applied
  // again.
  applyAtlas(sprite_.atlas);
}

HashedString ImmediateImage::typeName() {
  static const HashedString name = HashString("immediateImage");
  return name;
}

}  // namespace torvo
