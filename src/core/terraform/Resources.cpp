/*
 * Turns the regions' resource needs into veins, wellsprings and conduits. disallowResources only
 * extends the ban list of a region, while spreadRegionResources collects its settings in one
 * Spreading and then walks the regions and their required items. A prototype with a tile goes to
 * growVeins, one with a wellspring to placeWellsprings, and a conduit straight to the architect.
 * Everything draws from the one shared generator, so reordering draws changes the world made from
 * a seed. The data table must already hold `regions`, `surface` and `caverns`; `resources` and
 * `resourceNodes` are stored at the end.
 */
#include "core/terraform/Resources.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/render/TransformComponent.h"
#include "core/terraform/Architect.h"
#include "core/terraform/DataKeys.h"
#include "core/terraform/Placement.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/world/TileComponent.h"
#include "core/world/TileMap.h"

#include <absl/container/flat_hash_set.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace torvo::terraform {
namespace {

// Hashes both coordinates, so cells that compare equal land in the same slot.
struct CellHash {
  size_t operator()(const TileVector& v) const { return absl::HashOf(v.x, v.y); }
};
using CellSet = absl::flat_hash_set<TileVector, CellHash>;

// Throws when the prefab or its tile is absent. Spreading calls it while being built, so a bad
// name stops the rule before any region or tile is touched.
uint8_t tileOf(const char* prefab) {
  const Entity* prototype = Prefab::get(HashString(prefab));
  const TileComponent* tile = prototype != nullptr ? prototype->find<TileComponent>() : nullptr;
  if (tile == nullptr) throw std::runtime_error(std::string("terraform.spreadRegionResources: the prefab '") + prefab + "' has no tile");
  return tile->id;
}

// Lava gives a Fire cavern and Aether a Mana one. A fluid without a case gives None, the value
// assignCavernTypes treats as not typed yet.
CavernType cavernTypeOf(FluidType fluid) {
  switch (fluid) {
    case FluidType::Water: return CavernType::Water;
    case FluidType::Lava: return CavernType::Fire;
    case FluidType::Miasma: return CavernType::Miasma;
    case FluidType::Aether: return CavernType::Mana;
    default: return CavernType::None;
  }
}

// Clamped before narrowing: without it a draw of -5 would wrap to 65531 and 70000 to 4464.
uint16_t quantityOf(Generator& rng, const IntRange& quantities) {
  return static_cast<uint16_t>(std::clamp(rng.getRange(quantities), 0, static_cast<int32_t>(UINT16_MAX)));
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t truncated(float value) {
  // Casting a float outside the int32 range is undefined, so such values answer 0. The test is
  // written as a negation so that NaN, which fails every comparison, ends up here too.
  if (!(value > static_cast<float>(std::numeric_limits<int32_t>::min()) && value < static_cast<float>(std::numeric_limits<int32_t>::max()))) return 0;
  return static_cast<int32_t>(value);
}

// The keys and values of the region's requiredResources.items, in traversal order; empty when the
// region requires nothing. Read before any script runs, so no call can change the table under us.
std::vector<std::pair<int64_t, int64_t>> requiredItems(const WorldRegion& region) {
  std::vector<std::pair<int64_t, int64_t>> items;
  if (!region.requiredResources.valid()) return items;
  const binding::Object table = binding::Table(region.requiredResources).get("items");
  if (table.type() != LUA_TTABLE) return items;
  lua_State* L = table.lua();
  // The pushed table sits at top + 1 for the whole traversal, and resetting to `top` afterwards
  // leaves the Lua stack as it was found.
  const int top = lua_gettop(L);
  table.push(L);
  lua_pushnil(L);
  while (lua_next(L, top + 1)) {
    // The strict type test skips numeric strings such as "5". Numbers are rounded, so an amount of
    // 2.5 counts as 3.
    if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER)
      items.emplace_back(std::llround(lua_tonumber(L, -2)), std::llround(lua_tonumber(L, -1)));
    // Pops the value only; lua_next needs the key left on the stack to find the following pair.
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return items;
}

// What spreadRegionResources reads once for every region.
struct Spreading {
  // The shared pointers keep the map, surface and caverns alive even if a script replaces the
  // table entries during a placement. The generator is held by plain reference and must outlive
  // this object.
  Spreading(const binding::Table& world, const binding::Table& data)
      : rng(*require<Generator*>(data, "rng")),
        backwall(require<std::shared_ptr<TileMap>>(require<binding::Table>(world, "map"), "backwall")),
        surface(require<std::shared_ptr<std::vector<int32_t>>>(data, "surface")),
        caverns(require<std::shared_ptr<WorldCaverns>>(data, "caverns")),
        startRegion(readInt(data, "startRegionID")),
        soil(static_cast<uint8_t>(std::clamp(readInt(data, "soilID"), 0, 254))),
        densityMultiplier(readInt(data, "densityMultiplier")),
        densityVariance(readNumber(data, "densityVariance")),
        nodeAmount(require<IntRange>(data, "nodeAmount")),
        quantityBase(readInt(data, "quantityBase")),
        quantityScale(readInt(data, "quantityScale")),
        quantityVariance(readNumber(data, "quantityVariance")),
        generationBase(readInt(data, "generationBase")),
        generationScale(readInt(data, "generationScale")),
        generationVariance(readNumber(data, "generationVariance")),
        stone(tileOf("material.stone")),
        sand(tileOf("material.sand")),
        sandstone(tileOf("tile.sandstone")),
        silverOre(Prefab::getID(HashString("material.silver_ore"))),
        architect(world) {}

  // A column outside the list answers row 0 instead of reading past its end.
  int32_t surfaceAt(int32_t x) const {
    return x >= 0 && static_cast<size_t>(x) < surface->size() ? (*surface)[static_cast<size_t>(x)] : 0;
  }

  Generator& rng;
  std::shared_ptr<TileMap> backwall;
  std::shared_ptr<std::vector<int32_t>> surface;
  std::shared_ptr<WorldCaverns> caverns;
  int32_t startRegion;
  uint8_t soil;
  int32_t densityMultiplier;
  float densityVariance;
  IntRange nodeAmount;
  int32_t quantityBase, quantityScale;
  float quantityVariance;
  int32_t generationBase, generationScale;
  float generationVariance;
  uint8_t stone, sand, sandstone;
  uint32_t silverOre;
  Architect architect;
};

// A random soil cell of the area. The draws follow each other until one lands on soil; an area
// without soil would draw for ever, so the search gives up after as many draws as the area has
// cells (four times over), which a soil cell in any real area never comes near.
std::optional<TileVector> findSeed(Spreading& s, const TileRect& area) {
  // An empty area returns before any draw, so it leaves the generator's sequence untouched.
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  // Computed in 64 bits. A 192 × 192 area allows 147456 draws, and a tiny one still gets 64.
  const int64_t bound = std::max<int64_t>(int64_t{area.width} * area.height * 4, 64);
  for (int64_t tries = 0; tries < bound; ++tries) {
    // The row is drawn before the column; swapping the two would move every seed.
    const int32_t dy = s.rng.getInt(area.height);
    const int32_t dx = s.rng.getInt(area.width);
    const TileVector cell(area.x + dx, area.y + dy);
    if (s.backwall->isValid(cell) && s.backwall->get(cell).id == s.soil) return cell;
  }
  return std::nullopt;
}

// The first node of a tile resource in the start region lies in a 32 × 8 strip 25 rows below the
// higher end of the surface over it; sandstone and silver ore take the two ends, by `flag`.
TileRect startStrip(const Spreading& s, const WorldRegion& region, uint32_t resource, uint8_t tile, bool flag) {
  // The three slots start at 16, 80 and 144 and are 32 wide, so they never overlap and end at
  // column 176 at the latest. Tiles other than sandstone and silver ore share the middle one.
  int32_t o = 80;
  if (tile == s.sandstone) o = flag ? 16 : 144;
  else if (resource == s.silverOre) o = flag ? 144 : 16;
  const int32_t x = region.offset.x * RegionTiles + o;
  // Rows grow downward, so the smaller value is the higher ground: surfaces at 40 and 50 put the
  // strip on rows 65 to 72.
  return {x, std::min(s.surfaceAt(x), s.surfaceAt(x + 32)) + 25, 32, 8};
}

void growVeins(Spreading& s, WorldRegion& region, const TileRect& area, uint32_t resource, int64_t amount, uint8_t tile,
               const IntRange& quantities, std::vector<std::vector<TileVector>>& entries, std::vector<ResourceNode>& nodes) {
  // The fringe around a sandstone vein is sand; every other vein gets stone.
  const uint8_t host = tile == s.sandstone ? s.sand : s.stone;
  // One vein for every three units required plus a small draw, and at least one: an amount of 7
  // gives 2 plus the draw.
  const int64_t count = std::max<int64_t>(1, s.rng.getInt(1) + amount / 3);
  // The budget in cells for all veins of this resource together. Amount 3 with multiplier 400
  // gives 1200, and a variance of 0.25 moves that by up to 300 either way.
  int64_t total = amount * s.densityMultiplier;
  total += truncated(s.rng.get(-s.densityVariance, s.densityVariance) * static_cast<float>(total));
  const VeinGrowth growth{s.rng, *s.backwall, s.soil, s.stone};
  for (int64_t j = 0; j < count && total > 0; ++j) {
    int64_t n = s.rng.getRange(s.nodeAmount);
    // The last vein takes what is left, and so does one that would leave fewer than 100 cells:
    // with 450 left and a draw of 380, the vein takes all 450. A draw above the remainder also
    // ends here, so the total never drops below zero.
    if (total - n < 100 || j == count - 1) n = total;
    total -= n;
    const std::optional<TileVector> seed = findSeed(s, area);
    if (!seed) {
      LOG_WARN << "terraform.spreadRegionResources: the area (" << area.x << ", " << area.y << ", " << area.width << ", "
               << area.height << ") of region " << region.id << " has no soil to seed resource " << resource
               << " in; its veins there are skipped";
      // Gives up on the resource rather than on one vein, since growth never creates soil and each
      // further search would use up its full bound of draws.
      return;
    }
    std::vector<TileVector> cells = growResourceNode(growth, tile, host, quantities,
                                                     static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX / 4)), *seed);
    // The cells include the host fringe, so the occupied area covers it too.
    region.occupiedAreas.push_back(boundingRect(cells));
    // Copies the cells and therefore has to come before the move below, which empties them.
    nodes.push_back(ResourceNode{resource, *seed, cells});
    entries.push_back(std::move(cells));
  }
}

