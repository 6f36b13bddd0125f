/*
 * Schedules and carries out foliage growth on two tile maps. An update turns the maps' changed
 * tiles into events, then runs the growth, cohabitant and spread events that are due. New events
 * gather in the Pending lists and join the queues only between passes, so no pass alters the queue
 * it is walking. Random choices all come from one generator, so the order of loops and draws is
 * part of the result for a given seed.
 */
#include "core/environment/FoliageHandler.h"

#include "base/time/Time.h"
#include "core/world/TileMap.h"

#include <algorithm>
#include <utility>

namespace torvo {

void FoliageHandler::Pending::insert(const Entry& entry) {
  // The size is taken before push_back, so it is the index the new entry is about to get.
  if (index_.try_emplace(key(entry.position), entries_.size()).second) entries_.push_back(entry);
}

void FoliageHandler::Pending::replace(const Entry& entry) {
  auto [it, added] = index_.try_emplace(key(entry.position), entries_.size());
  if (added) entries_.push_back(entry);
  else entries_[it->second] = entry;
}

// The index is cleared with the entries, as it would otherwise point into an emptied vector. The
// queue itself does not merge entries: a cell drained earlier can be queued again.
void FoliageHandler::Pending::drainInto(std::vector<Entry>& queue) {
  queue.insert(queue.end(), entries_.begin(), entries_.end());
  entries_.clear();
  index_.clear();
}

FoliageHandler::FoliageHandler(TileMap* ground, TileMap* backwall)
    : ground_(ground), backwall_(backwall), generator_(&Generator::instance()) {}

void FoliageHandler::hold(binding::Object groundOwner, binding::Object backwallOwner) {
  groundOwner_ = std::move(groundOwner);
  backwallOwner_ = std::move(backwallOwner);
}

void FoliageHandler::setGenerator(Generator& generator, binding::Object owner) {
  // The pointer changes before the old owner is released, so it does not point at a generator
  // whose owner has let go.
  generator_ = &generator;
  generatorOwner_ = std::move(owner);
}

void FoliageHandler::resetGenerator() {
  generator_ = &Generator::instance();
  generatorOwner_.reset();
}

// Outside simulate the added time is 0, and this is the plain game clock.
uint64_t FoliageHandler::now() const { return GetGameTicks() + simulated_; }

TileMap* FoliageHandler::mapOf(TileLayerType layer) const {
  return layer == TileLayerType::GROUND ? ground_ : backwall_;
}

FoliageHandler::Entry FoliageHandler::entry(const TileVector& cell, const TileMap& map, const IntRange& delay,
                                            uint8_t id, uint8_t direction) {
  // The layer is told from the map's address, so `map` must be one of the handler's own two.
  const TileLayerType layer = &map == ground_ ? TileLayerType::GROUND : TileLayerType::BACKWALL;
  // A delay below 0 counts as none.
  const int32_t ms = std::max(generator_->getRange(delay), 0);
  return {cell, layer, now() + static_cast<uint64_t>(ms), id, direction};
}

uint8_t FoliageHandler::canGrow(const FoliageData& d, const TileMap& map, const TileVector& p) const {
  if (d.tileID == 0 || !map.isValid(p)) return 0;  // the empty definition and placeholders grow nothing
  // Both bounds are included: with a base of 100, an altitude of -20 to 5 allows rows 80 to 105.
  if (p.y < base_ + d.growthAltitude.min || p.y > base_ + d.growthAltitude.max) return 0;
  const Tile& t = map.get(p);
  if (d.type == FoliageType::Overlay) {
    if (t.id == 0 || t.foliage == d.tileID) return 0;
    // Only a strictly higher priority replaces other foliage, so two overlays of equal priority
    // cannot keep taking a cell from each other.
    if (t.foliage != 0 && d.priority <= FoliageData::ofTile(t.foliage).priority) return 0;
    if (!d.isCompatible(t.id)) return 0;
    if (!d.requiresEmptyNeighbor) return FoliageDirection::All;
    for (const FoliageNeighbor& r : FoliageNeighbors) {
      const TileVector n{p.x + r.dx, p.y + r.dy};
      // Cells outside the map count as empty, so a tile at the map's edge is exposed.
      if (!map.isValid(n) || map.get(n).id == 0) return FoliageDirection::All;
    }
    return 0;
  }
  if (t.id != 0) return 0;
  // From here on the foliage is a tile of its own in an empty cell. Only vines and plants need a
  // neighbour to hold them.
  if (d.growthType != GrowthType::Vine && d.growthType != GrowthType::Plant) return FoliageDirection::All;
  for (const FoliageNeighbor& r : FoliageNeighbors) {
    // Each neighbour has a single direction bit, so this skips sides missing from the mask. A mask
    // of 5 leaves Top and Bottom, and Top is tried first.
    if ((r.direction & d.supportDirection) != r.direction) continue;
    const Tile& n = map.get({p.x + r.dx, p.y + r.dy});
    // The neighbour can hold the foliage through its own tile type or through the foliage on it.
    if (n.id != 0 && (d.isCompatible(n.id) || d.isCompatible(n.foliage))) return r.direction;
  }
  return 0;
}

void FoliageHandler::schedule(const FoliageData& d, TileMap& map, const TileVector& p) {
  // Leaves before any draw, so a cell woken by several changed neighbours in one update rolls for
  // companions and spread once.
  if (pendingGrowth_.contains(p)) return;
  pendingGrowth_.insert(entry(p, map, d.timeRange, d.id, 0));
  for (const FoliageCohabitant& c : d.cohabitants) {
    // One roll per companion, not per side; after a success the first side that can take it is
    // used, and the search stops.
    if (!generator_->chance(c.chance)) continue;
    for (const FoliageNeighbor& r : FoliageNeighbors) {
      if ((r.direction & c.direction) != r.direction) continue;
      const TileVector q{p.x + r.dx, p.y + r.dy};
      if (canGrow(FoliageData::get(c.id), map, q) == 0) continue;
      pendingCohabitants_.replace(entry(q, map, c.timeRange, c.id, r.direction));
      break;
    }
  }
  if (d.spreadChance != 0 && generator_->chance(d.spreadChance)) {
    pendingSpreads_.replace(entry(p, map, d.spreadTimeRange, d.id, 0));
  }
}

void FoliageHandler::grow(const FoliageData& d, TileMap& map, const TileVector& q) {
  // Scheduling comes before the tile is written, so the places for companions are judged with this
  // cell still as it was.
  schedule(d, map, q);
  if (d.type == FoliageType::Tile) map.set(q, d.tileID, 1);
  // Tile foliage sets this byte as well, because processChanges finds a cell's definition through
  // it.
  map.setFoliage(q, d.tileID);
}

void FoliageHandler::applyFrame(const FoliageData& d, TileMap& map, const TileVector& q, uint8_t side) {
  const auto frames = d.directionalFrames.find(side);
  // Without frames for this side the cell keeps the frame it has. Past this point the list is not
  // empty, so `last` is at least 0.
  if (frames == d.directionalFrames.end() || frames->second.empty()) return;
  const int32_t last = static_cast<int32_t>(frames->second.size()) - 1;
  // A draw of exactly 1.0 answers one past the end: it takes the last frame.
  const int32_t index = std::clamp(generator_->getInt(0, last), 0, last);
  map.setFrame(q, frames->second[static_cast<size_t>(index)]);
}

bool FoliageHandler::gone(const FoliageData& d, const TileMap& map, const TileVector& p) {
  const Tile& t = map.get(p);
  // Tile foliage is the cell's tile itself, while an overlay lives in the foliage byte above
  // another tile.
  const uint8_t type = d.type == FoliageType::Tile ? t.id : t.foliage;
  return Tile::get(type).entityID != d.entityID;
}

void FoliageHandler::processChanges(TileMap* map) {
  if (map == nullptr) return;
  // The map's destroy only adds to its pending list, so this list stays as it is while we walk it.
  for (const ChangedTile& change : map->getChanged()) {
    const TileVector& p = change.position;
    const Tile cur = map->get(p);
    // Schedules only cells whose foliage differs from the recorded change, so merely altering a
    // tile under its foliage does not start growth here.
    if (cur.foliage != change.tile.foliage && cur.foliage != 0) schedule(FoliageData::ofTile(cur.foliage), *map, p);
    for (const FoliageNeighbor& r : FoliageNeighbors) {
      const TileVector n{p.x + r.dx, p.y + r.dy};
      const uint8_t foliage = map->get(n).foliage;
      if (foliage == 0 || !map->isValid(n)) continue;
      const FoliageData& d = FoliageData::ofTile(foliage);
      // The side of the neighbour on which the changed cell lies. If that cell is now empty and
      // the neighbour is below it, the facing side is Top, and foliage supported from Top falls.
      const uint8_t facing = oppositeDirection(r.direction);
      if (cur.id == 0 && (d.supportDirection & facing) == facing) {
        map->destroy(n);  // it lost its hold; its own neighbours react once this change is committed
      } else if (d.reactivateOnNeighborChange) {
        schedule(d, *map, n);
      }
    }
  }
}

void FoliageHandler::growthPass() {
  std::vector<Entry> kept;
  for (const Entry& e : growth_) {
    if (e.due > now()) {
      kept.push_back(e);
      continue;
    }
    TileMap* map = mapOf(e.layer);
    const FoliageData& d = FoliageData::get(e.id);
    // Removing foliage takes nothing out of the queue, so events whose cell has since lost its
    // foliage are dropped here.
    if (map == nullptr || e.id == 0 || gone(d, *map, e.position)) continue;
    // This kind removes itself when its time comes. An overlay clears only the foliage byte and
    // leaves the tile beneath it.
    if (d.growthType == GrowthType::Dissipate) {
      if (d.type == FoliageType::Tile) map->destroy(e.position);
      else map->setFoliage(e.position, 0);
      continue;
    }
    bool retry = false;
    for (const FoliageNeighbor& r : FoliageNeighbors) {
      if ((r.direction & d.growthDirection) != r.direction) continue;
      const TileVector q{e.position.x + r.dx, e.position.y + r.dy};
      const uint8_t side = canGrow(d, *map, q);
      if (side == 0) continue;
      if (!generator_->chance(d.growChance)) {
        // Only a failed roll asks for a retry; a side that cannot be grown into does not.
        retry = retry || d.canGrowAfterChanceFail;
        continue;
      }
      grow(d, *map, q);
      // A vine held from Top uses the frames listed for Bottom. Foliage that needs no hold gets
      // All, so its frames are looked up under 255.
      applyFrame(d, *map, q, oppositeDirection(side));
    }
    if (retry) kept.push_back(e);  // due already: the sides that failed their chance are tried again next time
  }
  growth_ = std::move(kept);
}

void FoliageHandler::cohabitantPass() {
  std::vector<Entry> kept;
  for (const Entry& e : cohabitants_) {
    if (e.due > now()) {
      kept.push_back(e);
      continue;
    }
    TileMap* map = mapOf(e.layer);
    const FoliageData& d = FoliageData::get(e.id);
    // Checked again because the cell may have changed during the delay. A companion that no longer
    // fits is dropped, not retried.
    if (map == nullptr || canGrow(d, *map, e.position) == 0) continue;
    grow(d, *map, e.position);
    // The direction is the side of the host on which the companion sits, stored when it was
    // scheduled.
    applyFrame(d, *map, e.position, e.direction);
  }
  cohabitants_ = std::move(kept);
}

// Candidates fill the spreadRange-sized area whose lower right corner is the cell diagonally up and
// left of the source, so a spread never lands below or right of its source.
void FoliageHandler::spread(FoliageData& d, TileMap& map, const TileVector& p) {
  // Each success rolls the spread chance again for another cell, until a roll fails or no
  // candidate can take the foliage.
  for (;;) {
    if (gone(d, map, p)) return;
    const size_t count = d.spreadOffsets.size();
    // Shuffles the offsets in place, from the end down, so each candidate is tried at most once
    // per round. Lists of 0 or 1 offsets start at 0 and skip the loop, which keeps the unsigned
    // index from wrapping.
    for (size_t i = count > 0 ? count - 1 : 0; i >= 1; --i) {
      // getInt(i + 1) answers i + 1 for a draw of exactly 1.0: that stays at i.
      const size_t j = std::min(static_cast<size_t>(std::max(generator_->getInt(static_cast<int32_t>(i + 1)), 0)), i);
      std::swap(d.spreadOffsets[i], d.spreadOffsets[j]);
    }
    bool grew = false;
    for (const TileVector& offset : d.spreadOffsets) {
      // With a source at (100, 50) and a 32 by 32 range, candidates cover x 68 to 99 and y 18 to
      // 49.
      const TileVector q{p.x - d.spreadRange.x + offset.x, p.y - d.spreadRange.y + offset.y};
      if (canGrow(d, map, q) == 0) continue;
      grow(d, map, q);
      grew = true;
      break;
    }
    if (!grew || !generator_->chance(d.spreadChance)) return;
  }
}

void FoliageHandler::spreadPass() {
  std::vector<Entry> kept;
  for (const Entry& e : spreads_) {
    if (e.due > now()) {
      kept.push_back(e);
      continue;
    }
    TileMap* map = mapOf(e.layer);
    if (map == nullptr || e.id == 0) continue;
    // Taken from the table directly because spread reorders the definition's offsets, which get
    // does not allow.
    spread(FoliageData::table()[e.id], *map, e.position);
  }
  spreads_ = std::move(kept);
}

// The order matters. Growth events are drained after their pass, so one scheduled now waits for
// the next update even with no delay. Companions and spreads are drained before theirs, so those
// without a delay can run in this same update.
void FoliageHandler::update() {
  processChanges(ground_);
  processChanges(backwall_);
  growthPass();
  pendingGrowth_.drainInto(growth_);
  pendingCohabitants_.drainInto(cohabitants_);
  cohabitantPass();
  pendingSpreads_.drainInto(spreads_);
  spreadPass();
}

void FoliageHandler::simulate(uint32_t steps, uint32_t stepMs) {
  const uint64_t start = simulated_;
  for (uint32_t step = 0; step < steps; ++step) {
    simulated_ += stepMs;
    update();
    // Commits this step's changes so that the next step finds them in the change lists.
    if (ground_ != nullptr) ground_->cleanup();
    if (backwall_ != nullptr && backwall_ != ground_) backwall_->cleanup();
  }
  const uint64_t elapsed = simulated_ - start;
  simulated_ = start;
  // Takes the simulated time back out. If 5000 ms were simulated at game time 4000, an event due
  // at 12000 has 3000 left and moves to 7000. An event due no later than the elapsed time becomes
  // 0, since the unsigned subtraction would wrap.
  auto rebase = [elapsed](Entry& e) { e.due = e.due > elapsed ? e.due - elapsed : 0; };
  for (auto* queue : {&growth_, &cohabitants_, &spreads_}) std::for_each(queue->begin(), queue->end(), rebase);
  // Events scheduled in the last step may still be pending, and their due times include simulated
  // time too.
  for (Pending* pending : {&pendingGrowth_, &pendingCohabitants_, &pendingSpreads_}) pending->forEach(rebase);
}

}  // namespace torvo
