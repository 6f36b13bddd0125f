/*
 * Populates a generated world by shuffling the cells of its caverns and trying them in turn until
 * one is accepted. Each entity or foliage placing rule first builds a Placing from the two tables,
 * so the regions and caverns must already be stored in the data table. The generator is shared and
 * moves on with the draws, so the order of rules, shuffles and picks shapes the resulting world.
 * Foliage growth is separate: it needs no caverns and draws nothing here, but advances the handler
 * found in the world table.
 */
#include "core/terraform/Placement.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/environment/FoliageHandler.h"
#include "core/terraform/ActionRunner.h"
#include "core/terraform/Architect.h"
#include "core/terraform/DataKeys.h"
#include "core/world/TileMap.h"

#include <stdexcept>
#include <string>

namespace torvo::terraform {
namespace {

constexpr uint32_t FoliageSteps = 200;
constexpr uint32_t FoliageStepMs = 120000;  // two minutes of growth per step

// What the placement rules read of the two tables.
struct Placing {
  Placing(const binding::Table& world, const binding::Table& data)
      : rng(*require<Generator*>(data, "rng")),
        regions(require<std::shared_ptr<WorldRegionList>>(data, "regions")),
        caverns(require<std::shared_ptr<WorldCaverns>>(data, "caverns")),
        regionsAcross(require<PixelVector>(data, "regionSize").x),
        worldId(readInt(world, "id")),
        architect(world) {}

  // The region of the cell, or null outside the grid.
  WorldRegion* regionOf(const TileVector& cell) const {
    // Negative cells are refused before dividing, because division rounds toward zero and would
    // put -1 in column 0. The column needs its own check, since one past the right edge would
    // index into the next row; a row past the bottom is caught by the size test below.
    if (cell.x < 0 || cell.y < 0 || cell.x / RegionTiles >= regionsAcross) return nullptr;
    const size_t index = static_cast<size_t>(cell.y / RegionTiles) * static_cast<size_t>(regionsAcross) + static_cast<size_t>(cell.x / RegionTiles);
    return index < regions->size() ? (*regions)[index].get() : nullptr;
  }
  // Answers false for a cell outside the grid, so it is no bounds check; callers test the cell
  // against an area or the world size themselves.
  bool isOccupied(const TileVector& cell) const {
    const WorldRegion* region = regionOf(cell);
    return region != nullptr && region->isOccupied(cell);
  }
  // Cavern ids are indexes into the list; `rule` only names the caller in the message.
  const WorldCavern& cavern(uint32_t id, const char* rule) const {
    if (id >= caverns->caverns.size())
      throw std::out_of_range(std::string("terraform.") + rule + ": cavern " + std::to_string(id) + " is not one of the " +
                              std::to_string(caverns->caverns.size()) + " caverns");
    return caverns->caverns[id];
  }
  // Offers the cell; the id of what the scripts placed (0 for nothing, and for a failed call).
  bool tryCell(const TileVector& cell, Entity& prototype, uint32_t& placed) const {
    const binding::Object result = architect.calculateCreatePlacement("Error creating entity in cavern", worldId, prototype, cell);
    // An invalid result leaves `placed` as it was and sends the caller on to its next cell; a
    // valid one ends the caller's search.
    if (!result.valid()) return false;
    LOG_INFO << "Created entity in cavern: " << prototypeName(prototype);
    placed = placedId(result);
    return true;
  }

