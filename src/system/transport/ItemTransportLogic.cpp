#include "system/transport/ItemTransportLogic.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/item/ItemComponents.h"
#include "core/render/RenderComponent.h"
#include "core/transport/TransportComponents.h"
#include "profiler/Profiler.h"
#include "system/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace torvo {

namespace {

float centre(int32_t cell) { return static_cast<float>(cell * 16 + 8); }

// Advances a glide by the step's milliseconds; t is taken before the time is added.
template <class Glide>
void glide(Glide& g, float fromX, float fromY, float toX, float toY, float milliseconds) {
  const float t = g.duration == 0 ? 1.0f : static_cast<float>(g.elapsed) / static_cast<float>(g.duration);
  const float elapsed = static_cast<float>(g.elapsed) + milliseconds;
  g.elapsed = static_cast<uint16_t>(std::clamp(elapsed, 0.0f, 65535.0f));
  g.x = fromX + (toX - fromX) * t;
  g.y = fromY + (toY - fromY) * t;
}

}  // namespace

ItemTransportLogic::ItemTransportLogic(std::shared_ptr<TransportSystem> grid) : grid_(std::move(grid)) {
  if (grid_ == nullptr) throw std::invalid_argument("ItemTransportLogic needs a TransportSystem");
}

ItemTransportLogic::~ItemTransportLogic() {
  removeOwnedLayer(RenderPassTypes::Main, itemLayer_);
  removeOwnedLayer(RenderPassTypes::Main, collectorLayer_);
}

void ItemTransportLogic::initialize(uint16_t collectorLayer) {
  if (records_.size() < InitialRecords) records_.resize(InitialRecords);
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr || !renderer->isInitialized() || itemLayer_ != nullptr) return;
  itemLayer_ = renderer->addLayer(grid_->layer, RenderPassTypes::Main,
                                  [this](Renderer& r, RenderLayer&, const PixelRect&) {
                                    guarded("Item drawing", [&] { drawItems(r, r.getViewport(RenderPassTypes::Main)); });
                                  });
  collectorLayer_ = renderer->addLayer(collectorLayer, RenderPassTypes::Main,
                                       [this](Renderer& r, RenderLayer&, const PixelRect&) {
                                         guarded("Collector drawing", [&] { drawCollectors(r); });
                                       });
}

// ---- records -----------------------------------------------------------------------------------

bool ItemTransportLogic::placeItem(const TileVector& cell, uint32_t item) {
  TransportTile* tile = grid_->at(cell);
  if (tile == nullptr || tile->hasItem()) {
    LOG_WARN << "placeItem at (" << cell.x << ", " << cell.y << "): "
             << (tile == nullptr ? "outside the transport grid" : "the cell holds an item already");
    return false;
  }
  if (count_ >= MaxItems) {
    if (!reportedFull_) LOG_FAIL << "placeItem: the transport grid holds " << MaxItems << " items, the most it can index";
    reportedFull_ = true;
    return false;
  }
  const uint16_t index = count_++;
  tile->itemIndex = index;
  LOG_DEBUG << "Item set #3 pos=(" << cell.x << ", " << cell.y << ") item=" << index;
  if (count_ >= records_.size()) grow();
  MovingItem& record = records_[index];
  record.item = item;
  record.cell = cell;
  record.x = centre(cell.x);
  record.y = centre(cell.y);
  record.elapsed = record.duration = 0;
  notifyItemMoved(item, cell, cell);
  return true;
}

void ItemTransportLogic::grow() {
  const size_t size = std::min<size_t>(std::max<size_t>(records_.size() * 2, InitialRecords), MaxItems + 1);
  if (size > records_.size()) records_.resize(size);
}

bool ItemTransportLogic::moveItem(TileVector to, TileVector from) {
  TransportTile* source = grid_->at(from);
  TransportTile* destination = grid_->at(to);
  if (source == nullptr || !source->hasItem() || destination == nullptr || destination->hasItem()) {
    LOG_WARN << "moveItem from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y
             << "): " << (source == nullptr || !source->hasItem() ? "no item to move" : "no free cell to move to");
    return false;
  }
  const uint16_t index = source->itemIndex;
  destination->itemIndex = index;
  source->itemIndex = TransportTile::NoItem;
  MovingItem& record = records_[index];
  record.cell = to;
  record.previous = from;
  record.elapsed = 0;
  record.duration = destination->data().speed;
  notifyItemMoved(record.item, to, from);
  return true;
}

