/*
 * Turns an atlas region into the art a tile type draws with, falling back to an empty art or to
 * 0xFFFF when the region or the renderer is not there.
 */
#include "core/world/TileArt.h"

#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "system/render/Renderer.h"

namespace torvo {

TileArt tileArt(uint16_t atlas) {
  const AtlasRegion* region = atlases::find(atlas);
  if (region == nullptr) return {};
  TileArt art;
  art.rect = region->textureRect;
  art.illumRect = region->illumRect;
  art.texture = region->textureHandle;
  // getTexture is asked only for handles that name a texture; for others textureHandle stays
  // 0xFFFF.
  if (art.texture.isValid() && resource::typeOf(art.texture) == resource::ResourceType::Texture) {
    art.textureHandle = resource::getTexture(art.texture).handle;
  }
  return art;
}

uint16_t tileAtlas(HashedString key) { return atlases::get(key); }

uint16_t tileMaterial() {
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr || !renderer->isInitialized()) return 0xFFFF;
  return renderer->getMaterialHandle(HashString("tile"));
}

}  // namespace torvo
