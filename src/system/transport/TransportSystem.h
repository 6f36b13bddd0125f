#pragma once

// The transport grid: one TransportTile per world tile, beside the tile map. Item transport and
// fluid networks run over it; scripts and the world generator place, turn and clear cells.
//
//   auto grid = std::make_shared<TransportSystem>(TileVector{256, 256}, tunnelDepth, underlayDepth, layer, tileDepth);
//   grid->initialize();                 // cells, and the draw layer when a renderer runs
//   grid->set({4, 7}, tubeId, 1);       // recorded in the change list, neighbourhood redrawn
//   grid->cleanup();                    // once a frame: change list cleared, idle chunks aged
//
// Positions outside the grid are ignored by writers; reads there see TransportTile::empty.

#include "base/log/Log.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "core/transport/TransportTile.h"
#include "system/realm/TransportTiles.h"
#include "system/transport/TransportChunks.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace torvo {

class ReadStream;
class Renderer;
class WriteStream;
struct RenderLayer;

enum class RenderPassTypes : uint8_t;

// Releases the batch's vertex buffer.
void releaseBatch(TransportBatch& batch);
// Takes the layer out of the pass (when it is still there) and lets go of it.
void removeOwnedLayer(RenderPassTypes pass, std::shared_ptr<RenderLayer>& layer);

// Runs an engine-driven step (a fixed step, a draw callback): a native exception is logged with
// what was running, and the loop goes on.
template <class Step>
void guarded(const char* what, Step&& run) {
  try {
    run();
  } catch (const std::exception& error) {
    LOG_FAIL << what << " failed: " << error.what();
  }
}

struct TransportChange {
  TransportTile previous;
  TileVector position;
};

// The realm map reads the lines through TransportTiles.
class TransportSystem final : public TransportTiles {
public:
  static constexpr int32_t ChunkSize = 16;

  TransportSystem(TileVector size, uint16_t tunnelDepth, uint16_t underlayDepth, uint16_t layer, uint16_t tileDepth);
  ~TransportSystem() override;
  TransportSystem(const TransportSystem&) = delete;
  TransportSystem& operator=(const TransportSystem&) = delete;

  // Sizes the cells (fresh) and adds the draw layer in the main pass when a renderer runs.
  void initialize();