bool ItemTransportLogic::removeItem(const TileVector& cell) {
  TransportTile* tile = grid_->at(cell);
  if (tile == nullptr || !tile->hasItem()) return false;
  const uint16_t index = tile->itemIndex;
  tile->itemIndex = TransportTile::NoItem;
  notifyItemMoved(records_[index].item, cell, cell);
  erase(index);
  return true;
}

void ItemTransportLogic::erase(uint16_t index) {
  --count_;
  reportedFull_ = false;
  if (index == count_) return;
  records_[index] = records_[count_];
  if (TransportTile* moved = grid_->at(records_[index].cell); moved != nullptr && moved->itemIndex == count_) {
    moved->itemIndex = index;
  }
}

bool ItemTransportLogic::canPlaceItem(const TileVector& cell) const {
  const TransportTile& tile = grid_->get(cell);
  return tile.isTube() && !tile.hasItem();
}

uint32_t ItemTransportLogic::getItem(const TileVector& cell) const {
  const TransportTile& tile = grid_->get(cell);
  return tile.hasItem() && tile.itemIndex < count_ ? records_[tile.itemIndex].item : 0;
}

uint32_t ItemTransportLogic::getReadyItem(const TileVector& cell) const {
  const TransportTile& tile = grid_->get(cell);
  if (!tile.hasItem() || tile.itemIndex >= count_) return 0;
  const MovingItem& record = records_[tile.itemIndex];
  return record.arrived() ? record.item : 0;
}

void ItemTransportLogic::dropStale() {
  if (grid_->itemsCleared == seenCleared_) return;
  seenCleared_ = grid_->itemsCleared;
  for (uint32_t i = 0; i < count_;) {
    const TransportTile& tile = grid_->get(records_[i].cell);
    if (tile.itemIndex == i) {
      ++i;
      continue;
    }
    // The cell was cleared under the item: the record goes with it.
    notifyItemMoved(records_[i].item, records_[i].cell, records_[i].cell);
    erase(static_cast<uint16_t>(i));
  }
}

// ---- collectors --------------------------------------------------------------------------------

void ItemTransportLogic::addCollector(uint32_t entity) { collectors_.push_back(entity); }

void ItemTransportLogic::removeCollector(uint32_t entity) {
  if (auto found = std::find(collectors_.begin(), collectors_.end(), entity); found != collectors_.end()) {
    collectors_.erase(found);
    if (const Entity* owner = EntityManager::instance().get(entity)) {
      if (auto* collector = owner->find<CollectorComponent>()) collector->unlisten();
    }
  }
  activeCollectors_.erase(entity);
}

void ItemTransportLogic::setCollectorState(uint32_t entity, bool stopped) {
  if (stopped) {
    activeCollectors_.erase(entity);
    return;
  }
  if (!activeCollectors_.insert(entity).second) return;
  if (const Entity* owner = EntityManager::instance().get(entity)) {
    if (auto* collector = owner->find<CollectorComponent>()) collector->listen();
  }
}

// ---- the step ----------------------------------------------------------------------------------

void ItemTransportLogic::updateFixed(const FrameTime& time) {
  guarded("Item transport step", [&] { step(time); });
}

void ItemTransportLogic::step(const FrameTime& time) {
  profiler::Zone zone("ItemTransport Fixed Update");
  dropStale();
  animate(time.milliseconds);
  {
    profiler::Zone collecting("ItemTransport Collect Items");
    collect();
  }
  {
    profiler::Zone hook("ItemTransport onUpdateTransport");
    onUpdateTransport.invoke(time);
  }
  profiler::Zone moving("ItemTransport Moving Items");
  advance();
}

void ItemTransportLogic::animate(float milliseconds) {
  for (uint32_t i = 0; i < count_; ++i) {
    MovingItem& record = records_[i];
    if (record.arrived()) continue;
    glide(record, centre(record.previous.x), centre(record.previous.y), centre(record.cell.x), centre(record.cell.y),
          milliseconds);
  }
  for (CollectionAnimation& animation : animations_) {
    if (animation.elapsed >= animation.duration) continue;
    glide(animation, centre(animation.cell.x), centre(animation.cell.y), animation.targetX, animation.targetY,
          milliseconds);
  }
  std::erase_if(animations_, [](const CollectionAnimation& a) { return a.elapsed >= a.duration; });
}

