#pragma once

#include "core/world/TileMap.h"
#include "gpu/Gpu.h"

namespace torvo {

// The tile vertex (TileVertex): position, source in atlas pixels, colour.
const gpu::VertexLayout& tileVertexLayout();

// One group of a chunk as vertex buffers: the art, and the illuminated art when the creating type
// has one.
TileChunkBatch buildBatch(const TileMap& map, const TileGroup& group);

}  // namespace torvo
