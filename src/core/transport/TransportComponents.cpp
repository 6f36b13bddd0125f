/*
 * Tells collectors which of their tiles saw an item move, and saves and prints the components of
 * the transport grid. notifyItemMoved is the entry: it drops moves that nobody watches and passes
 * the others to the process-wide event, where each listening collector puts its own affected tiles
 * into pendingTiles. The filter relies on a shared table of watched cells and a count of listening
 * collectors. Therefore each change to a listening collector's tiles must go through addTile or
 * clearTiles, and listen and unlisten must keep both in step.
 */
#include "core/transport/TransportComponents.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"

#include <algorithm>
#include <array>

namespace torvo {

// Process-wide and never destroyed: collectors that outlive static destruction still remove
// their listeners from a live event.
EventItemMoved& itemMovedEvent() {
  static auto* event = new EventItemMoved;
  return *event;
}

namespace {

// Cells are counted, not just stored, because several collectors may cover the same one: it stays
// watched until the last of them lets go.
struct Watch {
  absl::flat_hash_map<TileVector, uint32_t, TileVectorHash> cells;  // cell -> listening tiles on it
  size_t collectors = 0;                                             // listening collectors
  // One bit per hash bucket of the watched cells: most moves are turned away here, at the cost of
  // two multiplications, before a table lookup. A bucket's bit may outlive its cells, which costs a
  // lookup, never a missed event; the bits are rebuilt once more cells have left than remain.
  std::array<uint64_t, 64> buckets{};
  size_t left = 0;  // cells erased since the bits were rebuilt