// Collectors take in the order of their entity ids, each from its tiles in the order of their
// indices. The sets hold them in an order abseil seeds anew in every process, and the order of the
// takings decides the records' places, the inventory slots and the events: a seed and a save must
// play out the same in any process.
void ItemTransportLogic::collect() {
  collecting_.assign(activeCollectors_.begin(), activeCollectors_.end());
  std::sort(collecting_.begin(), collecting_.end());
  for (uint32_t entity : collecting_) {
    const Entity* owner = EntityManager::instance().get(entity);
    if (owner == nullptr) {
      // Destroyed without being removed: it collects nothing more.
      activeCollectors_.erase(entity);
      continue;
    }
    auto* collector = owner->find<CollectorComponent>();
    auto* inventory = owner->find<InventoryComponent>();
    if (collector == nullptr || inventory == nullptr) continue;
    // A component made anew (a load of the entity store, a replaced component) starts without a
    // listener: a collecting entity always has one.
    collector->listen();
    // Taking an item fires the item-moved event, which adds to the pending set: walk a copy.
    pending_.assign(collector->pendingTiles.begin(), collector->pendingTiles.end());
    std::sort(pending_.begin(), pending_.end());
    for (uint32_t index : pending_) {
      if (index >= collector->tiles.size()) continue;
      const CollectorTile& tile = collector->tiles[index];
      const TransportTile& cell = grid_->get(tile.position);
      if (!cell.hasItem() || cell.itemIndex >= count_ || (collector->range == 0 && cell.direction != tile.direction)) {
        collector->pendingTiles.erase(index);
        continue;
      }
      const MovingItem& record = records_[cell.itemIndex];
      if (!record.arrived() || !inventory->canCollect(record.item)) continue;
      // canCollect may say yes for room the item cannot use (free slots locked to other kinds):
      // the item leaves the tube only when the inventory really took it.
      const uint32_t item = record.item;
      if (inventory->collect(item) != 0) continue;
      const Vector target = owner->getCenter();
      animations_.push_back({item, tile.position, target.x, target.y, centre(tile.position.x), centre(tile.position.y), 0,
                             CollectDuration});
      removeItem(tile.position);
    }
  }
}

// The scan and the forward pass run as one loop. What makes a record a candidate (arrived, the
// kinds and directions of its cell and the one ahead) is not changed by any move, so each record is
// judged the same whether the records before it have moved yet or not; fused, the two cells of a
// record are fetched once, while they are in cache. A candidate that moved stays out of the
// backward pass: its cell ahead is the one it now holds. A candidate on a cell that is no tube
// never moves.
void ItemTransportLogic::advance() {
  const TransportSystem& grid = *grid_;
  // Reserved with the records (which double), so that a step allocates nothing once they have grown.
  if (blocked_.capacity() < count_) blocked_.reserve(records_.size());
  blocked_.clear();
  for (uint32_t i = 0; i < count_; ++i) {
    MovingItem& record = records_[i];
    if (!record.arrived()) continue;
    const TransportTile& cell = grid.get(record.cell);
    if (cell.type == TransportTileType::Bypass || cell.type == TransportTileType::Splitter) continue;
    const TileVector next = transport::step(record.cell, cell.direction);
    record.previous = next;
    const TransportTile& ahead = grid.get(next);
    if (ahead.isEmpty() || static_cast<uint8_t>(ahead.type) > static_cast<uint8_t>(TransportTileType::Bypass) ||
        ahead.direction == transport::opposite(cell.direction) || !cell.isTube()) {
      continue;
    }
    if (ahead.hasItem()) {
      blocked_.push_back({static_cast<uint16_t>(i), next});
    } else {
      moveItem(next, record.cell);
    }
  }
  // Backward: a queue whose front moved above follows it here, from the front to the back. A
  // script listening to moves may have removed or moved items since, so each record is judged again.
  for (auto it = blocked_.rbegin(); it != blocked_.rend(); ++it) {
    if (it->record >= count_) continue;
    const MovingItem& record = records_[it->record];
    if (!record.arrived() || !grid.get(record.cell).isTube() || grid.get(it->next).hasItem()) continue;
    moveItem(it->next, record.cell);
  }
}

// ---- saving ------------------------------------------------------------------------------------

void ItemTransportLogic::serialize(WriteStream& out) {
  dropStale();
  out.partition();
  out.append(count_);
  out.write(records_.data(), static_cast<uint32_t>(count_ * sizeof(MovingItem)));
  out.merge();
}

