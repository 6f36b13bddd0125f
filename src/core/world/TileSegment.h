#pragma once

// The render cache of one 32 × 32-tile chunk of a tile map: the chunk's tiles grouped by draw key
// (texture and material) into prebuilt vertex buffers, and the groups that edits made dirty.

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <vector>

namespace torvo {

// The tiles of one chunk that share a draw key. The creating type decides depth, illumination and
// whether the group is drawn as foliage.
struct TileGroup {
  uint32_t key = 0;
  uint8_t tileId = 0;
  uint8_t adaptation = 0;
  int32_t quads = 0;
  std::vector<uint32_t> tiles;  // x + y × width
};

// A group built into vertex buffers (handles 0xFFFF = none).
struct TileChunkBatch {
  uint32_t key = 0;
  uint16_t texture = 0xFFFF;
  uint16_t material = 0xFFFF;
  uint16_t vertexBuffer = 0xFFFF;
  uint16_t illumVertexBuffer = 0xFFFF;
  float illumination = 0.0f;
  uint32_t quads = 0;
};

// 24 bytes: position and depth, the source in atlas pixels, the colour (always white).
struct TileVertex {
  float x, y, z;
  float u, v;
  uint32_t color;
};
static_assert(sizeof(TileVertex) == 24);

// Releases both vertex buffers of the batch (each that is not 0xFFFF).
void releaseBuffers(TileChunkBatch& batch);

struct TileSegment {
  int32_t chunk = 0;
  std::vector<TileChunkBatch> batches;
  absl::flat_hash_map<uint32_t, TileGroup> dirty;
  int32_t age = 0;
};

}  // namespace torvo
