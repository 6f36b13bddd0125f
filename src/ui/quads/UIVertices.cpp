/*
 * Collects rectangles into one quad batch that draw submits in a single call, offset by the origin
 * and the element's own position. Styles are resolved in applyStyles and turned into atlas, source
 * rectangle and material handle in refreshAttributes.
 */
#include "ui/quads/UIVertices.h"

#include "core/image/Atlases.h"
#include "system/render/Renderer.h"

namespace torvo {

UIVertices::UIVertices(const std::string& name, PixelVector size) : Element(name, size) { quads_.material = 0xFFFF; }

HashedString UIVertices::typeName() {
  static const HashedString name = HashString("uivertices");
  return name;
}

// The quad takes the current source; one added before the image is resolved gets an empty source,
// which refreshAttributes fills in later.
void UIVertices::add(const PixelRect& destination) {
  quads_.quads.push_back({PixelVector(destination.x, destination.y), PixelVector(destination.width, destination.height),
                          source_, Color(255, 255, 255, 255)});
}

void UIVertices::refreshAttributes() {
  Element::refreshAttributes();
  bool changed = false;
  if (image.refresh()) {
    quads_.atlas = image.atlas;
    const AtlasRegion* region = image.atlas == atlases::None ? nullptr : atlases::find(image.atlas);
    source_ = region != nullptr ? region->textureRect : PixelRect();
    for (UIQuad& quad : quads_.quads) quad.source = source_;
    changed = true;
  }
  if (material.refresh()) {
    // Without a renderer the handle keeps its value, and draw replaces 0xFFFF with the sprite
    // material.
    if (Renderer* renderer = Renderer::instance()) quads_.material = renderer->getMaterialHandle(HashString(material.get()));
    changed = true;
  }
  if (changed) markChanged();
}

void UIVertices::applyStyles() {
  Element::applyStyles();
  resolveAttribute(HashString("image"), image);
  resolveAttribute(HashString("material"), material);
}

void UIVertices::draw(Renderer& renderer, DrawQueue&, PixelVector origin, uint8_t layer) {
  if (quads_.material == 0xFFFF) quads_.material = renderer.spriteMaterial();
  renderer.drawQuads(quads_, Vector(static_cast<float>(origin.x + area_.x), static_cast<float>(origin.y + area_.y)), layer);
}

}  // namespace torvo
