#pragma once

// Moves single items along the tube cells of one transport grid. Every item in transit is a
// 32-byte record tied to the cell it occupies (the cell's itemIndex); each fixed step items glide
// between cell centres, collectors take arrived items into their inventories, scripts route items
// on special cells (onUpdateTransport), and every arrived item steps one cell along its tube when
// the cell ahead is free.
//
//   ItemTransportLogic items(grid);
//   items.initialize(collectorLayer);
//   if (items.canPlaceItem(cell)) items.placeItem(cell, ore);
//   items.updateFixed(frameTime);     // each fixed step
//
// Records stay packed: removal moves the last record into the gap. A step allocates nothing once
// its scratch lists have grown to the number of items.

#include "base/Event.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "system/transport/TransportSystem.h"

#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace torvo {

class ReadStream;
class WriteStream;
class Renderer;
struct RenderLayer;

struct MovingItem {
  uint32_t item = 0;    // the item's prefab prototype
  TileVector cell;      // the cell it is on or moving into
  TileVector previous;  // the cell it came from; while waiting, the cell it last tried to enter
  float x = 0;          // drawn position in pixels
  float y = 0;
  uint16_t elapsed = 0;   // ms of the current move
  uint16_t duration = 0;  // ms the move takes

  bool arrived() const { return elapsed >= duration; }
};
static_assert(sizeof(MovingItem) == 32 && std::is_trivially_copyable_v<MovingItem>);

struct CollectionAnimation {
  uint32_t item = 0;
  TileVector cell;
  float targetX = 0;
  float targetY = 0;
  float x = 0;
  float y = 0;
  uint16_t elapsed = 0;
  uint16_t duration = 0;
};
static_assert(sizeof(CollectionAnimation) == 32);

class ItemTransportLogic {
public:
  static constexpr uint32_t InitialRecords = 4192;
  // itemIndex 0xFFFF means "no item": indices 0 .. 0xFFFE.
  static constexpr uint32_t MaxItems = TransportTile::NoItem;
  static constexpr uint16_t CollectDuration = 200;

  explicit ItemTransportLogic(std::shared_ptr<TransportSystem> grid);
  ~ItemTransportLogic();
  ItemTransportLogic(const ItemTransportLogic&) = delete;
  ItemTransportLogic& operator=(const ItemTransportLogic&) = delete;

  // Sizes the records and, when a renderer runs, adds the item layer (at the grid's layer) and the
  // collector layer (at `collectorLayer`) to the main pass.
  void initialize(uint16_t collectorLayer);

  // An item arrived at once on the cell. False (logged) when the cell holds an item already, lies
  // outside the grid, or the grid holds the most items it can index.
  bool placeItem(const TileVector& cell, uint32_t item);
  // The item on `from` starts moving into `to`. False (logged) when `from` holds no item or `to`
  // holds one or lies outside the grid.
  bool moveItem(TileVector to, TileVector from);
  // False when the cell holds no item.
  bool removeItem(const TileVector& cell);
  bool canPlaceItem(const TileVector& cell) const;
  uint32_t getItem(const TileVector& cell) const;
  uint32_t getReadyItem(const TileVector& cell) const;

  void addCollector(uint32_t entity);
  void removeCollector(uint32_t entity);
  // stopped: the collector stops collecting (it is still drawn); else it collects.
  void setCollectorState(uint32_t entity, bool stopped);

  // One fixed step. A native exception inside is logged; the step ends there.
  void updateFixed(const FrameTime& time);

  // One section: u16 count, then the records.
  void serialize(WriteStream& out);
  // False (logged, records unchanged) for a damaged section or one that does not match the grid.
  bool deserialize(ReadStream& in);

  uint16_t count() const { return count_; }
  const MovingItem& record(uint16_t index) const { return records_[index]; }
  const std::vector<CollectionAnimation>& animations() const { return animations_; }
  const std::vector<uint32_t>& collectors() const { return collectors_; }
  const TransportSystem& grid() const { return *grid_; }

  // The item and collector layers' callbacks.
  void drawItems(Renderer& renderer, const Rect& view) const;
  void drawCollectors(Renderer& renderer) const;

  Event<FrameTime> onUpdateTransport;

private:
  struct Candidate {
    uint16_t record;
    TileVector next;
  };
  void step(const FrameTime& time);
  void animate(float milliseconds);
  void collect();
  void advance();
  // Drops records whose cell no longer points at them (the grid cleared the cell).
  void dropStale();
  void erase(uint16_t index);
  void grow();

  std::shared_ptr<TransportSystem> grid_;
  std::vector<MovingItem> records_;
  uint16_t count_ = 0;
  std::vector<uint32_t> collectors_;
  absl::flat_hash_set<uint32_t> activeCollectors_;  // in no fixed order: a step takes them by id
  std::vector<CollectionAnimation> animations_;
  // Scratch lists of a step, kept to spare the allocations.
  std::vector<Candidate> blocked_;  // candidates the forward pass found blocked
  std::vector<uint32_t> collecting_;
  std::vector<uint32_t> pending_;
  std::shared_ptr<RenderLayer> itemLayer_;
  std::shared_ptr<RenderLayer> collectorLayer_;
  bool reportedFull_ = false;
  uint32_t seenCleared_ = 0;  // the grid's itemsCleared when records were last checked
};

}  // namespace torvo
