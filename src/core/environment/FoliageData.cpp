/*
 * Keeps the process-wide table of foliage definitions, with an index from tile type to foliage id
 * beside it. Registration reads a Lua table through Rules, takes a tile type from TileData and
 * fills the prototype's entry; a cohabitant may reserve an entry for a prototype that has not
 * registered yet. Saving writes the prototype behind each id in order, and loading moves the
 * entries back to those ids. The entries, the next id and the tile index describe one another, so
 * a change to an entry's id or tile type must reach the index too.
 */
#include "core/environment/FoliageData.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/environment/FoliageComponent.h"
#include "core/world/Tile.h"
#include "scripting/Sol.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Ids below `next` have been handed out. `next` stops at 255, which equals Slots and means the
// table is full.
struct DefinitionTable {
  FoliageData::Table entries;
  uint8_t next = 1;
  std::array<uint8_t, 256> byTile{};  // tile type (any byte) -> foliage id (0: none)
};

DefinitionTable& definitions() {
  // Built on first use, and the same table for every later call.
  static DefinitionTable table;
  return table;
}

// A Lua number cut to an integer the way a C cast of its integer part would be.
int64_t truncated(double value) {
  // NaN and the infinities have no integer part, so they become 0.
  if (!std::isfinite(value)) return 0;
  // Casting a double outside the int64_t range is undefined, hence the clamp. Callers that narrow
  // the result to a byte keep its low 8 bits: 300 becomes 44 and -1 becomes 255.
  return static_cast<int64_t>(std::clamp(value, -9.0e18, 9.0e18));
}

// Readers of one foliage table: a value of another Lua type counts as absent.
class Rules {
public:
  explicit Rules(const binding::Object& table) : table_(table) {}

  binding::Object field(const char* key) const { return detail::fieldOf(table_, key); }

  std::optional<double> number(const char* key) const {
    binding::Object value = field(key);
    if (value.type() != LUA_TNUMBER) return std::nullopt;
    return value.as<double>();
  }
  // An integral number, else 0.
  int32_t whole(const char* key) const {
    const std::optional<double> value = number(key);
    // 8.0 gives 8, while 8.5 and a missing key both give 0.
    return value && *value == std::floor(*value) ? static_cast<int32_t>(truncated(*value)) : 0;
  }
  uint8_t byte(const char* key, uint8_t otherwise) const {
    const std::optional<double> value = number(key);
    // Unlike whole, this drops a fraction instead of rejecting the number: 12.7 gives 12.
    return value ? static_cast<uint8_t>(truncated(*value)) : otherwise;
  }
  bool boolean(const char* key, bool otherwise) const {
    binding::Object value = field(key);
    return value.type() == LUA_TBOOLEAN ? value.as<bool>() : otherwise;
  }
  template <class T>
  std::optional<T> value(const char* key) const {
    binding::Object value = field(key);
    if (value.type() != LUA_TUSERDATA || !value.is<T>()) return std::nullopt;
    return value.as<T>();
  }

private:
  binding::Object table_;
};

// Calls visit(value) for the elements of a Lua array from index 1 up to the first nil.
template <class Visit>
void forEachListed(const binding::Object& list, Visit&& visit) {
  // Anything but a table is treated like an empty list.
  if (list.type() != LUA_TTABLE) return;
  lua_State* L = list.lua();
  // The list stays on top of the Lua stack for the whole loop, so visit must leave the stack as it
  // found it.
  list.push(L);
  for (int i = 1;; ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    // The item has to be built before the pop, while its value is still on the stack.
    binding::Object item(L, -1);
    lua_pop(L, 1);
    visit(item);
  }
  lua_pop(L, 1);
}

// Looks through ids 1 to end - 1. Entry 0 is left out, so an answer of 0 can only mean not found.
uint8_t findEntry(uint32_t entityID, uint32_t end) {
  const DefinitionTable& t = definitions();
  for (uint32_t id = 1; id < end; ++id) {
    if (t.entries[id].entityID == entityID) return static_cast<uint8_t>(id);
  }
  return 0;
}

// Needed once ids have moved. Entries without a tile type are skipped, which keeps type 0 pointing
// at the empty entry.
void rebuildTileIndex() {
  DefinitionTable& t = definitions();
  t.byTile.fill(0);
  for (uint32_t id = 1; id < FoliageData::Slots; ++id) {
    const FoliageData& entry = t.entries[id];
    if (entry.entityID != 0 && entry.tileID != 0) t.byTile[entry.tileID] = static_cast<uint8_t>(id);
  }
}