void placeWellsprings(const binding::Table& world, const binding::Table& data, Spreading& s, WorldRegion& region,
                      const std::vector<uint32_t>& regionCaverns, const TileRect& area, Entity& prototype, int64_t amount) {
  // A shuffled copy, consumed from the back; the cavern list of the region keeps its order.
  std::vector<uint32_t> left = shuffled(regionCaverns, s.rng);
  // Amount 3 gives 2 plus the draw, rounded to the nearest whole number.
  const float wanted = std::round(s.rng.get(1.5f) + static_cast<float>(amount) / 1.5f);
  int64_t count = std::max<int64_t>(1, truncated(wanted));
  const int32_t distance = region.distance.x + region.distance.y;
  // The generation grows with distance and varies in steps of ten. With distance 4, scale 10, base
  // 20 and variance 0.5, g is 60 and w is 3, so the result lies between 30 and 90.
  const int32_t g = distance * s.generationScale + s.generationBase;
  const int32_t w = std::max(1, truncated(static_cast<float>(g) * s.generationVariance) / 10);
  std::vector<TileVector> positions;
  EntityManager& manager = EntityManager::instance();
  // A cavern that accepts stays at the back and is asked again until it refuses with id 0. Each
  // pass either drops a cavern or lowers the count, so the loop ends.
  while (!left.empty() && count > 0) {
    const uint32_t cavern = left.back();
    const uint32_t id = placeEntityInCavern(world, data, cavern, area, prototype);
    if (id == 0) {
      left.pop_back();
      continue;
    }
    // Lowered before the components are checked: an entity that lacks them still counts as placed,
    // or the scripts could keep making them for ever.
    --count;
    Entity* placed = manager.get(id);
    const TransformComponent* transform = placed != nullptr ? placed->find<TransformComponent>() : nullptr;
    WellspringComponent* wellspring = placed != nullptr ? placed->find<WellspringComponent>() : nullptr;
    if (transform == nullptr || wellspring == nullptr) {
      LOG_WARN << "terraform.spreadRegionResources: the scripts placed entity " << id << " for the wellspring "
               << prototypeName(prototype) << ", but it has no transform or no wellspring";
      continue;
    }
    positions.push_back(transform->position.asTileVector());
    wellspring->generation = static_cast<uint16_t>(g + 10 * s.rng.getRange(IntRange(-w, w)));
    // Replaces any earlier type. Cavern ids are indexes into this list.
    s.caverns->caverns[cavern].type = cavernTypeOf(wellspring->type);
  }
  // One rectangle spans all the wellsprings, including the ground between them; with none placed
  // it is the empty rectangle.
  region.occupiedAreas.push_back(boundingRect(positions));
  if (count > 0) {
    LOG_WARN << "terraform.spreadRegionResources: no cavern of region " << region.id << " took " << count
             << " more of the wellspring " << prototypeName(prototype);
  }
}

}  // namespace

