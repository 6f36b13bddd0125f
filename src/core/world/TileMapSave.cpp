// The map section of a save: the raw tiles in grid order, then the numbering of the tile types
// (TileData::count and the prototype id of every slot) so that a later run, whose prefabs may have
// registered in another order, moves each type back into the slot its saved tiles name.

#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/world/TileComponent.h"
#include "core/world/TileMap.h"

#include <cstring>

namespace torvo {

void TileMap::serialize(WriteStream& out) const {
  out.partition();
  out.write(tiles.data(), static_cast<uint32_t>(tiles.size() * sizeof(Tile)));
  const uint8_t count = TileData::count();
  out.append(count);
  for (uint32_t slot = 1; slot < count; ++slot) out.writeEntity(TileData::table()[slot].entityID);
  out.merge();
}

namespace {

// Everything a section names, checked before anything changes.
struct SavedTypes {
  uint8_t count = 0;
  std::vector<uint32_t> ids;  // saved slot i -> current prototype id (0: gone)
};

bool damaged(ReadStream& in, const std::string& why) {
  LOG_FAIL << "Tile map section is damaged: " << why << "; the map and the tile types are left as they were";
  in.fail("tile map section");
  in.merge();
  return false;
}

}  // namespace

bool TileMap::deserialize(ReadStream& in) {
  in.partition();
  const uint64_t bytes = tiles.size() * sizeof(Tile);
  if (bytes > UINT32_MAX) return damaged(in, "the map is too large for a section");
  const uint32_t failures = in.failureCount();
  const uint8_t* saved = in.readBytes(static_cast<uint32_t>(bytes));
  SavedTypes types;
  types.count = in.read<uint8_t>();
  if (saved == nullptr || in.failureCount() != failures) {
    return damaged(in, "it is shorter than a map of " + std::to_string(width) + " x " + std::to_string(height));
  }
  if (types.count == 0) return damaged(in, "it names no tile types");
  types.ids.assign(types.count, 0);
  for (uint32_t slot = 1; slot < types.count; ++slot) types.ids[slot] = in.readEntity();
  if (in.failureCount() != failures) return damaged(in, "its type list is short");
  if (!in.atPartitionEnd()) {
    return damaged(in, "its size differs from the map's (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  }

  for (uint64_t offset = 0; offset < bytes; offset += sizeof(Tile)) {
    Tile tile;
    std::memcpy(&tile, saved + offset, sizeof(Tile));
    auto unknown = [&](uint8_t id) { return id >= types.count && id != Tile::Boundary; };
    if (unknown(tile.id) || unknown(tile.foliage) || tile.adaptation >= TileData::Adaptations) {
      return damaged(in, "tile " + std::to_string(offset / sizeof(Tile)) + " names type " + std::to_string(tile.id) +
                             ", foliage " + std::to_string(tile.foliage) + ", adaptation " +
                             std::to_string(tile.adaptation));
    }
  }

  // Each saved type must still be a registered type, named once.
  EntityManager& entities = EntityManager::instance();
  TileData::Table& table = TileData::table();
  std::vector<bool> taken(TileData::Slots, false);
  std::vector<uint8_t> source(types.count, 0);
  for (uint32_t slot = 1; slot < types.count; ++slot) {
    if (types.ids[slot] == 0) continue;
    uint32_t current = 1;
    while (current < TileData::Slots && table[current].entityID != types.ids[slot]) ++current;
    if (current == TileData::Slots) {
      return damaged(in, "saved tile type " + std::to_string(slot) + " names entity " + std::to_string(types.ids[slot]) +
                             ", which defines no tile type");
    }
    if (taken[current]) return damaged(in, "saved tile type " + std::to_string(slot) + " is named twice");
    taken[current] = true;
    source[slot] = static_cast<uint8_t>(current);
  }
  uint32_t next = types.count;
  for (uint32_t slot = 0; slot < TileData::Slots; ++slot) {
    if (table[slot].entityID != 0 && !taken[slot]) ++next;
  }
  if (next > TileData::Slots) return damaged(in, "its types and the loaded ones do not fit the table together");

  // Checked: now rearrange. Saved types go to their saved slots, the others follow them.
  const auto copy = std::make_unique<TileData::Table>(table);
  TileData::resetSlots();
  auto place = [&](uint32_t slot, uint32_t from) {
    table[slot] = (*copy)[from];
    const Entity* prototype = entities.get(table[slot].entityID);
    if (TileComponent* component = prototype != nullptr ? prototype->find<TileComponent>() : nullptr) {
      component->id = static_cast<uint8_t>(slot);
    }
  };
  for (uint32_t slot = 1; slot < types.count; ++slot) {
    if (types.ids[slot] != 0) place(slot, source[slot]);
  }
  next = types.count;
  for (uint32_t slot = 0; slot < TileData::Slots; ++slot) {
    if ((*copy)[slot].entityID != 0 && !taken[slot]) place(next++, slot);
  }
  TileData::count() = static_cast<uint8_t>(next);
  std::memcpy(tiles.data(), saved, bytes);
  in.merge();
  return true;
}

}  // namespace torvo