bool ItemTransportLogic::deserialize(ReadStream& in) {
  in.partition();
  const auto saved = in.read<uint16_t>();
  const uint64_t bytes = uint64_t{saved} * sizeof(MovingItem);
  const uint8_t* data = in.failed() || saved >= MaxItems + 1 ? nullptr : in.readBytes(static_cast<uint32_t>(bytes));
  in.merge();
  if (data == nullptr) {
    LOG_FAIL << "Damaged item transport section: " << saved << " items, not loaded";
    return false;
  }
  std::vector<MovingItem> loaded(saved);
  std::memcpy(loaded.data(), data, bytes);
  // Every record must sit on a cell of this grid that names it; anything else is damage.
  for (uint32_t i = 0; i < saved; ++i) {
    const TransportTile& cell = grid_->get(loaded[i].cell);
    if (!grid_->isValid(loaded[i].cell) || cell.itemIndex != i) {
      LOG_FAIL << "Damaged item transport section: item " << i << " at (" << loaded[i].cell.x << ", "
               << loaded[i].cell.y << ") is not on its cell, not loaded";
      return false;
    }
  }
  for (MovingItem& record : loaded) {
    record.item = in.remapEntity(record.item & EntityManager::IndexMask);
  }
  records_ = std::move(loaded);
  count_ = saved;
  if (records_.size() < InitialRecords) records_.resize(InitialRecords);
  if (count_ >= records_.size()) grow();
  // Cells naming records past the count would point at nothing.
  for (TransportTile& cell : grid_->cells) {
    if (cell.hasItem() && cell.itemIndex >= count_) cell.itemIndex = TransportTile::NoItem;
  }
  return true;
}

// ---- drawing -----------------------------------------------------------------------------------

void ItemTransportLogic::drawItems(Renderer& renderer, const Rect& view) const {
  Sprite sprite;
  sprite.scale = {0.5f, 0.5f};
  sprite.origin = {12.0f, 12.0f};
  auto inView = [&](float x, float y) {
    const auto ix = static_cast<float>(static_cast<int32_t>(x));
    const auto iy = static_cast<float>(static_cast<int32_t>(y));
    return ix >= view.x && ix < view.x + view.width && iy >= view.y && iy < view.y + view.height;
  };
  auto iconOf = [](uint32_t item) -> uint16_t {
    const Entity* kind = EntityManager::instance().get(item);
    const auto* component = kind != nullptr ? kind->find<ItemComponent>() : nullptr;
    return component != nullptr ? component->icon : ItemComponent::NoIcon;
  };
  auto one = [&](uint32_t item, float x, float y) {
    if (!inView(x, y)) return;
    sprite.atlas = iconOf(item);
    if (sprite.atlas == ItemComponent::NoIcon) return;
    sprite.position = {x, y};
    renderer.draw(sprite);
  };
  for (uint32_t i = 0; i < count_; ++i) one(records_[i].item, records_[i].x, records_[i].y);
  for (const CollectionAnimation& animation : animations_) one(animation.item, animation.x, animation.y);
}

void ItemTransportLogic::drawCollectors(Renderer& renderer) const {
  static const std::vector<uint16_t> frames = [] {
    std::vector<uint16_t> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(atlases::get(HashString("collection_tile_active_" + std::to_string(i))));
    return ids;
  }();
  const AtlasRegion& marker = atlases::getRegion(frames[16]);
  const int32_t offsetX = (marker.textureRect.width - 16) / 2;
  const int32_t offsetY = (marker.textureRect.height - 16) / 2;
  const double phase = static_cast<double>(GetGameTicks() % 3000) / 3000.0 * 2.0 * std::numbers::pi + std::numbers::pi;
  const int32_t alpha = std::clamp(static_cast<int32_t>(std::floor(std::cos(phase) * 128.0 + 192.0)), 128, 255);
  Sprite sprite;
  sprite.color = Color(255, 255, 255, alpha);
  std::vector<TileVector> cells;
  for (uint32_t entity : collectors_) {
    const Entity* owner = EntityManager::instance().get(entity);
    const auto* collector = owner != nullptr ? owner->find<CollectorComponent>() : nullptr;
    if (collector == nullptr || !collector->visualize) continue;
    cells.clear();
    for (const CollectorTile& tile : collector->tiles) cells.push_back(tile.position);
    renderer.drawTiled(sprite, cells, frames, atlases::None);
    if (collector->range != 0) continue;
    for (const CollectorTile& tile : collector->tiles) {
      sprite.atlas = frames[16 + (tile.direction & 3)];
      sprite.position = {static_cast<float>(tile.position.x * 16 - offsetX), static_cast<float>(tile.position.y * 16 - offsetY)};
      renderer.draw(sprite);
    }
  }
}

}  // namespace torvo