// The id of the cohabitant's prototype, or a placeholder for a prototype that registers later.
uint8_t cohabitantId(uint32_t entityID) {
  DefinitionTable& t = definitions();
  // Starting at 0 makes entity 0, as in a default FoliageCohabitant, match the empty entry instead
  // of reserving a slot.
  for (uint32_t id = 0; id < FoliageData::Slots; ++id) {
    if (t.entries[id].entityID == entityID) return static_cast<uint8_t>(id);
  }
  if (t.next >= FoliageData::Slots) {
    LOG_FAIL << "The foliage table is full (" << FoliageData::Slots - 1 << " definitions): cohabitant entity "
             << entityID << " gets no foliage id";
    return 0;
  }
  // Only the id and the entity are set. The tile type stays 0, so canGrow refuses the entry until
  // the prototype registers; registerDefinition then finds it by entity and fills it under this
  // same id.
  const uint8_t id = t.next++;
  t.entries[id].id = id;
  t.entries[id].entityID = entityID;
  return id;
}

}  // namespace

uint8_t oppositeDirection(uint8_t direction) {
  using namespace FoliageDirection;
  switch (direction) {
    case Top: return Bottom;
    case Bottom: return Top;
    case Right: return Left;
    case Left: return Right;
    case TopRight: return BottomLeft;
    case BottomLeft: return TopRight;
    case BottomRight: return TopLeft;
    case TopLeft: return BottomRight;
    // canGrow answers All when no single neighbour holds a cell, and growthPass passes that answer
    // on to here.
    case All: return All;
    default: throw std::out_of_range("Direction " + std::to_string(direction) + " has no opposite");
  }
}

bool FoliageData::isCompatible(uint8_t tile) const {
  return compatibilities.empty() ||
         std::find(compatibilities.begin(), compatibilities.end(), tile) != compatibilities.end();
}

FoliageData::Table& FoliageData::table() { return definitions().entries; }
uint8_t FoliageData::next() { return definitions().next; }

const FoliageData& FoliageData::ofTile(uint8_t tile) {
  const DefinitionTable& t = definitions();
  // The index has a slot for each byte value, so no range check is needed; unmapped types lead to
  // entry 0.
  return t.entries[t.byTile[tile]];
}

// All three parts are cleared together: an old index would send tile types to emptied entries.
void FoliageData::reset() {
  DefinitionTable& t = definitions();
  t.entries.fill(FoliageData());
  t.next = 1;
  t.byTile.fill(0);
}

