// Drawing a tile map: the chunks under the view are built (missing ones whole, dirty ones by the
// groups that edits invalidated) into one vertex buffer per draw key, and listed as visible.

#include "core/world/TileMap.h"
#include "gpu/Gpu.h"
#include "profiler/Profiler.h"
#include "system/world/TileVertexLayout.h"

#include <cmath>

namespace torvo {

namespace {

constexpr float ChunkPixels = TileMap::ChunkSize * 16.0f;

// 0xFFFF stands for no buffer; the drawing code tests for it before queuing a batch.
uint16_t vertexBuffer(const std::vector<TileVertex>& vertices) {
  if (vertices.empty()) return 0xFFFF;
  const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(TileVertex));
  return gpu::createVertexBuffer(gpu::copy(vertices.data(), bytes), tileVertexLayout()).idx;
}

}  // namespace

TileChunkBatch buildBatch(const TileMap& map, const TileGroup& group) {
  const TileData& type = Tile::get(group.tileId);
  // One priority step is 1/256 of a layer step, so priorities below 256 order groups within a
  // layer without reaching the next. Layer value 10 with priority 3 gives -10/1024 - 3/262144,
  // about -0.009777.
  const float depth = -static_cast<float>(map.drawLayers[static_cast<size_t>(type.drawLayer) % 3]) / 1024.0f -
                      static_cast<float>(type.priority) / 262144.0f;
  // The group's creating type decides whether an illuminated buffer exists, while the frames below
  // come from each cell's own data.
  const bool illuminated = !type.illumFrames.empty();
  std::vector<TileVertex> vertices;
  std::vector<TileVertex> illum;
  vertices.reserve(4 * static_cast<size_t>(std::max(group.quads, 0)));
  for (uint32_t index : group.tiles) {
    const Tile& cell = map.getAtIndex(index);
    // Undoes the row-by-row index: with a width of 100, index 250 is x 50, y 2.
    const int32_t x = static_cast<int32_t>(index % static_cast<uint32_t>(map.width));
    const int32_t y = static_cast<int32_t>(index / static_cast<uint32_t>(map.width));
    if (type.isFoliage) {
      const TileData& foliage = Tile::get(cell.foliage);
      // The variant's low seven bits pick a run of 40 frames, and the sum wraps at 256: variant 7
      // with frame 5 gives 285, which becomes 29.
      const uint32_t frame = ((cell.foliageVariant & 127u) * 40u + cell.frame) % 256u;
      auto one = [&](const std::vector<PixelRect>& frames, std::vector<TileVertex>& into) {
        // A frame past the end of the list still adds a quad, with a default source rectangle, so
        // the art and illuminated lists stay the same length here and one quad count serves both.
        const PixelRect source = frame < frames.size() ? frames[frame] : PixelRect();
        TileVertex corners[4];
        TileMap::appendQuad(x, y, foliage.offset.x, foliage.offset.y, depth, source, corners, 0);
        into.insert(into.end(), corners, corners + 4);
      };
      one(foliage.frames, vertices);
      if (illuminated) one(foliage.illumFrames, illum);
    } else {
      const TileData& own = cell.data();
      map.emitTile(own, cell, x, y, own.frames, vertices);
      if (illuminated) map.emitTile(own, cell, x, y, own.illumFrames, illum);
    }
  }
  TileChunkBatch batch;
  batch.key = group.key;
  batch.texture = static_cast<uint16_t>(type.adaptations[group.adaptation % TileData::Adaptations].key >> 16);
  batch.material = static_cast<uint16_t>(group.key & 0xFFFF);
  batch.vertexBuffer = vertexBuffer(vertices);
  batch.illumVertexBuffer = illuminated ? vertexBuffer(illum) : 0xFFFF;
  batch.illumination = type.illumination;
  // Counted from the vertices really emitted; group.quads only sizes the reservation.
  batch.quads = static_cast<uint32_t>(vertices.size() / 4);
  return batch;
}

void TileMap::draw(const Rect& view) {
  if (width <= 0 || height <= 0 || tiles.empty()) return;
  profiler::Zone zone("Tile Map Draw");
  const auto [x0, x1] = chunkSpan(view.x, view.width, ChunkPixels, chunksX());
  const auto [y0, y1] = chunkSpan(view.y, view.height, ChunkPixels, chunksY());
  visibleChunks.clear();
  absl::flat_hash_map<uint32_t, TileGroup> groups;
  for (int32_t cx = x0; cx < x1; ++cx) {
    for (int32_t cy = y0; cy < y1; ++cy) {
      const int32_t chunk = cy * chunksX() + cx;
      auto found = segments.find(chunk);
      groups.clear();
      if (found == segments.end()) {
        buildChunk(groups, cx, cy, true);
      } else if (!found->second.dirty.empty()) {
        // The dirty groups are taken out before the rebuild, so a second draw in the same frame
        // finds the chunk clean. The clear gives the moved-from map a definite empty state.
        groups = std::move(found->second.dirty);
        found->second.dirty.clear();
        buildChunk(groups, cx, cy, false);
      }
      // This creates the entry for a missing chunk even when it has no tiles, so an empty chunk is
      // not gathered again at the next draw.
      TileSegment& segment = segments[chunk];
      segment.chunk = chunk;
      segment.age = 0;
      visibleChunks.push_back(chunk);
      for (const auto& [key, group] : groups) {
        // A group whose last tile was removed gets no new batch.
        if (!group.tiles.empty()) segment.batches.push_back(buildBatch(*this, group));
      }
    }
  }
}

}  // namespace torvo
