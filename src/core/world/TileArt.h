#pragma once

// What a tile type takes from its art: the atlas region's rectangles and texture, and the draw key
// under which the renderer batches tiles of that texture with the tile material.

#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/ResourceHandle.h"

#include <cstdint>

namespace torvo {

struct TileArt {
  PixelRect rect;        // the art in its texture (atlas pixels)
  PixelRect illumRect;   // the illuminated art; width and height 0 when there is none
  ResourceHandle texture;
  uint16_t textureHandle = 0xFFFF;  // the GPU texture, 0xFFFF while it is not loaded
};

// The art of an atlas region; an empty region (no texture yet) gives empty rectangles.
TileArt tileArt(uint16_t atlas);
// The region id registered under the key, registering an empty region when there is none.
uint16_t tileAtlas(HashedString key);
// The handle of the "tile" material, 0xFFFF while the renderer has none.
uint16_t tileMaterial();
// The draw key of art in that texture with that material.
constexpr uint32_t tileDrawKey(uint16_t textureHandle, uint16_t material) {
  return static_cast<uint32_t>(textureHandle) << 16 | material;
}

}  // namespace torvo
