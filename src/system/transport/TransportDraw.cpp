// Drawing the transport grid: autotiling (each cell's frame from its neighbours) and the chunk
// cache of static vertex buffers, rebuilt group by group after edits.

#include "base/log/Log.h"
#include "core/resource/Resource.h"
#include "core/world/TileMap.h"
#include "gpu/Gpu.h"
#include "profiler/Profiler.h"
#include "system/render/Renderer.h"
#include "system/transport/TransportSystem.h"
#include "system/world/TileVertexLayout.h"

#include <cmath>

namespace torvo {

using transport::directionBit;
using transport::offset;
using transport::opposite;
using transport::step;

namespace {

// Turns the cells in view into ready vertex buffers and sends them to the renderer. draw walks the
// chunks under the view; for a new or edited chunk, collectChunk refreshes stale frames through
// recompute and sorts the cells into groups, and buildBatch makes one buffer per group. The
// buffers stay in chunks, so an unchanged chunk costs one lookup. submit draws the chunks that the
// last draw listed in visibleChunks, so draw has to run first in a frame.
constexpr float TransportChunkPixels = TransportSystem::ChunkSize * 16.0f;
// Row: the pipe's direction, even or odd. Column: the mask of joined sides, Up 1, Right 2, Down 4,
// Left 8. Joined Up and Down, mask 5, an even pipe gets frame 0 and an odd one frame 10.
constexpr std::array<std::array<uint8_t, 16>, 2> PipeFrames{{
    {0, 0, 8, 2, 0, 0, 3, 8, 9, 4, 10, 10, 5, 9, 10, 10},
    {1, 6, 1, 2, 7, 10, 3, 10, 1, 4, 1, 6, 5, 9, 7, 10},
}};

bool tubeLike(const TransportTile& cell) { return cell.isTube(); }

}  // namespace

// Resetting the handle to 0xFFFF makes a second call on the same batch do nothing.
void releaseBatch(TransportBatch& batch) {
  if (batch.vertexBuffer != 0xFFFF) gpu::destroy(gpu::VertexBufferHandle{batch.vertexBuffer});
  batch.vertexBuffer = 0xFFFF;
}

// Rebuilds frame, links and overflow bits from the neighbours and writes to this cell alone, so
// after an edit each affected neighbour needs its own call. A position off the grid is ignored.
void TransportSystem::recompute(const TileVector& p) {
  TransportTile* cell = at(p);
  if (cell == nullptr) return;
  const uint8_t d = cell->direction & 3;
  cell->flags &= static_cast<uint8_t>(~1u);
  cell->frame = cell->direction;
  cell->connects = 0;

  if (cell->isPipeSimple()) {
    uint8_t mask = 0;
    for (uint8_t s : transport::axisNeighbours(d)) {
      if (get(step(p, s)).isFluidNetwork()) mask |= directionBit(s);
    }
    for (uint8_t s : transport::sideNeighbours(d)) {
      const TransportTile& n = get(step(p, s));
      // A side pipe with the same direction runs parallel and stays unjoined; a bypass joins only
      // when it points away from this cell.
      if (n.direction == cell->direction) continue;
      const bool joins = n.isPipeSimple() || transport::isFluidPort(n.type) || (n.isPipeBypass() && n.direction == s);
      if (joins) mask |= directionBit(s);
    }
    cell->frame = PipeFrames[cell->direction & 1][mask];
    return;
  }
  if (cell->isPipeBypass() || !cell->isRendered()) return;

  const bool splitter = cell->type == TransportTileType::Splitter;
  const bool bypass = cell->type == TransportTileType::Bypass;
  // Whether an item leaving toward `arm` lands on a cell that another tube also feeds.
  auto overflows = [&](uint8_t arm) {
    const TileVector next = step(p, arm);
    const TransportTile& a = get(next);
    // For a tube pointing Right at a cell pointing Down, behind is the cell above that one; if it
    // also points Down, two tubes share the target. The check of beyond catches a tube coming
    // head-on from the far side.
    const TransportTile& behind = get(step(next, opposite(a.direction)));
    if (tubeLike(behind) && behind.direction == a.direction) return true;
    const TransportTile& beyond = get(step(p, arm, 2));
    return tubeLike(beyond) && beyond.direction == opposite(d);
  };

  bool overflow = false;
  const TransportTile& ahead = get(step(p, d));
  if (!ahead.isEmpty() && ahead.direction != opposite(d)) {
    // The frame is d, plus 4 with a link ahead, plus 8 when fed from behind: d = 1 with both gives
    // 13.
    cell->frame = static_cast<uint8_t>(d + 4);
    cell->connects |= static_cast<uint8_t>(TransportConnection::Into);
    if (ahead.direction != d && !bypass) overflow = overflows(d);
  }
  if (splitter) {
    // A splitter keeps overflow per exit, in bits 1 to 4 of flags, instead of in bit 0. With d =
    // 0, overflow ahead and on arm 1 gives arms 3 and flags 6.
    uint8_t arms = overflow ? directionBit(d) : 0;
    overflow = false;
    for (uint8_t arm : {static_cast<uint8_t>((d + 1) & 3), static_cast<uint8_t>((d + 3) & 3)}) {
      const TransportTile& side = get(step(p, arm));
      if (side.isEmpty() || side.direction == opposite(arm)) continue;
      cell->frame = static_cast<uint8_t>(cell->frame + 4);
      cell->connects |= static_cast<uint8_t>(TransportConnection::Into);
      if (side.direction != arm && overflows(arm)) arms |= directionBit(arm);
    }
    cell->flags = static_cast<uint8_t>(arms << 1);
  }
  bool fed = false;
  const TransportTile& behind = get(step(p, opposite(d)));
  if (!behind.isEmpty() && behind.direction == d) {
    cell->frame = static_cast<uint8_t>(cell->frame + 8);
    cell->connects |= static_cast<uint8_t>(TransportConnection::From);
    fed = true;
  }
  if (overflow) cell->flags |= 1;

  // Links and flags are final here; these types replace only the frame, dropping what was added to
  // d above.
  switch (cell->type) {
    case TransportTileType::BypassOutput: cell->frame = opposite(d); return;
    case TransportTileType::Splitter: cell->frame = d; return;
    default: break;
  }
  if (fed) {
    if (bypass) cell->frame = d;
    return;
  }
  if (cell->type != TransportTileType::Tube && !bypass) return;
  int feeding = -1;
  int feeders = 0;
  for (uint8_t s : transport::sideNeighbours(d)) {
    const TransportTile& n = get(step(p, s));
    if (!tubeLike(n)) continue;
    bool feeds = false;
    // s points from this cell to the neighbour. A splitter gives to its front and both sides, so
    // it feeds this cell unless it faces away, along s.
    if (n.type == TransportTileType::Splitter) feeds = n.direction != s;
    else if (n.type == TransportTileType::Bypass) feeds = false;
    else feeds = n.direction == opposite(s);
    if (feeds) {
      feeding = s;
      ++feeders;
    }
  }
  // With no side feeder, or with two, no single bend fits and the straight frame stays.
  if (feeders != 1) return;
  if (bypass) {
    cell->frame = static_cast<uint8_t>(feeding == ((d + 1) & 3) ? d + 22 : d + 26);
    return;
  }
  // The two bits differ, so their sum names the pair in either order: a tube Up fed from the Right
  // and a tube Right fed from Up both sum to 3.
  switch (directionBit(d) + directionBit(static_cast<uint8_t>(feeding))) {
    case 3: cell->frame = 30; break;   // Up + Right
    case 6: cell->frame = 31; break;   // Right + Down
    case 9: cell->frame = 28; break;   // Up + Left
    case 12: cell->frame = 29; break;  // Down + Left
    default: break;
  }
}

void TransportSystem::draw(const Rect& view) {
  if (width <= 0 || height <= 0 || cells.empty()) return;
  profiler::Zone zone("Transport Draw");
  visibleChunks.clear();
  const auto [x0, x1] = chunkSpan(view.x, view.width, TransportChunkPixels, chunksX());
  const auto [y0, y1] = chunkSpan(view.y, view.height, TransportChunkPixels, chunksY());
  absl::flat_hash_map<uint32_t, TransportDirtyGroup> groups;
  for (int32_t cx = x0; cx < x1; ++cx) {
    for (int32_t cy = y0; cy < y1; ++cy) {
      const int32_t index = cy * chunksX() + cx;
      auto found = chunks.find(index);
      groups.clear();
      const bool fresh = found == chunks.end();
      if (!fresh && found->second.dirty.empty()) {
        found->second.age = 0;
        visibleChunks.push_back(index);
        continue;
      }
      // groups was just cleared, so the swap leaves the chunk's dirty map empty; what fails to
      // build below is put back.
      if (!fresh) groups.swap(found->second.dirty);
      collectChunk(groups, cx, cy, fresh);
      TransportChunk& chunk = chunks[index];
      chunk.age = 0;
      visibleChunks.push_back(index);
      for (auto& [key, group] : groups) {
        if (group.cells.empty()) continue;
        TransportBatch batch = buildBatch(key, group);
        // Art that is not loaded yet: the group stays dirty and is built again next frame.
        if (batch.vertexBuffer == 0xFFFF) chunk.dirty.try_emplace(key, TransportDirtyGroup{group.definition, 0, {}});
        else chunk.batches.push_back(batch);
      }
    }
  }
}

// Adds cells and quad counts to the entries it finds, so these must come in with 0 quads and no
// cells, or buildBatch would size its buffer wrongly. With createAll it opens missing groups;
// otherwise it fills only those already in the map.
void TransportSystem::collectChunk(absl::flat_hash_map<uint32_t, TransportDirtyGroup>& groups, int32_t cx, int32_t cy,
                                   bool createAll) {
  const int32_t xEnd = std::min((cx + 1) * ChunkSize, width);
  const int32_t yEnd = std::min((cy + 1) * ChunkSize, height);
  for (int32_t x = cx * ChunkSize; x < xEnd; ++x) {
    for (int32_t y = cy * ChunkSize; y < yEnd; ++y) {
      const TileVector p{x, y};
      const uint32_t index = indexOf(p);
      if (!cells[index].isRendered()) continue;
      // Must come before the cell is counted and built, so that both passes see the same state.
      if (cells[index].frame == TransportTile::RecomputeFrame) recompute(p);
      const TransportTile& cell = cells[index];
      const TransportTileData& data = cell.data();
      auto group = groups.find(data.groupId);
      if (group == groups.end()) {
        if (!createAll) continue;
        group = groups.try_emplace(data.groupId, TransportDirtyGroup{cell.id, 0, {}}).first;
      }
      uint32_t quads = 0;
      forEachQuad(p, cell, [&](const TileVector&, uint32_t, float) { ++quads; });
      group->second.quads += quads;
      group->second.cells.push_back(index);
    }
  }
}

// A result whose vertexBuffer is 0xFFFF makes draw try again next frame: missing art, no GPU
// texture or no quads.
TransportBatch TransportSystem::buildBatch(uint32_t key, const TransportDirtyGroup& group) const {
  TransportBatch batch;
  batch.group = key;
  batch.quads = group.quads;
  const TransportTileData& data = TransportTileData::get(group.definition);
  if (!data.texture.isValid() || resource::typeOf(data.texture) != resource::ResourceType::Texture) return batch;
  batch.texture = resource::getTexture(data.texture).handle;
  Renderer* renderer = Renderer::instance();
  batch.material = data.material != 0xFFFF ? data.material
                   : renderer != nullptr ? renderer->getMaterialHandle(HashString("tile"))
                                         : uint16_t{0xFFFF};
  if (batch.texture == resource::NoGpuHandle || group.quads == 0) return batch;

  std::vector<TileVertex> vertices(4 * static_cast<size_t>(group.quads));
  int32_t q = 0;
  for (uint32_t index : group.cells) {
    const TransportTile& cell = cells[index];
    const TileVector p{static_cast<int32_t>(index % static_cast<uint32_t>(width)),
                       static_cast<int32_t>(index / static_cast<uint32_t>(width))};
    const TransportTileData& own = cell.data();
    forEachQuad(p, cell, [&](const TileVector& at, uint32_t frame, float z) {
      // The vertices were sized by collectChunk's count; this stops writes past their end if the
      // two passes disagree.
      if (static_cast<uint32_t>(q) >= group.quads) return;
      const PixelRect source = frame < own.frames.size() ? own.frames[frame] : PixelRect{};
      TileMap::appendQuad(at.x, at.y, 0, 0, z, source, vertices.data(), q++);
    });
  }
  const auto bytes = static_cast<uint32_t>(vertices.size() * sizeof(TileVertex));
  batch.vertexBuffer = gpu::createVertexBuffer(gpu::copy(vertices.data(), bytes), tileVertexLayout()).idx;
  return batch;
}

void TransportSystem::submit(Renderer& renderer) const {
  for (int32_t index : visibleChunks) {
    // Looked up again by index, because the cache may have dropped or moved the chunk since draw.
    auto found = chunks.find(index);
    if (found == chunks.end()) continue;
    for (const TransportBatch& batch : found->second.batches) {
      TileBatch submitted;
      submitted.texture = batch.texture;
      submitted.material = batch.material;
      submitted.vertices = batch.vertexBuffer;
      submitted.quadCount = batch.quads;
      renderer.drawTileBatch(submitted);
    }
  }
}

}  // namespace torvo