  // The products wrap at 32 bits and the shift keeps the top 12, giving 0-4095, one for each bit
  // of the 64 words. Cell (1, 0) gives 0x9E3, or 2531: word 39, bit 35. Changing the shift means
  // resizing the array.
  static uint32_t bucket(const TileVector& p) {
    return ((static_cast<uint32_t>(p.x) * 0x9E3779B1u) ^ (static_cast<uint32_t>(p.y) * 0x85EBCA77u)) >> 20;
  }
  bool mayHold(const TileVector& p) const {
    const uint32_t b = bucket(p);
    return (buckets[b >> 6] >> (b & 63) & 1) != 0;
  }
  void mark(const TileVector& p) {
    const uint32_t b = bucket(p);
    buckets[b >> 6] |= uint64_t{1} << (b & 63);
  }
  void forget() {
    // With 100 cells remaining, the rebuild comes when the count of erased cells reaches 165. The
    // extra 64 keeps a small table from rebuilding at nearly every removal.
    if (++left <= cells.size() + 64) return;
    left = 0;
    buckets.fill(0);
    for (const auto& [cell, tiles] : cells) mark(cell);
  }
  // The bit test runs first and a clear bit settles the answer; a set bit may belong to another
  // cell, so the table has the last word.
  bool holds(const TileVector& p) const { return mayHold(p) && cells.contains(p); }
};

Watch& watching() {
  // Left alive at exit like the event, since a collector destroyed late still takes its cells out
  // through unlisten.
  static auto* watch = new Watch;
  return *watch;
}

}  // namespace

void notifyItemMoved(uint32_t item, const TileVector& destination, const TileVector& source) {
  EventItemMoved& event = itemMovedEvent();
  const Watch& watch = watching();
  // Each listening collector adds one listener, so a larger total means somebody else is listening
  // too. With 3 collectors and 4 listeners, the cell filter is skipped, because the other listener
  // may want any move.
  const bool othersListen = event.listeners.size() + event.luaListeners.size() > watch.collectors;
  // Both ends count: an item leaving a watched cell matters as much as one arriving.
  if (!othersListen && !watch.holds(destination) && !watch.holds(source)) return;
  // Last: empty() walks every listener, one per collector.
  if (event.empty()) return;
  event.invoke(item, destination, source);
}

// Changes only the shared table, never the collector itself. Calls must balance: one removal for
// each earlier add of the same cell.
void CollectorComponent::watch(const TileVector& position, bool add) const {
  Watch& watch = watching();
  if (add) {
    // A new cell starts at zero, so its first listener makes it 1.
    ++watch.cells[position];
    watch.mark(position);
  } else if (auto found = watch.cells.find(position); found != watch.cells.end() && --found->second == 0) {
    watch.cells.erase(found);
    // Must follow the erase, because a rebuild marks whatever the table still holds.
    watch.forget();
  }
}

// ---- ConduitComponent --------------------------------------------------------------------------

void ConduitComponent::serialize(WriteStream& out) {
  out.append(required);
  out.append(partition);
  out.append(partitions);
  out.append(tier);
}

void ConduitComponent::deserialize(ReadStream& in) {
  // Order and widths mirror serialize: 4, 2, 2 and 1 bytes, with no section to catch a mismatch.
  required = in.read<uint32_t>();
  partition = in.read<int16_t>();
  partitions = in.read<int16_t>();
  tier = in.read<uint8_t>();
}

// ---- BypassComponent ---------------------------------------------------------------------------

void BypassComponent::serialize(WriteStream& out) {
  // Cast so that the record holds one byte whatever the enum's own size; deserialize reads one
  // byte back.
  out.append(static_cast<uint8_t>(type));
  out.append(activeBypassID);
  out.writeEntity(connected);
}

void BypassComponent::deserialize(ReadStream& in) {
  type = static_cast<BypassType>(in.read<uint8_t>());
  activeBypassID = in.read<uint32_t>();
  connected = in.readEntity();
}

// ---- SplitterComponent -------------------------------------------------------------------------

void SplitterComponent::serialize(WriteStream& out) {
  out.append(nextOutput);
  out.append(static_cast<uint8_t>(outputPriority));
}

void SplitterComponent::deserialize(ReadStream& in) {
  nextOutput = in.read<uint8_t>();
  outputPriority = static_cast<SplitterPriority>(in.read<uint8_t>());
}

// ---- CollectorComponent ------------------------------------------------------------------------

CollectorComponent::CollectorComponent(const CollectorComponent& other)
    : ComponentKind(other),
      reach(other.reach),
      range(other.range),
      direction(other.direction),
      visualize(other.visualize),
      tiles(other.tiles),
      tileIndex(other.tileIndex),
      pendingTiles(other.pendingTiles) {}

// A listener bound to a component that is gone would write into freed memory.
CollectorComponent::~CollectorComponent() { unlisten(); }

void CollectorComponent::addTile(const TileVector& position, uint8_t side) {
  // If a position is added twice, both entries stay in the list and the cell is watched twice, but
  // tileIndex leads to the newer one only.
  tiles.push_back({position, side});
  if (isListening()) watch(position, true);
  const auto index = static_cast<uint32_t>(tiles.size() - 1);
  tileIndex[position] = index;
  // A new tile starts out pending, without waiting for an item to move there.
  pendingTiles.insert(index);
}

void CollectorComponent::clearTiles() {
  // The watches go first, while the list still holds the positions to release. The listener itself
  // stays, so tiles added later are watched again.
  if (isListening()) {
    for (const CollectorTile& tile : tiles) watch(tile.position, false);
  }
  tiles.clear();
  tileIndex.clear();
  // Holds indexes into the tile list, so it can't outlive the list's contents.
  pendingTiles.clear();
}

void CollectorComponent::listen() {
  // A second registration would overwrite listenerId and leave the first listener impossible to
  // remove.
  if (isListening()) return;
  // The listener captures this one object. That is why the copy constructor leaves listenerId out:
  // a copy must register itself and must not remove the original's listener.
  listenerId = static_cast<int32_t>(itemMovedEvent().listen([this](uint32_t, TileVector destination, TileVector source) {
    onItemMoved(destination, source);
    return true;
  }));
  // Keeps the comparison in notifyItemMoved exact; without it this collector would pass for an
  // outside listener and switch the filter off.
  ++watching().collectors;
  for (const CollectorTile& tile : tiles) watch(tile.position, true);
}

void CollectorComponent::unlisten() {
  // Both destroy and the destructor come here, so the second call must do nothing, or the shared
  // counts would drop twice.
  if (!isListening()) return;
  itemMovedEvent().remove(static_cast<uint32_t>(listenerId));
  for (const CollectorTile& tile : tiles) watch(tile.position, false);
  --watching().collectors;
  listenerId = -1;
}

void CollectorComponent::onItemMoved(const TileVector& destination, const TileVector& source) {
  // A move from (4, 7) to (5, 7) with both cells covered makes two tiles pending. The event may
  // also bring moves that concern other collectors, and those find nothing here.
  for (const TileVector& cell : {destination, source}) {
    if (auto found = tileIndex.find(cell); found != tileIndex.end()) pendingTiles.insert(found->second);
  }
}

void CollectorComponent::destroy(Entity&) { unlisten(); }

void CollectorComponent::serialize(WriteStream& out) {
  out.partition();
  out.append(reach);
  out.append(range);
  out.append(direction);
  size_t count = tiles.size();
  // The count is saved in one byte, so MaxSavedTiles must not exceed 255.
  if (count > MaxSavedTiles) {
    LOG_WARN << "Saving " << count << " tiles of one collector: the first " << MaxSavedTiles << " are kept";
    count = MaxSavedTiles;
  }
  out.append(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    out.append(tiles[i].position);
    out.append(tiles[i].direction);
  }
  out.merge();
}

void CollectorComponent::deserialize(ReadStream& in) {
  in.partition();
  reach = in.read<uint8_t>();
  range = in.read<uint8_t>();
  direction = in.read<uint8_t>();
  // Loaded tiles replace the present ones, and a collector that is already listening gives up its
  // old watches.
  clearTiles();
  const uint8_t count = in.read<uint8_t>();
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const auto position = in.read<TileVector>();
    const auto side = in.read<uint8_t>();
    // A tile cut off halfway is dropped, while those read before it stay. Going through addTile
    // rebuilds tileIndex, which isn't saved, and makes each loaded tile pending.
    if (!in.failed()) addTile(position, side);
  }
  in.merge();
}

