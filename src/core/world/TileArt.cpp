#include "core/world/TileArt.h"

namespace torvo {

TileArt tileArt(uint16_t) { return {}; }
uint16_t tileAtlas(HashedString) { return 0xFFFF; }
uint16_t tileMaterial() { return 0xFFFF; }

}  // namespace torvo
