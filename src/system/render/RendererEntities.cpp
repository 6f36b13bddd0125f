/*
 * Turns an entity's components into a sprite and queues it for drawing. Both draw overloads skip
 * an entity without an atlas and share entitySprite; they differ in the material, source rectangle
 * and light value given to queueSprite.
 */
#include "core/image/Atlases.h"
#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/render/Renderer.h"

namespace torvo {
namespace {

Sprite entitySprite(const TransformComponent& transform, const RenderComponent& render) {
  Sprite sprite;
  sprite.position = transform.position;
  sprite.origin = transform.origin;
  sprite.scale = transform.scale;
  sprite.angle = transform.angle;
  sprite.color = render.color;
  sprite.atlas = render.atlas;
  return sprite;
}

}  // namespace

void Renderer::draw(const TransformComponent& transform, const RenderComponent& render) {
  if (render.atlas == atlases::None) return;
  queueSprite(entitySprite(transform, render), nullptr, render.layer, render.material, 0.0f);
}

void Renderer::draw(const TransformComponent& transform, const RenderComponent& render,
                    const IlluminationComponent& illumination) {
  // The light pass ignores render.material and draws the region's illumRect with
  // spriteIllumMaterial_, keeping the entity's own layer.
  if (render.atlas == atlases::None) return;
  const AtlasRegion* region = atlases::find(render.atlas);
  if (region == nullptr) return;
  // queueSprite receives the address of this local copy, which is valid only until draw returns.
  const PixelRect source = region->illumRect;
  queueSprite(entitySprite(transform, render), &source, render.layer, spriteIllumMaterial_, illumination.value);
}

}  // namespace torvo
