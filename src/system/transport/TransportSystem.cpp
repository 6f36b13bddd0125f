/*
 * Places, turns, saves and ages transport cells and keeps the cached chunk batches in step with
 * them. A setter finds its cell through at(), does nothing off the grid, records the old state,
 * writes the cell and marks it dirty. Marking only invalidates: the frame and the released batches
 * wait for the draw layer's callback, which runs draw and then submit. Loading overwrites the
 * cells directly, so it adds nothing to the change list and drops the whole chunk cache instead.
 */
#include "system/transport/TransportSystem.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "system/render/Renderer.h"

#include <algorithm>
#include <cstring>

namespace torvo {

TransportSystem::TransportSystem(TileVector size, uint16_t tunnelDepth, uint16_t underlayDepth, uint16_t layer,
                                 uint16_t tileDepth)
    : width(std::max(size.x, 0)),
      height(std::max(size.y, 0)),
      tunnelDepth(tunnelDepth),
      underlayDepth(underlayDepth),
      layer(layer),
      tileDepth(tileDepth) {}

void removeOwnedLayer(RenderPassTypes pass, std::shared_ptr<RenderLayer>& layer) {
  if (layer == nullptr) return;
  // Only this layer: others may share its index (the item layer shares the grid's).
  if (Renderer* renderer = Renderer::instance()) std::erase(renderer->getPass(pass).layers, layer);
  layer.reset();
}

TransportSystem::~TransportSystem() {
  // The layer's callback captures this, so it leaves the pass before the grid's members are
  // destroyed.
  removeOwnedLayer(RenderPassTypes::Main, drawLayer_);
  releaseChunks();
}

void TransportSystem::initialize() {
  // A second call empties the grid again but keeps the layer it already has, since drawLayer_ is
  // then set.
  cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), TransportTile{});
  releaseChunks();
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr || !renderer->isInitialized() || drawLayer_ != nullptr) return;
  drawLayer_ = renderer->addLayer(layer, RenderPassTypes::Main, [this](Renderer& r, RenderLayer&, const PixelRect&) {
    guarded("Transport grid drawing", [&] {
      draw(r.getViewport(RenderPassTypes::Main));
      submit(r);
    });
  });
}

void TransportSystem::set(const TileVector& p, uint8_t id, uint8_t direction) {
  TransportTile* cell = at(p);
  if (cell == nullptr) return;
  // Marked before the write, while the cell still has its old id: markDirty releases the batch of
  // the cell's present group and skips that step for an empty cell, so marking afterwards alone
  // would leave the old art on screen.
  markDirty(p);
  markDirty(transport::step(p, cell->direction, 2));
  LOG_INFO << "TransportSystem::set " << p.x << ", " << p.y;
  record(p);
  cell = at(p);
  const TransportTileData& data = TransportTileData::get(id);
  cell->id = id;
  cell->type = data.type;
  // Simple pipes keep only their axis: direction 3 is stored as 1, and 2 as 0.
  cell->direction = transport::isPipeSimple(data.type) ? static_cast<uint8_t>(direction & 1) : direction;
  cell->flags = 0;
  // Only clearing the cell drops its item; replacing one id with another leaves itemIndex alone.
  if (id == 0 && cell->hasItem()) {
    cell->itemIndex = TransportTile::NoItem;
    ++itemsCleared;
  }
  for (const TileVector& around : transport::Surrounding) markDirty(p + around);
  markDirty(p);
  markDirty(transport::step(p, cell->direction, 2));
}

void TransportSystem::setType(const TileVector& p, TransportTileType type) {
  TransportTile* cell = at(p);
  if (cell == nullptr || cell->type == type) return;
  record(p);
  at(p)->type = type;
  markDirty(p);
}

void TransportSystem::setReach(const TileVector& p, uint8_t reach) {
  TransportTile* cell = at(p);
  // Reach has seven bits, stored above the low flag bit. A reach of 200 compares as 72, and 200 *
  // 2 cut to eight bits is 144, which is 72 again, so both sides agree.
  if (cell == nullptr || cell->reach() == (reach & 127)) return;
  record(p);
  cell = at(p);
  cell->flags = static_cast<uint8_t>(reach * 2 + (cell->flags & 1));
  markDirty(p);
}