// The two ranges, a free slot and the tile type are settled before the entry is touched. A
// prototype that registers again keeps its id and has its entry refilled.
uint8_t FoliageData::registerDefinition(Entity& prototype, const binding::Object& table) {
  DefinitionTable& t = definitions();
  const Rules rules(table);
  // Not 0 if the prototype registered before or was reserved as someone's cohabitant.
  uint8_t id = findEntry(prototype.id, t.next);

  const std::optional<IntRange> timeRange = rules.value<IntRange>("timeRange");
  const std::optional<IntRange> growthAltitude = rules.value<IntRange>("growthAltitude");
  if (!timeRange || !growthAltitude) {
    LOG_FAIL << "Foliage of entity " << prototype.id << " needs an IntRange under \""
             << (timeRange ? "growthAltitude" : "timeRange") << "\"; "
             << (id != 0 ? "its definition stays as it was" : "it is not registered");
    return id;
  }
  // A full table only stops new prototypes; one that already has an id can still be refilled.
  if (id == 0 && t.next >= Slots) {
    LOG_FAIL << "The foliage table is full (" << Slots - 1 << " definitions): entity " << prototype.id
             << " is not registered";
    return 0;
  }
  uint8_t tileID = 0;
  try {
    // This can throw, so it runs before an id is taken: a failure then uses up no slot.
    tileID = TileData::acquireIndex(prototype.id);
  } catch (const std::exception& error) {
    LOG_FAIL << "Foliage of entity " << prototype.id << " is not registered: " << error.what();
    return id;
  }
  if (id == 0) id = t.next++;

  // The entries sit in a fixed array, so this reference stays valid while cohabitantId fills other
  // slots below.
  FoliageData& d = t.entries[id];
  d.id = id;
  d.entityID = prototype.id;
  d.tileID = tileID;
  t.byTile[tileID] = id;

  // whole answers 0 for a missing key, which selects Tile, VeryLow and Grass.
  d.type = static_cast<FoliageType>(rules.whole("type"));
  d.priority = static_cast<FoliagePriority>(rules.whole("priority"));
  d.growthType = static_cast<GrowthType>(rules.whole("growthType"));
  d.timeRange = *timeRange;
  d.growthAltitude = *growthAltitude;
  d.growChance = rules.byte("growChance", 0);
  // These three default to true here, although they are false in the empty definition.
  d.canGrowAfterChanceFail = rules.boolean("canGrowAfterChanceFail", true);
  d.requiresEmptyNeighbor = rules.boolean("requiresEmptyNeighbor", true);
  d.reactivateOnNeighborChange = rules.boolean("reactivateOnNeighborChange", true);
  d.growthDirection = rules.byte("growthDirection", FoliageDirection::All);
  // Without a support direction no neighbour can hold the foliage: a Tile vine or plant then finds
  // no cell to grow into, and processChanges does not make it fall.
  d.supportDirection = rules.byte("supportDirection", 0);
  d.spreadChance = rules.byte("spreadChance", 0);
  d.spreadRange = rules.value<TileVector>("spreadRange").value_or(TileVector{32, 32});
  d.spreadTimeRange = rules.value<IntRange>("spreadTimeRange").value_or(IntRange{60000, 120000});

  // Offsets run from 0 to range - 1 on each axis, so the default 32 by 32 range gives 1024 of
  // them. The list is cleared first because the entry may be refilled, and it stays empty when the
  // foliage does not spread.
  d.spreadOffsets.clear();
  if (d.spreadChance != 0) {
    for (int32_t x = 0; x < d.spreadRange.x; ++x) {
      for (int32_t y = 0; y < d.spreadRange.y; ++y) d.spreadOffsets.push_back({x, y});
    }
  }

  d.compatibilities.clear();
  // A vine can hang from its own kind. This also makes its list non-empty, so a vine that names no
  // compatibilities accepts only itself, not any tile.
  if (d.growthType == GrowthType::Vine) d.compatibilities.push_back(d.tileID);
  forEachListed(rules.field("compatibilities"), [&](const binding::Object& item) {
    const double entity = item.type() == LUA_TNUMBER ? item.as<double>() : 0.0;
    // NaN passes the first test but fails the second, since it never equals itself. The cast below
    // therefore only sees whole numbers from 1 to UINT32_MAX.
    if (entity < 1 || entity != std::floor(entity) || entity > UINT32_MAX) {
      LOG_WARN << "Foliage of entity " << prototype.id << ": compatibilities are prototype entity ids";
      return;
    }
    // The rules name prototypes while cells store tile types, so the conversion happens once,
    // here.
    d.compatibilities.push_back(TileData::acquireIndex(static_cast<uint32_t>(entity)));
  });

  // On a repeated registration a missing key keeps the earlier list, and an empty table clears it.
  binding::Object cohabitants = rules.field("cohabitants");
  if (cohabitants.type() == LUA_TTABLE) {
    std::vector<FoliageCohabitant> list;
    forEachListed(cohabitants, [&](const binding::Object& item) {
      if (item.type() == LUA_TUSERDATA && item.is<FoliageCohabitant>()) list.push_back(item.as<FoliageCohabitant>());
      else LOG_WARN << "Foliage of entity " << prototype.id << ": cohabitants are FoliageCohabitant values";
    });
    // May reserve new entries and so advance `next`.
    for (FoliageCohabitant& c : list) c.id = cohabitantId(c.entityID);
    t.entries[id].cohabitants = std::move(list);
  }

  binding::Object frames = rules.field("directionalFrames");
  if (frames.type() == LUA_TTABLE) {
    lua_State* L = frames.lua();
    frames.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // A key that is not a number becomes -1, fails the range test and ends in the warning.
      const double key = lua_type(L, -2) == LUA_TNUMBER ? lua_tonumber(L, -2) : -1.0;
      if (key >= 0 && key <= 255 && key == std::floor(key) && lua_type(L, -1) == LUA_TTABLE) {
        std::vector<uint8_t> list;
        forEachListed(binding::Object(L, -1), [&](const binding::Object& frame) {
          if (frame.type() == LUA_TNUMBER) list.push_back(static_cast<uint8_t>(truncated(frame.as<double>())));
        });
        // Replaces the frames of this direction only; other directions keep what an earlier
        // registration gave them.
        t.entries[id].directionalFrames[static_cast<uint8_t>(key)] = std::move(list);
      } else {
        LOG_WARN << "Foliage of entity " << prototype.id << ": directional frames are a direction and a list of frames";
      }
      // Pops the value but leaves the key, which lua_next needs to find the following pair.
      lua_pop(L, 1);
    }
    // lua_next has already popped the last key, so only the table is left.
    lua_pop(L, 1);
  }
  return id;
}

void FoliageData::serializeNumbering(WriteStream& out) {
  const DefinitionTable& t = definitions();
  out.partition();
  out.append(t.next);
  // The position is the id: with `next` at 4, the byte 4 is followed by the entities of ids 1, 2
  // and 3. An unused id is written as entity 0 to hold its place.
  for (uint32_t id = 1; id < t.next; ++id) out.writeEntity(t.entries[id].entityID);
  out.merge();
}

