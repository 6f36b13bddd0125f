/*
 * Sets up the light grids and render layers and keeps one byte of exploration state per world
 * tile. initialize has to come first because it sizes those bytes; initializeExplored then marks
 * covered tiles as Obstructed. From there update spreads Explored outwards from origin. Tiles that
 * may have opened up reach it through recheckTiles, filled by remove and from the foreground map's
 * change list. serialize and deserialize carry the same bytes together with ambientCuttoff.
 */
#include "system/lighting/LightingLayer.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileMap.h"
#include "profiler/Profiler.h"
#include "system/layers/SectionBytes.h"

#include <algorithm>

namespace torvo {

// The world size is copied here and the maps are held by reference, so both maps must outlive the
// layer. The spatial index is sized in pixels: 100 tiles across give 1600.
LightingLayer::LightingLayer(uint16_t layer, TileMap& foreground, TileMap& background)
    : layer(layer),
      foreground_(foreground),
      background_(background),
      width_(foreground.width),
      height_(foreground.height),
      spatial_(Vector(static_cast<float>(foreground.width * TilePixels), static_cast<float>(foreground.height * TilePixels)), 256) {}

void LightingLayer::initialize() {
  explored.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), ExploredState::Unexplored);
  colorGrid.assign(GridCells, 0);
  levelGrid.assign(GridCells, 0);
  workGrid.assign(GridCells, 0);
  opacityGrid.assign(GridCells, 0);
  queue_.reserve(GridCells);
  Renderer* renderer = Renderer::instance();
  // The grids above are ready even without a renderer, so the exploration code works headless; the
  // texture, materials and layers are then left out.
  if (renderer == nullptr || !renderer->isInitialized()) return;
  createTexture();
  setupMaterials(*renderer);
  addLayers(*renderer);
  // setEnabled may have been called before the layers were added, and it ignores a repeated value,
  // so the stored flag is applied to them here.
  for (OwnedLayer& owned : layers_) owned.setActive(enabled_);
}

// Needs initialize first: the entity loop writes into explored without checking its size. Bits are
// added with |=, so a tile that is already Explored (2) becomes 3 and stays explored.
void LightingLayer::initializeExplored() {
  const size_t tiles = std::min(explored.size(), foreground_.tiles.size());
  for (size_t i = 0; i < tiles; ++i) {
    if (!foreground_.tiles[i].isEmpty()) explored[i] |= ExploredState::Obstructed;
  }
  EntityManager& manager = EntityManager::instance();
  for (uint32_t id : entities) {
    const Entity* entity = manager.get(id);
    const OcclusionComponent* occlusion = entity != nullptr ? entity->find<OcclusionComponent>() : nullptr;
    if (occlusion == nullptr || !occlusion->obstructs) continue;
    const TileRect& a = occlusion->area;
    // The area is clipped to the world: x = -2 with width 5 marks columns 0 to 2.
    for (int32_t y = std::max(a.y, 0); y < std::min(a.y + a.height, height_); ++y) {
      for (int32_t x = std::max(a.x, 0); x < std::min(a.x + a.width, width_); ++x) {
        explored[foreground_.indexOf(x, y)] |= ExploredState::Obstructed;
      }
    }
  }
}

void LightingLayer::update(FrameTime) {
  if (!enabled_) return;
  profiler::Zone zone("LightingLayer update");
  spatial_.populateAndClear(entities);
  // The sizes differ until initialize has run; indexing below relies on them being equal.
  if (explored.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) return;
  // An origin outside the world has nothing to flood from.
  if (origin.x < 0 || origin.y < 0 || origin.x >= width_ || origin.y >= height_) return;
  std::vector<uint32_t>& queue = found_;
  queue.clear();
  const uint32_t start = foreground_.indexOf(origin.x, origin.y);
  // Plain assignment also drops Obstructed, so the flood can start from a covered tile. On later
  // frames the neighbours are usually explored already and the flood ends at once.
  explored[start] = ExploredState::Explored;
  queue.push_back(start);
  for (const ChangedTile& changed : foreground_.getChanged()) recheckTiles.push_back(changed.position);
  for (const TileVector& tile : recheckTiles) {
    // remove queues areas without clipping them, so positions outside the world are dropped here,
    // as are tiles that are still filled.
    if (!foreground_.isValid(tile) || !foreground_.get(tile).isEmpty()) continue;
    const uint32_t index = foreground_.indexOf(tile.x, tile.y);
    explored[index] &= static_cast<uint8_t>(~ExploredState::Obstructed);
    // A wall that was already seen would be skipped by visit, so it is queued directly once open;
    // the flood can then go on behind it. An unexplored tile just waits for the flood to reach it.
    if (explored[index] & ExploredState::Explored) queue.push_back(index);
  }
  recheckTiles.clear();
  flood(queue);
}

