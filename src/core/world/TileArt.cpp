#include "core/world/TileArt.h"

#include "core/image/Atlases.h"

namespace torvo {

TileArt tileArt(uint16_t atlas) {
  const AtlasRegion* region = atlases::find(atlas);
  if (region == nullptr) return {};
  TileArt art;
  art.rect = region->textureRect;
  art.illumRect = region->illumRect;
  art.texture = region->textureHandle;
  return art;
}

uint16_t tileAtlas(HashedString key) { return atlases::get(key); }

uint16_t tileMaterial() { return 0xFFFF; }

}  // namespace torvo
