// The CPU side of tile-map drawing: the per-chunk render cache, the autotile recompute of a cell
// (frame, edges, slopes, corners, variants) and the quads a cell draws.

#include "base/log/Log.h"
#include "base/math/Random.h"
#include "core/world/TileMap.h"
#include "gpu/Gpu.h"

#include <bit>

namespace torvo {

namespace {

// ageSegments adds FrameAge on every call and drops a segment once its age exceeds FreeAge.
// Counting from 0, call 312 reaches 4992 and keeps it, while call 313 reaches 5008 and frees it.
constexpr int32_t FreeAge = 4999;
constexpr int32_t FrameAge = 16;

// A random index below `count`, over the whole range; 0 when there is nothing to choose.
uint8_t choose(size_t count) {
  // The count is capped at 256 so that the index fits a uint8_t: a count of 300 still picks from 0
  // to 255. The clamp keeps the result below the count even if the generator returns its upper
  // bound.
  if (count == 0) return 0;
  const int32_t pick = Generator::instance().getInt(static_cast<int32_t>(std::min<size_t>(count, 256)));
  return static_cast<uint8_t>(std::clamp<int32_t>(pick, 0, static_cast<int32_t>(std::min<size_t>(count, 256)) - 1));
}

// The SLOPES bits of extra have two meanings: with an OVERLAY bit set they name corner overlays,
// otherwise the slope shape. Code that reads them as a slope has to rule out the overlay first.
bool overlayBits(uint8_t extra) { return (extra & TileExtraData::OVERLAY) != 0; }

// Types whose art names frames beyond their frame list are reported once each.
void reportMissingFrame(const TileData& type, uint32_t frame) {
  if (type.missingFrameLogged) return;
  type.missingFrameLogged = true;
  LOG_WARN << "Tile type of entity " << type.entityID << " has no frame " << frame << " (it has "
           << type.frames.size() << "); the quad is not drawn";
}

}  // namespace

// A batch holds bare handle numbers that nothing frees on destruction, so this has to run before a
// batch or its segment is erased. Resetting the handles makes a second call do nothing.
void releaseBuffers(TileChunkBatch& batch) {
  if (batch.vertexBuffer != 0xFFFF) gpu::destroy(gpu::VertexBufferHandle{batch.vertexBuffer});
  if (batch.illumVertexBuffer != 0xFFFF) gpu::destroy(gpu::VertexBufferHandle{batch.illumVertexBuffer});
  batch.vertexBuffer = batch.illumVertexBuffer = 0xFFFF;
}

// Marks one draw group of a chunk dirty and drops its built batch. The new entry starts with no
// tiles and no quads, because buildChunk with createAll false fills just the groups already in its
// map. try_emplace leaves a group alone that is already dirty. A chunk without a segment has
// nothing cached, so it is skipped.
void TileMap::invalidateGroup(int32_t chunk, uint8_t tileId, uint8_t adaptation) {
  if (tileId == 0) return;
  auto segment = segments.find(chunk);
  if (segment == segments.end()) return;
  const uint32_t key = Tile::get(tileId).adaptations[adaptation % TileData::Adaptations].key;
  segment->second.dirty.try_emplace(key, TileGroup{key, tileId, adaptation, 0, {}});
  auto& batches = segment->second.batches;
  auto batch = std::find_if(batches.begin(), batches.end(), [&](const TileChunkBatch& b) { return b.key == key; });
  if (batch == batches.end()) return;
  releaseBuffers(*batch);
  batches.erase(batch);
}

void TileMap::clearSegments() {
  for (auto& [chunk, segment] : segments) {
    for (TileChunkBatch& batch : segment.batches) releaseBuffers(batch);
  }
  segments.clear();
}

void TileMap::ageSegments() {
  for (auto it = segments.begin(); it != segments.end();) {
    TileSegment& segment = it->second;
    segment.age += FrameAge;
    if (segment.age > FreeAge) {
      for (TileChunkBatch& batch : segment.batches) releaseBuffers(batch);
      // The iterator moves on before the erase, which invalidates the one that pointed at this
      // entry.
      segments.erase(it++);
    } else {
      ++it;
    }
  }
}

// Looks for slopes first and for corner overlays only when no slope results, since both are stored
// in the same low bits. A cell that is not solid or not slopeable keeps its extra unchanged.
void TileMap::updateSlopes(int32_t x, int32_t y) {
  if (!isValid({x, y}) || tiles.empty()) return;
  Tile& tile = tiles[indexOf(x, y)];
  const TileData& type = tile.data();
  if (!type.solid || !type.isSlopeable) return;

  // These two flags carry over; all other bits are rebuilt from the neighbours, so no stale slope
  // or corner stays behind.
  uint8_t h = tile.extra & (TileExtraData::PASSTHROUGH | TileExtraData::SUPPORTING_ENTITY);
  const TileData& above = get({x, y - 1}).data();
  const bool aboveBlocks = above.solid || above.needsSupport;
  const bool below = isSolid({x, y + 1});
  const bool left = isSolid({x - 1, y});
  const bool right = isSolid({x + 1, y});

  // A top slope needs an open side, an open top and a solid tile below. With both sides open, both
  // bits are set. A tile that supports an entity stays flat.
  if ((h & TileExtraData::SUPPORTING_ENTITY) == 0) {
    if (!left && !aboveBlocks && below) h |= TileExtraData::SLOPE_TOP_LEFT;
    if (!right && !aboveBlocks && below) h |= TileExtraData::SLOPE_TOP_RIGHT;
  }
  if ((h & TileExtraData::SLOPES) != (tile.extra & TileExtraData::SLOPES)) pendingChanged.push_back({{x, y}, tile});
  tile.extra = h;
  if ((h & TileExtraData::SLOPES) != 0) return;

  auto plainSolid = [&](int32_t cx, int32_t cy) {
    const Tile& t = get({cx, cy});
    return t.isSolid() && ((t.extra & TileExtraData::SLOPES) == 0 || overlayBits(t.extra));
  };
  const bool upLeft = isSolid({x - 1, y - 1});
  const bool upRight = isSolid({x + 1, y - 1});
  const bool downLeft = plainSolid(x - 1, y + 1);
  const bool downRight = plainSolid(x + 1, y + 1);

  uint8_t corners = 0;
  // Bit 1 is the upper left corner, 2 the upper right, 4 the lower left and 8 the lower right.
  // Solid tiles above and at the upper left, with none on the left, set bit 1.
  if (aboveBlocks) {
    if (upLeft && !left) corners |= 1;
    if (upRight && !right) corners |= 2;
  }
  if (below) {
    if (downLeft && !left) corners |= 4;
    if (downRight && !right) corners |= 8;
  }
  if (corners != 0) {
    h |= corners | TileExtraData::INSIDE_CORNER;
  } else {
    // An open side and top over a solid tile has already become a slope, so a connecting corner
    // arises only when the tile below is not solid or this tile supports an entity.
    if (!left && !aboveBlocks && upLeft) corners |= 1;
    if (!right && !aboveBlocks && upRight) corners |= 2;
    if (corners != 0) h |= corners | TileExtraData::CONNECTING_CORNER;
  }
  tile.extra = h;
}

// Indexes the grid unchecked, so the coordinates must be valid. Setting the frame replaces the
// Recompute marker that buildChunk looks for. Slopes come before the frame because a slope
// overrides the link mask.
void TileMap::recompute(int32_t x, int32_t y) {
  Tile& tile = tiles[indexOf(x, y)];
  tile.setEdges(0);
  tile.frame = 0;
  updateSlopes(x, y);
  const TileData& type = tile.data();

  uint8_t frame = 0;
  uint8_t edges = 0;
  auto link = [&](int32_t nx, int32_t ny, uint8_t bit) {
    if (!isValid({nx, ny})) return;
    const Tile& neighbour = tiles[indexOf(nx, ny)];
    if (neighbour.isEmpty()) return;
    const TileData& other = neighbour.data();
    const bool linked = (type.autotiling == AutotilingType::ALWAYS && other.autotiling == AutotilingType::ALWAYS) ||
                        (type.autotiling == AutotilingType::SELF && neighbour.id == tile.id);
    if (!linked) return;
    frame |= bit;
    // One side of a border draws the edge: the higher priority, then the higher id, and within one
    // type the lower draw key. Priority 5 beside priority 3 sets the bit on the first tile only;
    // the same type with the same key gets no edge.
    const bool wins = type.priority > other.priority || (type.priority == other.priority && tile.id > neighbour.id) ||
                      (neighbour.id == tile.id && type.adaptations[tile.adaptation % TileData::Adaptations].key <
                                                      other.adaptations[neighbour.adaptation % TileData::Adaptations].key);
    if (wins) edges |= bit;
  };
  // The bits are 1 up, 2 right, 4 down and 8 left, so linked neighbours on the left and below give
  // frame 12.
  link(x - 1, y, 8);
  link(x + 1, y, 2);
  link(x, y - 1, 1);
  link(x, y + 1, 4);

  if ((tile.extra & TileExtraData::SLOPES) != 0 && !overlayBits(tile.extra)) {
    // Slope frames follow the 16 link masks: a SLOPES value of 1 gives frame 16, and 3 gives 18.
    frame = static_cast<uint8_t>((tile.extra & TileExtraData::SLOPES) + 15);
  }
  tile.setEdges(edges);
  tile.setVariant(choose(type.variant_count) & 15);
  if (type.autotiling == AutotilingType::NEVER) frame = choose(type.frames.size());
  tile.frame = frame;
  if (tile.foliage != 0 && tile.foliage != tile.id) {
    const uint8_t variant = choose(Tile::get(tile.foliage).variant_count) & 127;
    // The top bit of foliageVariant is kept; the random variant goes into the low seven.
    tile.foliageVariant = static_cast<uint8_t>((tile.foliageVariant & 0x80) | variant);
  }
}

namespace {

// Quads a cell draws: its art, one per edge side, one per corner overlay.
int32_t quadsOf(const Tile& tile) {
  // Has to match the number of quads emitTile appends. Edges 5 with two overlay corners make 1 + 2
  // + 2 = 5.
  int32_t quads = 1 + std::popcount(static_cast<unsigned>(tile.getEdges()));
  if (overlayBits(tile.extra)) quads += std::popcount(static_cast<unsigned>(tile.extra & TileExtraData::SLOPES));
  return quads;
}

void addToGroup(absl::flat_hash_map<uint32_t, TileGroup>& groups, bool createAll, uint32_t key, uint8_t id,
                uint8_t adaptation, int32_t quads, uint32_t index) {
  auto group = groups.find(key);
  if (group != groups.end()) {
    group->second.tiles.push_back(index);
    group->second.quads += quads;
  } else if (createAll) {
    groups.emplace(key, TileGroup{key, id, adaptation, quads, {index}});
  }
}

}  // namespace

void TileMap::buildChunk(absl::flat_hash_map<uint32_t, TileGroup>& groups, int32_t cx, int32_t cy, bool createAll) {
  if (tiles.empty()) return;
  // Chunks at the right and bottom borders are cut to the map: with 32-tile chunks and a width of
  // 50, chunk 1 covers x from 32 to 49.
  const int32_t x1 = std::min(width, ChunkSize * cx + ChunkSize);
  const int32_t y1 = std::min(height, ChunkSize * cy + ChunkSize);
  for (int32_t x = ChunkSize * cx; x < x1; ++x) {
    for (int32_t y = ChunkSize * cy; y < y1; ++y) {
      const uint32_t i = indexOf(x, y);
      if (tiles[i].isEmpty()) continue;
      // Has to happen before quadsOf, which counts the edge and corner bits that recompute sets.
      if (tiles[i].frame == Tile::Recompute) recompute(x, y);
      const Tile& tile = tiles[i];
      const uint8_t adaptation = tile.adaptation % TileData::Adaptations;
      addToGroup(groups, createAll, tile.data().adaptations[adaptation].key, tile.id, adaptation, quadsOf(tile), i);
      if (tile.foliage != 0 && tile.foliage != tile.id) {
        addToGroup(groups, createAll, Tile::get(tile.foliage).adaptations[adaptation].key, tile.foliage, adaptation, 1, i);
      }
    }
  }
}

void TileMap::appendQuad(int32_t x, int32_t y, int32_t offsetX, int32_t offsetY, float depth, const PixelRect& r,
                         TileVertex* vertices, int32_t q) {
  // A cell is 16 pixels wide, so x = 3 with an offset of -8 starts at 40. The four vertices run
  // top left, top right, bottom right, bottom left.
  const float px = static_cast<float>(16 * x + offsetX);
  const float py = static_cast<float>(16 * y + offsetY);
  const float w = static_cast<float>(r.width);
  const float h = static_cast<float>(r.height);
  const float u = static_cast<float>(r.x);
  const float v = static_cast<float>(r.y);
  TileVertex* quad = vertices + 4 * q;
  quad[0] = {px, py, depth, u, v, 0xFFFFFFFF};
  quad[1] = {px + w, py, depth, u + w, v, 0xFFFFFFFF};
  quad[2] = {px + w, py + h, depth, u + w, v + h, 0xFFFFFFFF};
  quad[3] = {px, py + h, depth, u, v + h, 0xFFFFFFFF};
}

void TileMap::emitTile(const TileData& type, const Tile& cell, int32_t x, int32_t y,
                       const std::vector<PixelRect>& frames, std::vector<TileVertex>& vertices) const {
  const uint32_t v = cell.getVariant();
  const uint32_t f = cell.frame;
  // 262144 is 256 × 1024, so 256 priority steps fill the distance between two neighbouring layer
  // numbers.
  const float layerDepth = -static_cast<float>(drawLayers[static_cast<size_t>(type.drawLayer) % 3]) / 1024.0f;
  // Every quad the cell counts is written; one whose frame is missing collapses to nothing.
  constexpr uint32_t Empty = 0xFFFFFFFF;  // a counted quad that draws nothing
  auto quad = [&](int32_t qx, int32_t qy, int32_t ox, int32_t oy, float depth, uint32_t frame) {
    PixelRect source;
    if (frame != Empty) {
      frame %= 256;
      if (frame < frames.size()) source = frames[frame];
      else reportMissingFrame(type, frame);
    }
    TileVertex corners[4];
    appendQuad(qx, qy, type.offset.x + ox, type.offset.y + oy, depth, source, corners, 0);
    vertices.insert(vertices.end(), corners, corners + 4);
  };

  quad(x, y, 0, 0, layerDepth - static_cast<float>(type.priority) / 262144.0f, 40 * v + f);

  const float edgeDepth = layerDepth - static_cast<float>((type.priority + 126) % 256) / 262144.0f;
  const uint8_t edges = cell.getEdges();
  // An edge lies in the neighbour's cell, and its frame tells whether the tile is linked along
  // that border. With f = 12, variant 0 and edge bit 4, the quad is frame 28 + 1 = 29 at (x, y +
  // 1).
  if (edges & 4) quad(x, y + 1, 0, 0, edgeDepth, 40 * v + 28 + (f & 8 ? 1 : 0) + (f & 2 ? 2 : 0));
  if (edges & 8) quad(x - 1, y, 0, 0, edgeDepth, 40 * v + 32 + (f & 4 ? 1 : 0) + (f & 1 ? 2 : 0));
  if (edges & 1) quad(x, y - 1, 0, 0, edgeDepth, 40 * v + 20 + (f & 8 ? 1 : 0) + (f & 2 ? 2 : 0));
  if (edges & 2) quad(x + 1, y, 0, 0, edgeDepth, 40 * v + 24 + (f & 4 ? 1 : 0) + (f & 1 ? 2 : 0));

  if (!overlayBits(cell.extra)) return;
  // Step 255 is the last one inside the layer's range.
  const float cornerDepth = layerDepth - 255.0f / 262144.0f;
  const uint32_t c = 3 * v * type.frame_count;
  const uint8_t bits = cell.extra & TileExtraData::SLOPES;
  // Each low bit is one quad (counted by the chunk builder); inside corners draw all four kinds,
  // connecting corners the upper two, and a bit without its art keeps its quad empty.
  struct Corner {
    uint8_t bit;
    uint32_t inside, connecting;
    int32_t ox, oy;
  };
  static constexpr Corner corners[] = {{1, 39, 40, -8, -8}, {2, 37, 41, 8, -8}, {4, 38, 0, -8, 8}, {8, 36, 0, 8, 8}};
  const bool inside = (cell.extra & TileExtraData::INSIDE_CORNER) != 0;
  const bool connecting = (cell.extra & TileExtraData::CONNECTING_CORNER) != 0;
  for (const Corner& corner : corners) {
    if ((bits & corner.bit) == 0) continue;
    // With variant 0, inside bit 1 draws frame 39 half a cell up and to the left.
    if (inside) quad(x, y, corner.ox, corner.oy, cornerDepth, c + corner.inside);
    else if (connecting && corner.connecting != 0) quad(x, y, corner.ox, corner.oy, cornerDepth, c + corner.connecting);
    else quad(x, y, 0, 0, cornerDepth, Empty);
  }
}

}  // namespace torvo