// ---- DispenserComponent ------------------------------------------------------------------------

void DispenserComponent::serialize(WriteStream& out) {
  out.append(timer);
  out.append(position);
  out.append(isEnabled);
}

void DispenserComponent::deserialize(ReadStream& in) {
  // Read in the order serialize writes: timer, position, then the switch.
  timer = in.read<GameTimer>();
  position = in.read<TileVector>();
  isEnabled = in.read<bool>();
}

// ---- DistributorComponent ----------------------------------------------------------------------

void DistributorComponent::serialize(WriteStream& out) {
  out.partition();
  out.append(network);
  size_t count = distributors.size();
  // The count takes two bytes; without the limit, 65536 entries would be saved as a count of 0.
  if (count > 0xFFFF) {
    LOG_WARN << "Saving " << count << " linked distributors of one distributor: the first 65535 are kept";
    count = 0xFFFF;
  }
  out.append(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) out.writeEntity(distributors[i]);
  out.merge();
}

void DistributorComponent::deserialize(ReadStream& in) {
  in.partition();
  network = in.read<uint32_t>();
  const uint16_t count = in.read<uint16_t>();
  // A count the section cannot hold is damage: nothing past the data is read.
  distributors.assign(std::min<uint64_t>(count, in.remaining() / 4), 0);
  if (distributors.size() < count) in.fail("distributor record: more linked distributors than data");
  for (uint32_t& id : distributors) id = in.readEntity();
  in.merge();
}

// ---- text forms --------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& out, const TransportComponent& component) {
  return out << "Transport<" << static_cast<uint32_t>(component.id) << ">";
}

std::ostream& operator<<(std::ostream& out, const CollectorComponent& component) {
  // The casts make the small values print as numbers; a uint8_t would come out as a character.
  return out << "Collector<\n"
             << "    reach= " << static_cast<uint32_t>(component.reach) << "\n "
             << "    range=" << static_cast<uint32_t>(component.range) << "\n"
             << "    direction=" << static_cast<uint32_t>(component.direction) << "\n>";
}

std::ostream& operator<<(std::ostream& out, const DistributorComponent& component) {
  out << "Distributor<\n"
      << "    network= " << component.network << "\n "
      << "    distributors=[\n";
  for (uint32_t id : component.distributors) out << id << ", ";
  return out << "]\n>";
}

}  // namespace torvo
