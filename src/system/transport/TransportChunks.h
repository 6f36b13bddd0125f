#pragma once

// The render cache of the transport grid: per 16 × 16-cell chunk, one prebuilt vertex buffer per
// render group (texture and material), and the groups that edits made dirty.

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <vector>

namespace torvo {

struct TransportBatch {
  uint32_t group = 0;
  uint16_t texture = 0xFFFF;   // GPU texture
  uint16_t material = 0xFFFF;
  uint16_t vertexBuffer = 0xFFFF;
  uint32_t quads = 0;
};

// The cells of one chunk in one group, waiting to be built.
struct TransportDirtyGroup {
  uint8_t definition = 0;
  uint32_t quads = 0;
  std::vector<uint32_t> cells;  // x + y × width
};

struct TransportChunk {
  uint32_t age = 0;
  std::vector<TransportBatch> batches;
  absl::flat_hash_map<uint32_t, TransportDirtyGroup> dirty;
};

using TransportChunkCache = absl::flat_hash_map<int32_t, TransportChunk>;

}  // namespace torvo
