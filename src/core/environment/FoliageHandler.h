#pragma once

// Foliage growth over one world's two tile maps (ground and backwall). A cell that receives foliage
// is scheduled: after a random delay it grows into its neighbours, may bring companion foliage
// (cohabitants) next to it and may spread into a distant cell; foliage that loses its hold falls,
// and changes next to grown cells wake them again. The handler learns of every change through the
// maps' change lists, its own growth included, so it sees a change one map cleanup later.
//
//   FoliageHandler foliage(&ground, &backwall);
//   foliage.update();        // once per frame, after the maps' cleanup
//
// Timing is on the game clock, so growth stops while the game is paused; `simulate` fast-forwards
// growth (world generation) without moving that clock. Main thread only, or the one thread that
// owns the maps; no locks.

#include "base/math/Random.h"
#include "base/math/Vector.h"
#include "binding/Binding.h"
#include "core/environment/FoliageData.h"
#include "core/world/Tile.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <vector>

namespace torvo {

class TileMap;

class FoliageHandler {
public:
  // One scheduled event.
  struct Entry {
    TileVector position;
    TileLayerType layer = TileLayerType::GROUND;
    uint64_t due = 0;       // on the handler's clock (the game clock, plus any simulated time)
    uint8_t id = 0;         // the definition
    uint8_t direction = 0;  // a cohabitant's side of its host cell; 0 otherwise
  };

  // Either map may be null: the handler then leaves that layer alone. The maps must outlive the
  // handler unless it holds them (hold).
  FoliageHandler(TileMap* ground, TileMap* backwall);

  // Keeps the Lua objects that own the maps alive as long as the handler.
  void hold(binding::Object groundOwner, binding::Object backwallOwner);

  // One growth pass: the maps' last change lists, then the growth, cohabitant and spread queues.
  void update();
  // Runs `steps` updates `stepMs` milliseconds apart, committing both maps' changes after each,
  // without moving the game clock. Events still waiting afterwards keep the delay they had left, so
  // growth goes on at its normal pace once the game runs.
  void simulate(uint32_t steps, uint32_t stepMs);

  // The row that every definition's growthAltitude counts from.
  void initialize(uint16_t baseAltitude) { base_ = baseAltitude; }
  // Draws every random choice from `generator` from now on; `owner` (the Lua object holding it, if
  // any) is kept alive with the handler.
  void setGenerator(Generator& generator, binding::Object owner = {});
  // Back to the process-wide generator.
  void resetGenerator();

  // 0: the definition may not occupy the cell; 255: it may; any other value: the side (Direction
  // bit) of the neighbour that holds it.
  uint8_t canGrow(const FoliageData& definition, const TileMap& map, const TileVector& cell) const;

  // Events waiting in the queues (not counting those scheduled since the last update).
  size_t queuedGrowth() const { return growth_.size(); }
  size_t queuedCohabitants() const { return cohabitants_.size(); }
  size_t queuedSpreads() const { return spreads_.size(); }

private:
  // Events keyed by cell, in the order they were first scheduled, so that draining them keeps the
  // run of random draws the same from one run to the next.
  class Pending {
  public:
    bool contains(const TileVector& cell) const { return index_.contains(key(cell)); }
    void insert(const Entry& entry);     // the first entry for a cell stays
    void replace(const Entry& entry);    // the last entry for a cell stays
    void drainInto(std::vector<Entry>& queue);
    template <class F>
    void forEach(F&& f) {
      for (Entry& entry : entries_) f(entry);
    }

  private:
    static uint64_t key(const TileVector& cell) {
      return static_cast<uint64_t>(static_cast<uint32_t>(cell.x)) << 32 | static_cast<uint32_t>(cell.y);
    }
    std::vector<Entry> entries_;
    absl::flat_hash_map<uint64_t, size_t> index_;
  };

  uint64_t now() const;
  TileMap* mapOf(TileLayerType layer) const;
  Entry entry(const TileVector& cell, const TileMap& map, const IntRange& delay, uint8_t id, uint8_t direction);

  void schedule(const FoliageData& definition, TileMap& map, const TileVector& cell);
  void grow(const FoliageData& definition, TileMap& map, const TileVector& cell);
  void applyFrame(const FoliageData& definition, TileMap& map, const TileVector& cell, uint8_t side);
  // The cell no longer holds the entry's foliage.
  static bool gone(const FoliageData& definition, const TileMap& map, const TileVector& cell);
  void processChanges(TileMap* map);
  void growthPass();
  void cohabitantPass();
  void spreadPass();
  void spread(FoliageData& definition, TileMap& map, const TileVector& cell);

  TileMap* ground_;
  TileMap* backwall_;
  binding::Object groundOwner_;
  binding::Object backwallOwner_;
  Generator* generator_;
  binding::Object generatorOwner_;
  uint16_t base_ = 0;
  uint64_t simulated_ = 0;  // time added by a simulation in progress
  std::vector<Entry> growth_;
  std::vector<Entry> cohabitants_;
  std::vector<Entry> spreads_;
  Pending pendingGrowth_;
  Pending pendingCohabitants_;
  Pending pendingSpreads_;
};

}  // namespace torvo