  bool isValid(const TileVector& p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
  uint32_t indexOf(const TileVector& p) const {
    return static_cast<uint32_t>(p.x) + static_cast<uint32_t>(p.y) * static_cast<uint32_t>(width);
  }
  const TransportTile& get(const TileVector& p) const {
    return isValid(p) && !cells.empty() ? cells[indexOf(p)] : TransportTile::empty;
  }
  const TransportTile& getAtIndex(uint32_t index) const { return index < cells.size() ? cells[index] : TransportTile::empty; }
  // The cell for writing; null outside the grid.
  TransportTile* at(const TileVector& p) { return isValid(p) && !cells.empty() ? &cells[indexOf(p)] : nullptr; }
  bool isEmpty(const TileVector& p) const { return get(p).isEmpty(); }

  void set(const TileVector& p, uint8_t id, uint8_t direction);
  void setType(const TileVector& p, TransportTileType type);
  void setReach(const TileVector& p, uint8_t reach);
  void rotate(const TileVector& p, uint8_t direction);

  // Logs the previous state of a cell about to change.
  void record(const TileVector& p) { changes.push_back({get(p), p}); }
  const std::vector<TransportChange>& getChanges() const { return changes; }

  uint8_t idAt(uint32_t index) const override { return getAtIndex(index).id; }
  size_t changeCount() const override { return changes.size(); }
  TileVector changeAt(size_t i) const override { return changes[i].position; }

  // The fluid-connected neighbours of the cell at p (its own direction unless `axis` is given).
  template <class Visit>
  void forEachFluidNeighbour(const TileVector& p, const TransportTile& cell, uint8_t direction, Visit&& visit) const;

  // One section: the raw cells.
  void serialize(WriteStream& out) const;
  // Reads a section saved from a grid of this size. False (logged, grid unchanged) for a section
  // of another size or a damaged one; a saved item index or network that the grid cannot hold is
  // cleared. Frames are recomputed, owners go through the entity mapping.
  bool deserialize(ReadStream& in);

  // Clears the change list and ages the chunk cache.
  void cleanup();

  // Marks the cell's frame for recompute and the draw group of its chunk dirty.
  void markDirty(int32_t x, int32_t y);
  void markDirty(const TileVector& p) { markDirty(p.x, p.y); }
  // Builds the chunks in view (world pixels) that are missing or dirty and lists the chunks in view.
  void draw(const Rect& view);
  // Queues the batches of the chunks in view.
  void submit(Renderer& renderer) const;
  // The frame and connections of a cell marked for recompute (autotiling).
  void recompute(const TileVector& p);
  // The quads a cell draws: emit(cell position, frame, depth) for each.
  template <class Emit>
  void forEachQuad(const TileVector& p, const TransportTile& cell, Emit&& emit) const;

  int32_t chunksX() const { return width / ChunkSize; }
  int32_t chunksY() const { return height / ChunkSize; }
  int32_t chunkOf(int32_t x, int32_t y) const { return (y / ChunkSize) * chunksX() + x / ChunkSize; }

  int32_t width = 0;
  int32_t height = 0;
  uint16_t tunnelDepth = 0;
  uint16_t underlayDepth = 0;
  uint16_t layer = 0;
  uint16_t tileDepth = 0;
  std::vector<TransportTile> cells;
  std::vector<TransportChange> changes;
  // How many times a write cleared a cell under an item: item logics drop those records.
  uint32_t itemsCleared = 0;
  TransportChunkCache chunks;
  std::vector<int32_t> visibleChunks;

private:
  void releaseChunks();
  // Gathers the chunk's rendered cells by group (recomputing frames marked for it); with createAll
  // every group is taken, else only those already in `groups`.
  void collectChunk(absl::flat_hash_map<uint32_t, TransportDirtyGroup>& groups, int32_t cx, int32_t cy, bool createAll);
  TransportBatch buildBatch(uint32_t key, const TransportDirtyGroup& group) const;

  std::shared_ptr<RenderLayer> drawLayer_;
};

template <class Visit>
void TransportSystem::forEachFluidNeighbour(const TileVector& p, const TransportTile& cell, uint8_t a,
                                            Visit&& visit) const {
  auto separate = [&](const TransportTile& n) { return cell.entity == 0 || n.entity != cell.entity; };
  for (uint8_t s : transport::axisNeighbours(a)) {
    if (cell.isPipeBypass() && transport::opposite(s) != (a & 3)) continue;
    const TileVector q = transport::step(p, s);
    const TransportTile& n = get(q);
    if (n.isPipeBypass() && n.direction != s) continue;
    if (!separate(n) || !n.isFluidNetwork()) continue;
    visit(q, n);
  }
  if (cell.isPipeBypass()) return;
  for (uint8_t s : transport::sideNeighbours(a)) {
    const TileVector q = transport::step(p, s);
    const TransportTile& n = get(q);
    if (!separate(n) || !n.isFluidNetwork() || n.direction == a) continue;
    if (n.isPipeBypass() && n.direction != s) continue;
    visit(q, n);
  }
}

template <class Emit>
void TransportSystem::forEachQuad(const TileVector& p, const TransportTile& cell, Emit&& emit) const {
  const TransportTileData& data = cell.data();
  const uint8_t d = cell.direction & 3;
  const bool vertical = (d & 1) == 0;
  const float tile = -static_cast<float>(tileDepth) / 1024.0f;
  const float overlay = tile - 1.0f / 262144.0f;
  const float tunnel = -static_cast<float>(tunnelDepth) / 1024.0f;
  const auto t = cell.type;
  if (t == TransportTileType::Tube || t == TransportTileType::Bypass || t == TransportTileType::BypassOutput) {
    emit(p, static_cast<uint32_t>(data.extraFrame + d + 4), -static_cast<float>(underlayDepth) / 1024.0f);
  }
  emit(p, static_cast<uint32_t>(cell.frame), tile);
  if (cell.hasOverflow() && !cell.isPipeBypass()) emit(transport::step(p, d), static_cast<uint32_t>(data.extraFrame + d), overlay);
  if (t == TransportTileType::Splitter) {
    for (uint8_t arm = 0; arm < 4; ++arm) {
      if ((cell.reach() & (1u << arm)) != 0) emit(transport::step(p, arm), static_cast<uint32_t>(data.extraFrame + arm), overlay);
    }
  }
  const uint8_t r = cell.reach();
  if (t == TransportTileType::Bypass && r > 0) {
    for (int32_t i = 1; i <= r; ++i) emit(transport::step(p, d, i), vertical ? 17u : 16u, tunnel);
  }
  if (cell.isPipeBypass() && !cell.hasOverflow() && r > 0) {
    for (int32_t i = 1; i <= r; ++i) emit(transport::step(p, d, i), vertical ? 5u : 4u, tunnel);
  }
}

}  // namespace torvo