namespace {

// Also closes the section, so it may only be called between partition and merge. It answers false
// so that callers can return it directly.
bool damaged(ReadStream& in, const std::string& why) {
  LOG_FAIL << "Foliage numbering is damaged: " << why << "; the foliage definitions are left as they were";
  in.fail("foliage numbering");
  in.merge();
  return false;
}

}  // namespace

// Example: the save names A, B as ids 1, 2, and the table now holds B, A, C as 1, 2, 3. Then
// source[1] is 2 and source[2] is 1, A and B swap places, and C follows at 3.
bool FoliageData::deserializeNumbering(ReadStream& in) {
  in.partition();
  // Compared with later counts instead of with 0, so failures from earlier reads do not count
  // against this section.
  const uint32_t failures = in.failureCount();
  const uint8_t count = in.read<uint8_t>();
  if (in.failureCount() != failures) return damaged(in, "it is empty");
  // The count is the saved `next`, which starts at 1 even for an empty table.
  if (count == 0) return damaged(in, "it counts no definitions");
  std::vector<uint32_t> saved(count, 0);
  for (uint32_t id = 1; id < count; ++id) saved[id] = in.readEntity();
  if (in.failureCount() != failures) {
    return damaged(in, "it names fewer than " + std::to_string(count - 1) + " prototypes");
  }

  // Where each saved id comes from, checked before anything changes.
  DefinitionTable& t = definitions();
  EntityManager& entities = EntityManager::instance();
  std::vector<uint8_t> source(count, 0);
  std::array<bool, Slots> taken{};
  for (uint32_t id = 1; id < count; ++id) {
    // Entity 0 must be skipped before findEntry, which would match it to an unused entry.
    if (saved[id] == 0 || entities.get(saved[id]) == nullptr) continue;  // a prototype that is gone
    const uint8_t current = findEntry(saved[id], Slots);
    if (current == 0) {
      LOG_WARN << "Saved foliage " << id << " names entity " << saved[id] << ", which has no foliage definition now";
      continue;
    }
    if (taken[current]) return damaged(in, "saved foliage " + std::to_string(id) + " is named twice");
    taken[current] = true;
    source[id] = current;
  }
  // Saved ids keep their places even when their prototype is gone, so unclaimed definitions start
  // at count. With a count of 200 and 60 unclaimed ones the end would be 260, which does not fit.
  uint32_t end = count;
  for (uint32_t id = 1; id < Slots; ++id) {
    if (t.entries[id].entityID != 0 && !taken[id]) ++end;
  }
  if (end > Slots) return damaged(in, "its definitions and the loaded ones do not fit the table together");
  // Acquiring a tile type can throw, so all of them are collected while the table is still
  // untouched.
  std::vector<uint8_t> tiles(Slots, 0);
  try {
    for (uint32_t id = 1; id < Slots; ++id) {
      if (t.entries[id].entityID != 0) tiles[id] = TileData::acquireIndex(t.entries[id].entityID);
    }
  } catch (const std::exception& error) {
    return damaged(in, error.what());
  }

  // Checked: now renumber. Saved definitions go to their saved ids, the others follow them.
  const auto old = std::make_unique<Table>(t.entries);
  // Ids may swap, so entries are placed from the copy: working in place would overwrite some that
  // are still to be read.
  t.entries.fill(FoliageData());
  auto place = [&](uint32_t id, uint32_t from) {
    FoliageData& entry = t.entries[id];
    entry = (*old)[from];
    entry.id = static_cast<uint8_t>(id);
    entry.tileID = tiles[from];
    const Entity* prototype = entities.get(entry.entityID);
    if (FoliageComponent* component = prototype != nullptr ? prototype->find<FoliageComponent>() : nullptr) {
      component->id = static_cast<uint8_t>(id);
    }
  };
  for (uint32_t id = 1; id < count; ++id) {
    if (source[id] != 0) place(id, source[id]);
  }
  uint32_t next = count;
  for (uint32_t id = 1; id < Slots; ++id) {
    if ((*old)[id].entityID != 0 && !taken[id]) place(next++, id);
  }
  // Equals `end` from the check above, so it fits a byte.
  t.next = static_cast<uint8_t>(next);
  for (FoliageData& entry : t.entries) {
    // The copied cohabitant ids follow the old numbering, so each is looked up again by its
    // entity.
    for (FoliageCohabitant& c : entry.cohabitants) c.id = findEntry(c.entityID, Slots);
  }
  rebuildTileIndex();
  in.merge();
  return true;
}

}  // namespace torvo
