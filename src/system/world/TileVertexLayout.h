#pragma once

#include "core/world/TileMap.h"
#include "gpu/Gpu.h"

#include <cstdint>
#include <utility>

namespace torvo {

// The tile vertex (TileVertex): position, source in atlas pixels, colour.
const gpu::VertexLayout& tileVertexLayout();

// One group of a chunk as vertex buffers: the art, and the illuminated art when the creating type
// has one.
TileChunkBatch buildBatch(const TileMap& map, const TileGroup& group);

// The chunks a view edge covers: the first and one past the last, within 0 .. chunks (none for a
// view edge that is not finite).
std::pair<int32_t, int32_t> chunkSpan(float start, float extent, float chunkPixels, int32_t chunks);

}  // namespace torvo