TileRect boundingRect(const std::vector<TileVector>& cells) {
  if (cells.empty()) return {0, 0, 0, 0};
  int32_t minX = cells[0].x, minY = cells[0].y, maxX = cells[0].x, maxY = cells[0].y;
  for (const TileVector& c : cells) {
    minX = std::min(minX, c.x);
    minY = std::min(minY, c.y);
    maxX = std::max(maxX, c.x);
    maxY = std::max(maxY, c.y);
  }
  // Both ends are inclusive cells, hence the + 1: columns 3 to 5 are 3 wide.
  return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Random growth: each step takes one frontier cell, writes it and queues its free neighbours. The
// seed is written without a tile check, so the caller must pass a valid cell.
std::vector<TileVector> growResourceNode(const VeinGrowth& growth, uint8_t resource, uint8_t host,
                                         const IntRange& quantities, int32_t size, const TileVector& seed) {
  // The frontier keeps the order cells joined it, so the same draws pick the same cells every run.
  std::vector<TileVector> frontier{seed};
  // `waiting` mirrors the frontier and `taken` the result, so no cell is queued or written twice.
  CellSet waiting{seed}, taken;
  std::vector<TileVector> result;
  // A size of 100 allows 250 cells; a size of 0 writes nothing.
  const int64_t steps = static_cast<int64_t>(static_cast<float>(size) * 2.5f);
  uint8_t written = resource;
  for (int64_t h = 0; h < steps && !frontier.empty(); ++h) {
    const int32_t last = static_cast<int32_t>(frontier.size()) - 1;
    const auto pick = static_cast<size_t>(std::clamp(growth.rng.getInt(static_cast<int32_t>(frontier.size())), 0, last));
    const TileVector cell = frontier[pick];
    frontier.erase(frontier.begin() + static_cast<std::ptrdiff_t>(pick));
    waiting.erase(cell);
    growth.map.set(cell, written, quantityOf(growth.rng, quantities));
    taken.insert(cell);
    result.push_back(cell);
    // Switches after cell number `size` has been written, so every later cell becomes host.
    if (h + 1 == size) written = host;
    for (const TileVector& next : {TileVector(cell.x, cell.y - 1), TileVector(cell.x, cell.y + 1),
                                   TileVector(cell.x - 1, cell.y), TileVector(cell.x + 1, cell.y)}) {
      if (waiting.contains(next) || taken.contains(next) || !growth.map.isValid(next)) continue;
      const uint8_t id = growth.map.get(next).id;
      // Other tiles block growth: a vein goes around metal ore laid earlier but may overwrite the
      // stone fringe of an older vein.
      if (id != growth.soil && id != growth.stone) continue;
      frontier.push_back(next);
      waiting.insert(next);
    }
  }
  return result;
}

TerraformActions disallowResources(const binding::Table&, const binding::Table& data) {
  const std::shared_ptr<WorldRegionList> regions = require<std::shared_ptr<WorldRegionList>>(data, "regions");
  const std::shared_ptr<std::vector<ResourceDistance>> distances = require<std::shared_ptr<std::vector<ResourceDistance>>>(data, "resourceDistances");
  for (const std::shared_ptr<WorldRegion>& region : *regions) {
    const int32_t d = region->distance.x + region->distance.y;
    for (const ResourceDistance& e : *distances) {
      const auto biome = static_cast<uint32_t>(region->biome);
      // Every biome bit of the region must be in the mask: a mask of Fire and Earth admits a Fire
      // region. Distance counts from equality, so a region at 2 + 3 passes a limit of 5.
      const bool allowed = d >= e.distance && (static_cast<uint32_t>(e.biomeType) & biome) == biome;
      // Appends without clearing, so running the rule twice lists an id twice.
      if (!allowed) region->disallowedResources.push_back(e.id);
    }
  }
  return {};
}

TerraformActions spreadRegionResources(const binding::Table& world, const binding::Table& data) {
  Spreading s(world, data);
  const std::shared_ptr<WorldRegionList> regions = require<std::shared_ptr<WorldRegionList>>(data, "regions");
  auto resources = std::make_shared<ResourceMap>();
  auto nodes = std::make_shared<std::vector<ResourceNode>>();
  EntityManager& manager = EntityManager::instance();

  for (const std::shared_ptr<WorldRegion>& held : *regions) {
    WorldRegion& region = *held;
    const std::vector<std::pair<int64_t, int64_t>> items = requiredItems(region);
    // Leaves before the cavern lookup and the draws, so a region that requires nothing may lack
    // caverns and does not shift the random sequence.
    if (items.empty()) continue;
    const auto listed = s.caverns->byRegion.find(static_cast<uint32_t>(region.id));
    if (listed == s.caverns->byRegion.end())
      throw std::runtime_error("terraform.spreadRegionResources: region " + std::to_string(region.id) +
                               " requires resources but has no cavern");
    TileRect area = placementArea(region);
    // One draw per region, shared by its items, so sandstone and silver ore get opposite ends
    // whichever comes first.
    const bool flag = s.rng.getBool();
    const int32_t distance = region.distance.x + region.distance.y;

    for (const auto& [key, amount] : items) {
      const auto id = static_cast<uint32_t>(key);
      // Creates the entry even if nothing is grown, so a wellspring or an unknown id shows up with
      // an empty list.
      std::vector<std::vector<TileVector>>& entries = (*resources)[id][static_cast<uint32_t>(region.id)];
      // Distance 3, scale 20 and base 100 give 160; a variance of 0.25 makes the range 120 to 200.
      const int32_t q = distance * s.quantityScale + s.quantityBase;
      const int32_t v = truncated(static_cast<float>(q) * s.quantityVariance);
      const IntRange quantities(q - v, q + v);
      Entity* prototype = manager.get(id);
      if (prototype == nullptr) {
        LOG_WARN << "terraform.spreadRegionResources: region " << region.id << " requires resource " << key
                 << ", which is no prototype entity; it is skipped";
        continue;
      }
      // A tile takes precedence: such a prototype is grown as veins and its other components are
      // ignored.
      if (const TileComponent* tile = prototype->find<TileComponent>()) {
        if (region.id == s.startRegion) area = startStrip(s, region, id, tile->id, flag);
        growVeins(s, region, area, id, amount, tile->id, quantities, entries, *nodes);
        continue;
      }
      if (prototype->has<WellspringComponent>()) placeWellsprings(world, data, s, region, listed->second, area, *prototype, amount);
      // Not an alternative to the wellspring: a prototype with both gets both.
      if (prototype->has<ConduitComponent>()) {
        const int32_t x = s.rng.getInt(area.x, area.x + area.width);
        s.architect.forcePlacement("Error creating conduit on surface", world, *prototype, {x, s.surfaceAt(x)});
      }
    }
  }

  // Once for the whole map, after the last vein has been written.
  s.backwall->clearSegments();
  binding::Table(data).set("resources", resources);
  binding::Table(data).set("resourceNodes", nodes);
  return {};
}

}  // namespace torvo::terraform