// Explored spreads through open tiles; an obstructed tile next to open space becomes explored
// (it can be seen) but the flood does not pass through it.
void LightingLayer::flood(std::vector<uint32_t>& queue) {
  const auto w = static_cast<uint32_t>(width_);
  const size_t size = explored.size();
  auto visit = [&](uint32_t tile) {
    uint8_t& state = explored[tile];
    if (state & ExploredState::Explored) return;
    state |= ExploredState::Explored;
    if ((state & ExploredState::Obstructed) == 0) queue.push_back(tile);
  };
  // Walks by index because visit appends to the same vector and may reallocate it. A tile is
  // queued by visit only when it first becomes explored, so the loop ends.
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t t = queue[head];
    if (t >= w) visit(t - w);
    if (t + w < size) visit(t + w);
    // The side checks stop a step from wrapping into another row. With w = 4, tile 3 has no right
    // neighbour since (3 + 1) % 4 is 0, and tile 4 has no left one.
    if (t % w != 0) visit(t - 1);
    if ((t + 1) % w != 0) visit(t + 1);
  }
  queue.clear();
}

void LightingLayer::add(Entity& entity) {
  entities.push_back(entity.id);
}

void LightingLayer::remove(Entity& entity) {
  std::erase(entities, entity.id);
  if (entity.has<TransformComponent>() && entity.has<RenderComponent>()) spatial_.remove(entity);
  // The freed tiles are only queued; their Obstructed bit is cleared by a later update, provided
  // the foreground there is empty.
  if (const OcclusionComponent* occlusion = entity.find<OcclusionComponent>()) {
    const TileRect& a = occlusion->area;
    for (int32_t y = a.y; y < a.y + a.height; ++y) {
      for (int32_t x = a.x; x < a.x + a.width; ++x) recheckTiles.push_back({x, y});
    }
  }
}

uint8_t LightingLayer::getExplorationState(const TileVector& tile) const {
  if (tile.x < 0 || tile.y < 0 || tile.x >= width_ || tile.y >= height_) return ExploredState::Unexplored;
  const size_t index = foreground_.indexOf(tile.x, tile.y);
  return index < explored.size() ? explored[index] : uint8_t{ExploredState::Unexplored};
}

void LightingLayer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  for (OwnedLayer& owned : layers_) owned.setActive(enabled);
}

void LightingLayer::serialize(WriteStream& out) const {
  out.partition();
  out.write(explored.data(), static_cast<uint32_t>(explored.size()));
  out.append(ambientCuttoff);
  out.merge();
}

bool LightingLayer::deserialize(ReadStream& in) {
  in.partition();
  // One byte per tile plus the two of ambientCuttoff: a 100 by 50 world needs exactly 5002.
  // Checking before the first read keeps the current exploration intact when the section belongs
  // to another world size.
  const uint64_t needed = explored.size() + sizeof(uint16_t);
  if (in.failed() || sectionBytesLeft(in) != needed) {
    LOG_FAIL << "Lighting section holds " << sectionBytesLeft(in) << " bytes where this world needs " << needed
             << ": exploration not loaded";
    in.merge();
    return false;
  }
  const uint8_t* bytes = in.readBytes(static_cast<uint32_t>(explored.size()));
  if (bytes != nullptr) std::copy_n(bytes, explored.size(), explored.begin());
  ambientCuttoff = in.read<uint16_t>();
  in.merge();
  return bytes != nullptr;
}

}  // namespace torvo