  // A reference, so the rules can draw through a const Placing and the next rule continues the
  // same sequence.
  Generator& rng;
  // Shared ownership keeps the two lists alive while the rule runs, even if their table keys are
  // replaced meanwhile.
  std::shared_ptr<WorldRegionList> regions;
  std::shared_ptr<WorldCaverns> caverns;
  int32_t regionsAcross;
  int32_t worldId;
  Architect architect;
};

// One pick per 50 floor cells and unit of amount, in single precision.
uint32_t picks(size_t cells, uint32_t amount) {
  const float count = static_cast<float>(cells) / 50.0f * static_cast<float>(amount);
  // The fraction is dropped: 120 cells with amount 2 give 4.8, so 4 picks, while 40 cells with
  // amount 1 give 0.8, so none.
  return count >= 1.0f ? static_cast<uint32_t>(count) : 0;
}

// Searches all of the cavern's cells, not just its floor. The whole list is shuffled before the
// area is looked at, so the generator advances by the same shuffle however few cells lie inside.
uint32_t placeIn(const Placing& placing, uint32_t cavernId, const TileRect& area, Entity& prototype) {
  for (const TileVector& cell : shuffled(placing.cavern(cavernId, "placeEntityInCavern").cells, placing.rng)) {
    if (!area.contains(cell.x, cell.y) || placing.isOccupied(cell)) continue;
    uint32_t placed = 0;
    if (placing.tryCell(cell, prototype, placed)) return placed;
  }
  return 0;
}

}  // namespace

TileRect placementArea(const WorldRegion& region) {
  // The size loses 32 because the 16-tile margin applies on both sides; the offset counts regions
  // and is scaled to tiles first.
  return {region.offset.x * RegionTiles + 16, region.offset.y * RegionTiles + 16, RegionTiles - 32, RegionTiles - 32};
}

uint32_t placeEntityInCavern(const binding::Table& world, const binding::Table& data, uint32_t cavern, const TileRect& area,
                             Entity& prototype) {
  const Placing placing(world, data);
  return placeIn(placing, cavern, area, prototype);
}

// Each pick scans the shuffled cells from a cursor just past the last cell used, so every cell is
// offered in turn and none takes two picks.
std::vector<uint32_t> createEntitiesInCavern(const binding::Table& world, const binding::Table& data, uint32_t cavern,
                                             const std::vector<uint32_t>& entities, const std::vector<int32_t>& weights,
                                             uint32_t amount) {
  const Placing placing(world, data);
  const TileVector size = require<TileVector>(world, "size");
  const std::vector<TileVector> cells = shuffled(placing.cavern(cavern, "createEntitiesInCavern").floorCells, placing.rng);
  const uint32_t count = picks(cells.size(), amount);
  EntityManager& manager = EntityManager::instance();
  std::vector<uint32_t> placed;
  size_t cursor = 0;
  for (uint32_t pick = 0; pick < count; ++pick) {
    const uint32_t k = placing.rng.getWeighted(weights);
    // An index past the entity list or an id without an entity uses up its pick, so fewer than
    // `count` entities may be placed.
    Entity* prototype = k < entities.size() ? manager.get(entities[k]) : nullptr;
    if (prototype == nullptr) {
      LOG_WARN << "terraform.createEntitiesInCavern: pick " << k << " names no prototype entity; nothing placed for it";
      continue;
    }
    // After a success at index 3 the next pick starts at 4, and cells refused on the way are not
    // offered again. If no cell accepts, the cursor stays put and the next pick, perhaps of
    // another prototype, goes over the same cells.
    for (size_t i = cursor; i < cells.size(); ++i) {
      const TileVector& cell = cells[i];
      if (cell.x < 0 || cell.y < 0 || cell.x >= size.x || cell.y >= size.y || placing.isOccupied(cell)) continue;
      uint32_t id = 0;
      if (!placing.tryCell(cell, *prototype, id)) continue;
      placed.push_back(id);
      cursor = i + 1;
      break;
    }
  }
  return placed;
}

void spreadMonsterSpawner(const binding::Table& world, const binding::Table& data, uint32_t regionIndex, uint32_t prototypeId) {
  const Placing placing(world, data);
  Entity* prototype = EntityManager::instance().get(prototypeId);
  if (prototype == nullptr) throw std::invalid_argument("terraform.spreadMonsterSpawner: " + std::to_string(prototypeId) + " is no prototype entity");
  if (regionIndex >= placing.regions->size())
    throw std::out_of_range("terraform.spreadMonsterSpawner: region " + std::to_string(regionIndex) + " is not one of the " +
                            std::to_string(placing.regions->size()) + " regions");
  const WorldRegion& region = *(*placing.regions)[regionIndex];
  const auto listed = placing.caverns->byRegion.find(static_cast<uint32_t>(region.id));
  // A region without caverns gets no spawner, not even on its surface, and leaves the generator
  // untouched.
  if (listed == placing.caverns->byRegion.end() || listed->second.empty()) return;
  const std::vector<int32_t>& surface = *require<std::shared_ptr<std::vector<int32_t>>>(data, "surface");
  const int32_t start = readInt(data, "startRegionID");

  for (int tries = 0; tries < 5; ++tries) {
    // The start region skips the chance draw altogether. Other surface regions draw anew on each
    // try, so their five tries can mix surface and caverns.
    if (region.isSurface && (region.id == start || placing.rng.chance(30))) {
      const int32_t xmin = region.offset.x * RegionTiles + 16;
      const int32_t x = placing.rng.getInt(xmin, xmin + 160);
      // `surface` is indexed by world column and gives the tile row to place at; a column outside
      // it costs one try.
      if (x < 0 || static_cast<size_t>(x) >= surface.size()) continue;
      const binding::Object result = placing.architect.forcePlacement("Error creating spawner on surface", world, *prototype,
                                                                      {x, surface[static_cast<size_t>(x)]});
      if (placedId(result) != 0) return;
    } else {
      const std::vector<uint32_t>& ids = listed->second;
      const int32_t last = static_cast<int32_t>(ids.size()) - 1;
      // Caverns are drawn anew on each try, so the same one can come up again. The clamp keeps the
      // index inside the list.
      const uint32_t cavern = ids[static_cast<size_t>(std::clamp(placing.rng.getInt(0, last), 0, last))];
      if (placeIn(placing, cavern, placementArea(region), *prototype) != 0) return;
    }
  }
}

TerraformActions spreadAncientTech(const binding::Table& world, const binding::Table& data) {
  const Placing placing(world, data);
  const HashedString name = HashString("environment.ancient_tech_entangled");
  Entity* prototype = Prefab::exists(name) ? Prefab::get(name) : nullptr;
  // A prefab with id 0 counts as missing; generation goes on without ancient tech instead of
  // failing.
  if (prototype == nullptr || prototype->id == 0) {
    LOG_WARN << "terraform.spreadAncientTech: there is no prefab " << name.str() << "; no ancient tech is placed";
    return {};
  }
  for (const std::shared_ptr<WorldRegion>& region : *placing.regions) {
    const auto listed = placing.caverns->byRegion.find(static_cast<uint32_t>(region->id));
    if (listed == placing.caverns->byRegion.end()) continue;
    // The break leaves only the cavern loop, so the next region still gets its turn. The area
    // keeps the spot within this region even if the cavern reaches beyond it, and a region where
    // no cavern has a fitting cell goes without.
    for (uint32_t cavern : shuffled(listed->second, placing.rng))
      if (placeIn(placing, cavern, placementArea(*region), *prototype) != 0) break;
  }
  return {};
}

// Like createEntitiesInCavern, each pick scans from a cursor just past the last cell used.
void placeFoliageInCavern(const binding::Table& world, const binding::Table& data, uint32_t cavern,
                          const std::vector<int32_t>& foliage, const std::vector<int32_t>& weights, uint32_t amount) {
  const Placing placing(world, data);
  const std::shared_ptr<TileMap> ground = mapOf(world, "ground");
  const int32_t soil = readInt(data, "soilID");
  const std::vector<TileVector> cells = shuffled(placing.cavern(cavern, "placeFoliageInCavern").floorCells, placing.rng);
  const uint32_t count = picks(cells.size(), amount);
  size_t cursor = 0;
  for (uint32_t pick = 0; pick < count; ++pick) {
    const uint32_t k = placing.rng.getWeighted(weights);
    if (k >= foliage.size()) continue;
    // Narrowed to a byte, so values must fit 0 to 255; 256 would turn into 0.
    const auto value = static_cast<uint8_t>(foliage[k]);
    for (size_t i = cursor; i < cells.size(); ++i) {
      // The soil tile carries the foliage, not the floor cell above it: floor cell (10, 20) is
      // tested and written at (10, 21). Validity is checked before the tile is read, as a floor
      // cell on the map's last row has nothing below.
      const TileVector below(cells[i].x, cells[i].y + 1);
      if (!ground->isValid(below) || ground->get(below).id != soil) continue;
      ground->setFoliage(below, value);
      cursor = i + 1;
      break;
    }
  }
}

TerraformActions simulateFoliage(const binding::Table& world, const binding::Table&) {
  const binding::Object value = world.get("foliage");
  // Having no handler is a normal case that leaves the maps and the simulated clock alone; a value
  // of another type is an error.
  if (value.isNil() || value.empty()) return {};
  if (!value.is<FoliageHandler*>()) throw std::runtime_error("terraform: the key 'foliage' is not a FoliageHandler");
  FoliageHandler& handler = *value.as<FoliageHandler*>();
  const std::shared_ptr<TileMap> ground = mapOf(world, "ground"), backwall = mapOf(world, "backwall");
  ground->cleanup();
  backwall->cleanup();
  handler.simulate(FoliageSteps, FoliageStepMs);
  // Adds 200 × 120000 = 24,000,000 to the running total, so each further call adds as much again.
  simulatedTicks() += uint64_t{FoliageSteps} * FoliageStepMs;
  return {};
}

}  // namespace torvo::terraform