void TransportSystem::rotate(const TileVector& p, uint8_t direction) {
  TransportTile* cell = at(p);
  if (cell == nullptr || cell->isEmpty() || cell->isLinked()) return;
  record(p);
  cell = at(p);
  cell->direction = cell->isPipeSimple() ? static_cast<uint8_t>(direction & 1) : direction;
  markDirty(p);
  for (const TileVector& around : transport::Surrounding) markDirty(p + around);
}

void TransportSystem::serialize(WriteStream& out) const {
  out.partition();
  out.write(cells.data(), static_cast<uint32_t>(cells.size() * sizeof(TransportTile)));
  out.merge();
}

bool TransportSystem::deserialize(ReadStream& in) {
  if (!in.partition()) {
    in.merge();
    return false;
  }
  const SectionStack::Entry* section = in.innermostSection();
  const uint64_t expected = cells.size() * sizeof(TransportTile);
  // The cells are raw, so only a section of exactly this grid's byte count is accepted. The check
  // comes before any cell is written.
  if (in.failed() || section == nullptr || section->length != expected) {
    LOG_FAIL << "Transport grid section of " << (section ? section->length : 0) << " bytes does not fit this "
             << width << " x " << height << " grid (" << expected << " bytes): not loaded";
    in.merge();
    return false;
  }
  const uint8_t* bytes = in.readBytes(static_cast<uint32_t>(expected));
  in.merge();
  if (bytes == nullptr) return false;
  std::memcpy(cells.data(), bytes, expected);
  for (TransportTile& cell : cells) {
    cell.frame = TransportTile::RecomputeFrame;
    // Entity 0 means no owner and is not mapped.
    if (cell.entity != 0) cell.entity = in.remapEntity(cell.entity);
  }
  // The cache was built from the cells before; everything is drawn anew. Item logics check their
  // records against the loaded cells.
  releaseChunks();
  ++itemsCleared;
  return true;
}

void TransportSystem::cleanup() {
  changes.clear();
  for (auto it = chunks.begin(); it != chunks.end();) {
    // The iterator moves on first, because erasing invalidates the one that points at the erased
    // chunk.
    auto current = it++;
    current->second.age += 16;
    // At 16 per call, a chunk starting at age 0 reaches 59984 on call 3749 and is dropped on call
    // 3750, at 60000.
    if (current->second.age > 59999) {
      for (TransportBatch& batch : current->second.batches) releaseBatch(batch);
      chunks.erase(current);
    }
  }
}

void TransportSystem::releaseChunks() {
  for (auto& [index, chunk] : chunks) {
    for (TransportBatch& batch : chunk.batches) releaseBatch(batch);
  }
  chunks.clear();
  visibleChunks.clear();
}

void TransportSystem::markDirty(int32_t x, int32_t y) {
  TransportTile* cell = at({x, y});
  if (cell == nullptr) return;
  cell->frame = TransportTile::RecomputeFrame;
  if (cell->isEmpty()) return;
  // With a width of 256 there are 16 chunks per row, so cell (20, 35) falls in chunk 2 * 16 + 1 =
  // 33. A chunk that is not cached needs no dirty entry, as a missing chunk is built whole.
  auto found = chunks.find(chunkOf(x, y));
  if (found == chunks.end()) return;
  TransportChunk& chunk = found->second;
  const TransportTileData& data = cell->data();
  // An entry already present is kept, so several edits to one group before a draw lead to one
  // rebuild.
  chunk.dirty.try_emplace(data.groupId, TransportDirtyGroup{cell->id, 0, {}});
  std::erase_if(chunk.batches, [&](TransportBatch& batch) {
    if (batch.group != data.groupId) return false;
    releaseBatch(batch);
    return true;
  });
}

}  // namespace torvo
