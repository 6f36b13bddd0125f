/*
 * Copies a hand-made level into the world and brings its entities to life. A `Stamp` resolves its
 * inputs on construction, then books the area, empties it, writes the tiles and places the
 * entities. Booking comes first because it throws when the level does not fit, before a tile has
 * changed; entities come last, once the tiles around them are written. A field of the wrong type
 * throws and ends the stamp, whereas an entity value out of range is logged and costs only that
 * entity. The flood fill at the end serves indicators, which record the vein near them.
 */
#include "core/terraform/LevelStamp.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/animation/Animator.h"
#include "core/item/ItemComponents.h"
#include "core/item/LootType.h"
#include "core/level/Pois.h"
#include "core/overlay/OverlayComponents.h"
#include "core/plant/PlantComponent.h"
#include "core/plant/PlantStage.h"
#include "core/render/TransformComponent.h"
#include "core/terraform/Architect.h"
#include "core/terraform/DataKeys.h"
#include "core/terraform/WorldModel.h"
#include "core/world/PlacementComponent.h"
#include "core/world/Tile.h"
#include "core/world/TileMap.h"
#include "scripting/Sol.h"
#include "system/transport/TransportSystem.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace torvo::terraform {
namespace {

const HashedString OccupiesX = HashString("OccupiesX");
const HashedString OccupiesY = HashString("OccupiesY");
const HashedString State = HashString("State");
const HashedString ForcedPlacement = HashString("Forced_Placement");
const HashedString Direction = HashString("Direction");
const HashedString Items = HashString("Items");
const HashedString Quantities = HashString("Quantities");
const HashedString Loot = HashString("Loot");
const HashedString Atlas = HashString("Atlas");
const HashedString Recipe = HashString("Recipe");
// The id of a script component on the placed entity, not a field of the level like `Loot` above.
constexpr uint32_t LootCid = hash_str32("loot");

struct CellHash {
  size_t operator()(const TileVector& v) const { return absl::HashOf(v.x, v.y); }
};

// instance.key = text, without metamethods: nothing a script defines runs here.
void setKey(const binding::Object& instance, const std::string& text) {
  if (instance.type() != LUA_TTABLE) return;
  lua_State* L = instance.lua();
  instance.push(L);
  lua_pushliteral(L, "key");
  lua_pushlstring(L, text.data(), text.size());
  // The table lies at -3 under key and value; rawset pops those two and the pop below removes the
  // table.
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// A list field can be none as a single value and still have entries, so both are asked.
bool holdsValue(const LdtkField* field) { return field != nullptr && (!field->isNone() || !field->values.empty()); }

// The integers of a list field; none for a field that is missing or empty.
std::optional<std::vector<int32_t>> integersOf(const LdtkField* field) {
  std::vector<int32_t> values;
  // A field that holds a single value instead of a list gives nullopt, which the caller reports as
  // a wrong type.
  if (field == nullptr || field->values.empty()) return field == nullptr || field->isNone() ? std::optional(values) : std::nullopt;
  for (const LdtkValue& value : field->values) {
    if (!std::holds_alternative<int32_t>(value)) return std::nullopt;
    values.push_back(std::get<int32_t>(value));
  }
  return values;
}

// Good for one run of one level. It holds references to the world table and to the generator, so
// it must not outlive the call that supplied them.
class Stamp {
public:
  Stamp(const binding::Table& world, const binding::Table& data)
      : world_(world),
        ground_(require<std::shared_ptr<TileMap>>(require<binding::Table>(world, "map"), "ground")),
        backwall_(require<std::shared_ptr<TileMap>>(require<binding::Table>(world, "map"), "backwall")),
        worldId_(readInt(world, "id")),
        rng_(*require<Generator*>(data, "rng")),
        uid_(readInt(data, "poi")),
        offset_(require<TileVector>(data, "poiOffset")),
        regions_(require<std::shared_ptr<WorldRegionList>>(data, "regions")),
        grid_(require<PixelVector>(data, "regionSize")),
        architect_(world) {
    // `level_` is null until this line and `fail` reads it, so the error below is put together by
    // hand.
    level_ = pois::getPOI(uid_);
    if (!level_) throw std::runtime_error(fmt::format("terraform.applyLdtkLevel: there is no point-of-interest level with uid {}", uid_));
    // Transport is optional: without it the pointer stays null, which matters only to a level with
    // transport tiles.
    const binding::Object transport = world.get("transport");
    if (transport.type() == LUA_TUSERDATA && transport.is<TransportSystem*>()) transport_ = transport.as<TransportSystem*>();
  }

  void run() {
    book();
    clear();
    writeTiles();
    // The order of the list counts, since entities share one generator and the first of a group
    // chooses for the rest.
    for (const LdtkEntity& entity : level_->entities.entities) place(entity);
  }

private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(fmt::format("terraform.applyLdtkLevel: level \"{}\": {}", level_->identifier, what));
  }
  [[noreturn]] void fail(const LdtkEntity& entity, const std::string& what) const {
    fail(fmt::format("entity \"{}\" at ({}, {}): {}", entity.identifier, entity.position.x, entity.position.y, what));
  }
  // The counterpart of `fail` for trouble that concerns one entity: it returns, and the run goes
  // on with the next.
  void skip(const LdtkEntity& entity, const std::string& what) const {
    LOG_WARN << "terraform.applyLdtkLevel: level \"" << level_->identifier << "\", entity \"" << entity.identifier
             << "\" at (" << entity.position.x << ", " << entity.position.y << "): " << what << "; the entity is left out";
  }

  int32_t levelInt(HashedString name) const {
    const LdtkField* field = level_->fields.find(name);
    if (field == nullptr || !std::holds_alternative<int32_t>(field->value)) fail(fmt::format("field \"{}\" must hold an integer", name.str()));
    return std::get<int32_t>(field->value);
  }
  template <class T>
  const T& entityValue(const LdtkEntity& entity, HashedString name, const char* kind) const {
    const LdtkField* field = entity.fields.find(name);
    if (field == nullptr || !std::holds_alternative<T>(field->value)) fail(entity, fmt::format("field \"{}\" must hold {}", name.str(), kind));
    return std::get<T>(field->value);
  }

  WorldRegion* regionAt(int32_t column, int32_t row) const {
    // The column needs its own check: in a grid 10 wide, column 10 of row 2 would give index 30,
    // which is column 0 of row 3.
    if (column < 0 || row < 0 || column >= grid_.x || row >= grid_.y) return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(grid_.x) + static_cast<size_t>(column);
    return index < regions_->size() ? (*regions_)[index].get() : nullptr;
  }

  // Books the level's rectangle with its margins in the region of its top-left cell and of the
  // corners, each corner's column and row taken inside the grid (never wrapping into the next row).
  void book() {
    const int32_t mx = levelInt(OccupiesX), my = levelInt(OccupiesY);
    const TileVector size = level_->size;
    const TileVector o = offset_;
    for (const TileMap* map : {ground_.get(), backwall_.get()}) {
      // The sums are taken in 64 bits so that a large offset cannot overflow past the test. An
      // exact fit passes: offset 90 plus 10 tiles in a width of 100. With negative offsets
      // refused, the divisions by RegionTiles below round down as needed.
      if (size.x < 0 || size.y < 0 || o.x < 0 || o.y < 0 || int64_t{o.x} + size.x > map->width || int64_t{o.y} + size.y > map->height)
        fail(fmt::format("its {} x {} tiles at ({}, {}) do not fit the world of {} x {} tiles", size.x, size.y, o.x, o.y, map->width, map->height));
    }
    WorldRegion* topLeft = regionAt(o.x / RegionTiles, o.y / RegionTiles);
    if (topLeft == nullptr) fail(fmt::format("its top-left cell ({}, {}) lies outside the region grid", o.x, o.y));

    topLeft->pois.push_back(uid_);
    // Ten tiles at 50 with a margin of 2 book 48 up to 62, a width of 14. A margin of -5 leaves a
    // width of 0: no area is booked, though the region still lists the level.
    const TileRect booked(o.x - mx, o.y - my, std::max(0, size.x + 2 * mx), std::max(0, size.y + 2 * my));
    if (booked.width > 0 && booked.height > 0) {
      // `right` and `bottom` are taken one past the last tile, so a level that ends exactly on a
      // region border also books the region beyond it. At the edge of the grid that region is null
      // and `add` passes over it.
      const int32_t left = o.x / RegionTiles, right = (o.x + size.x) / RegionTiles;
      const int32_t top = o.y / RegionTiles, bottom = (o.y + size.y) / RegionTiles;
      topLeft->occupiedAreas.push_back(booked);
      const auto add = [&](WorldRegion* region) {
        if (region != nullptr) region->occupiedAreas.push_back(booked);
      };
      // The comparisons keep a level that stays within one column or row from booking the same
      // region twice.
      if (right != left) add(regionAt(right, top));
      if (bottom != top) add(regionAt(left, bottom));
      if (bottom != top && right != left) add(regionAt(right, bottom));
    }
    LOG_INFO << "Placing POI " << level_->identifier << " at (" << o.x << ", " << o.y << ", " << size.x << ", " << size.y << ")";
  }

  void clear() {
    for (int32_t y = 0; y < level_->size.y; ++y) {
      for (int32_t x = 0; x < level_->size.x; ++x) {
        const TileVector cell(offset_.x + x, offset_.y + y);
        // `preserved` holds positions relative to the level, not world cells. Such a cell keeps
        // what the world already had, in each map separately.
        if (!level_->ground.preserved.contains(TileVector(x, y))) ground_->set(cell, 0, 0);
        if (!level_->backwall.preserved.contains(TileVector(x, y))) backwall_->set(cell, 0, 0);
      }
    }
  }

  // The world cell of a level tile; none (logged) for one outside the level.
  std::optional<TileVector> cellOf(const LdtkTile& tile, const char* layer) const {
    const TileVector at = tile.position;
    if (at.x < 0 || at.y < 0 || at.x >= level_->size.x || at.y >= level_->size.y) {
      LOG_WARN << "terraform.applyLdtkLevel: level \"" << level_->identifier << "\", layer " << layer << ": the tile at ("
               << at.x << ", " << at.y << ") lies outside the level; it is left out";
      return std::nullopt;
    }
    // `book` has shown that the level's rectangle fits the ground and backwall maps, so a tile
    // inside the level needs no further check against them.
    return TileVector(offset_.x + at.x, offset_.y + at.y);
  }

  // Clamping comes before the narrowing: 70000 becomes 65535 rather than wrapping to 4464, and a
  // negative draw becomes 0. Each call takes a draw from the generator.
  uint16_t quantity(const IntRange& range) { return static_cast<uint16_t>(std::clamp(rng_.getRange(range), 0, 0xFFFF)); }

  void writeTiles() {
    for (const LdtkTile& tile : level_->ground.tiles) {
      const std::optional<TileVector> cell = cellOf(tile, "Ground");
      if (!cell) continue;
      ground_->set(*cell, tile.id, quantity(tile.quantity));
      if (tile.isFoliage) ground_->setFoliage(*cell, tile.id);
    }
    // Runs after the ground layer, so where both name foliage for a cell this layer has the last
    // word.
    for (const LdtkTile& tile : level_->foliage.tiles)
      if (const std::optional<TileVector> cell = cellOf(tile, "Foliage")) ground_->setFoliage(*cell, tile.id);
    for (const LdtkTile& tile : level_->backwall.tiles) {
      const std::optional<TileVector> cell = cellOf(tile, "Backwall");
      if (cell) backwall_->set(*cell, tile.id, quantity(tile.quantity));
    }
    // Transport is the last layer, so returning here drops nothing else.
    if (!level_->transport.tiles.empty() && transport_ == nullptr) {
      LOG_WARN << "terraform.applyLdtkLevel: level \"" << level_->identifier
               << "\" has transport tiles, but the world has no transport; they are left out";
      return;
    }
    for (const LdtkTile& tile : level_->transport.tiles) {
      const std::optional<TileVector> cell = cellOf(tile, "Transport");
      // Checked against the transport itself, because `book` compared the level only with the two
      // tile maps.
      if (cell && transport_->isValid(*cell)) transport_->set(*cell, tile.id, tile.direction);
    }
  }

  // What the level gives an entity that indexes the engine's tables; checked before anything is
  // drawn or placed for it, so a bad value leaves the entity out whole.
  struct Contents {
    std::vector<int32_t> items, quantities;
    std::optional<int32_t> loot;
  };
  // Tells the two kinds of trouble apart: a wrong type throws through `fail`, while a value out of
  // range is logged and returns nullopt, upon which `place` drops the entity.
  std::optional<Contents> contentsOf(const LdtkEntity& entity) const {
    Contents contents;
    const std::optional<std::vector<int32_t>> items = integersOf(entity.fields.find(Items));
    const std::optional<std::vector<int32_t>> quantities = integersOf(entity.fields.find(Quantities));
    if (!items) fail(entity, "field \"Items\" must hold a list of integers");
    if (!quantities) fail(entity, "field \"Quantities\" must hold a list of integers");
    // Without quantities the items are ignored altogether. With them, each item needs a partner: 3
    // items and 2 quantities skip the entity, while 2 items and 3 quantities leave the third
    // unused.
    if (!quantities->empty()) {
      if (items->size() > quantities->size()) {
        skip(entity, fmt::format("it lists {} items but only {} quantities", items->size(), quantities->size()));
        return std::nullopt;
      }
      for (size_t i = 0; i < items->size(); ++i) {
        const int32_t item = (*items)[i], count = (*quantities)[i];
        // `place` later indexes the prefab names with this number and does not check it again.
        if (item < 0 || static_cast<size_t>(item) >= ItemTypeCount) {
          skip(entity, fmt::format("item {} is not an item kind (0 to {})", item, ItemTypeCount - 1));
          return std::nullopt;
        }
        // A negative count would turn into a huge one when `place` casts it to unsigned.
        if (count < 0) {
          skip(entity, fmt::format("quantity {} of item {} is below 0", count, item));
          return std::nullopt;
        }
      }
      contents.items = *items;
      contents.quantities = *quantities;
    }
    if (const LdtkField* loot = entity.fields.find(Loot); holdsValue(loot)) {
      if (!std::holds_alternative<int32_t>(loot->value)) fail(entity, "field \"Loot\" must hold an integer");
      const int32_t index = std::get<int32_t>(loot->value);
      if (index < 0 || static_cast<size_t>(index) >= LootTypeCount) {
        skip(entity, fmt::format("loot {} is not a loot table (0 to {})", index, LootTypeCount - 1));
        return std::nullopt;
      }
      contents.loot = index;
    }
    return contents;
  }

  std::optional<std::string> textOf(const LdtkEntity& entity, HashedString name) const {
    const LdtkField* field = entity.fields.find(name);
    // An unfilled field is no error; the caller just leaves that step out.
    if (!holdsValue(field)) return std::nullopt;
    if (!std::holds_alternative<std::string>(field->value)) fail(entity, fmt::format("field \"{}\" must hold a text", name.str()));
    return std::get<std::string>(field->value);
  }

  // Entities that share a group id get the same prefab: the first one draws and the others reuse
  // its choice without a draw, even if their own lists differ. The list must not be empty, which
  // `place` checks beforehand.
  uint32_t prototypeOf(const LdtkEntity& entity) {
    if (!entity.groupID.isEmpty()) {
      if (const auto chosen = groups_.find(entity.groupID); chosen != groups_.end()) return chosen->second;
    }
    const int32_t last = static_cast<int32_t>(entity.prefabIDs.size()) - 1;
    const uint32_t id = entity.prefabIDs[static_cast<size_t>(std::clamp(rng_.getInt(0, last), 0, last))];
    if (!entity.groupID.isEmpty()) groups_.emplace(entity.groupID, id);
    return id;
  }

  // Creates one entity and then fits it out step by step. Scripts run in between, so the pointer
  // is looked up again by id after some of those calls, and the work ends when the entity is gone.
  void place(const LdtkEntity& entity) {
    if (entity.prefabIDs.empty()) return skip(entity, "it names no prefab");
    const std::optional<Contents> contents = contentsOf(entity);
    if (!contents) return;
    const uint32_t prototypeId = prototypeOf(entity);
    EntityManager& manager = EntityManager::instance();
    Entity* prototype = manager.get(prototypeId);
    if (prototype == nullptr) return skip(entity, fmt::format("its prefab {} has no prototype", prototypeId));

    const int32_t state = entityValue<int32_t>(entity, State, "an integer");
    const TileVector cell(offset_.x + entity.position.x, offset_.y + entity.position.y);
    Entity* placed = nullptr;
    // Prototypes with a placement component go through the scripts' placement rules. The others
    // are created directly at 16 pixels to a tile, so cell (3, 5) becomes (48, 80), and a script
    // then moves them into this world.
    if (prototype->has<PlacementComponent>()) {
      const bool forced = entityValue<bool>(entity, ForcedPlacement, "a boolean");
      const binding::Object result = forced ? architect_.forcePlacement("Error placing entity for POI", world_, *prototype, cell)
                                            : architect_.calculateCreatePlacement("Error placing entity for POI", worldId_, *prototype, cell);
      placed = placedEntity(result);
      if (placed != nullptr && state == 1) callLua("Failed to destroy item", global("breakItem"), placed);
    } else {
      placed = manager.create(*prototype, 0, Vector(static_cast<float>(cell.x * 16), static_cast<float>(cell.y * 16)), true);
      if (placed != nullptr) callLuaMethod<binding::Object>(globals().get("World"), "move", placed, worldId_);
    }
    // A refused placement ends here without throwing, and the remaining entities still get their
    // turn.
    if (placed == nullptr) return;
    // From here on this local hides the function `placedId` from Architect.h.
    const uint32_t placedId = placed->id;

    // Comes before the pivot, so the stage is chosen for the axis that the placement itself gave.
    if (PlantComponent* plant = placed->find<PlantComponent>()) chooseStage(entity, *placed, *plant);
    const int32_t direction = entityValue<int32_t>(entity, Direction, "an integer");
    // Direction 1 leaves the entity as it was placed; other values need the placement component
    // that the script turns.
    if (direction != 1) {
      PlacementComponent* placement = placed->find<PlacementComponent>();
      if (placement == nullptr) fail(entity, fmt::format("direction {} needs a placement component, and its entity has none", direction));
      callLua("Failed to pivot item", global("placementPivot"), placement, direction, placed, world_);
    }
    // Script calls may have destroyed or replaced it: go on only with the live entity.
    if ((placed = manager.get(placedId)) == nullptr) return;
    if (IndicatorComponent* indicator = placed->find<IndicatorComponent>()) markIndicator(*placed, *indicator);

    if (!contents->items.empty()) {
      // An entity without an inventory drops its items without a log line.
      if (InventoryComponent* inventory = placed->find<InventoryComponent>()) {
        for (size_t i = 0; i < contents->items.size(); ++i) {
          const Item item = Item::create(itemPrefabNames[static_cast<size_t>(contents->items[i])], static_cast<uint32_t>(contents->quantities[i]));
          inventory->add(item, InventoryFeatures::None, false);
        }
      }
    }
    // The loot field likewise has an effect only on an entity that carries the loot component.
    if (contents->loot && placed->contains(LootCid)) {
      setKey(placed->getScript(LootCid), lootKeys[static_cast<size_t>(*contents->loot)]);
    }
    if (const std::optional<std::string> atlas = textOf(entity, Atlas)) animator::tryPlay(*placed, HashString(*atlas), true);
    if (const std::optional<std::string> recipe = textOf(entity, Recipe)) {
      const binding::Object recipes = detail::fieldOf(globals().get("CraftManager"), "recipes");
      // A failed lookup becomes an empty object, which is still handed to `setRecipe`.
      const binding::Object found = callLuaMethod<binding::Object>(recipes, "get", *recipe).value_or(binding::Object());
      // The recipe lookup ran script code, so the entity has to be found again before it is passed
      // on.
      if ((placed = manager.get(placedId)) == nullptr) return;
      callLuaMethod<binding::Object>(globals().get("FabricatorSystem"), "setRecipe", placed, found);
    }
  }

  // A plant starts in a stage that fits the axis it was placed on, picked at random among them.
  void chooseStage(const LdtkEntity& entity, const Entity& placed, PlantComponent& plant) {
    const PlacementComponent* placement = placed.find<PlacementComponent>();
    if (placement == nullptr) fail(entity, "a plant needs a placement component, and its entity has none");
    std::vector<const PlantStage*> fitting;
    for (const PlantStagePtr& stage : plant.stages) {
      if (stage && stage->fitsAxis(placed, placement->axis.type)) fitting.push_back(stage.get());
    }
    // When no stage fits, the plant keeps the one it has and no draw is taken.
    if (fitting.empty()) return;
    const PlantStage* chosen = fitting[static_cast<size_t>(rng_.getInt(0, static_cast<int32_t>(fitting.size()) - 1))];
    // `setStage` wants the index in the full list, not the one among the fitting stages: if stages
    // 0, 2 and 3 fit and the draw is 1, the plant gets stage 2.
    for (size_t i = 0; i < plant.stages.size(); ++i) {
      if (plant.stages[i].get() == chosen) return plant.setStage(static_cast<int16_t>(i));
    }
  }

  // An indicator marks the resource vein in the backwall around it.
  void markIndicator(const Entity& placed, IndicatorComponent& indicator) {
    const TransformComponent* transform = placed.find<TransformComponent>();
    if (transform == nullptr || backwall_ == nullptr) return;
    const IndicatorFind found = findIndicatorResource(*backwall_, transform->position.asTileVector());
    // Written even when nothing was found; the resource is then 0 and no tiles are added.
    indicator.resource = found.resource;
    for (const TileVector& cell : found.cells) indicator.addTile(cell);
  }

  // Taken from the state of the world table at each use, so a global that a script has replaced
  // meanwhile is seen.
  binding::Table globals() const { return binding::StateView(world_.lua()).globals(); }
  binding::ProtectedFunction global(const char* name) const {
    binding::Object value = globals().get(name);
    // A global that is missing or no function gives an empty function here instead of an error.
    return value.type() == LUA_TFUNCTION ? binding::ProtectedFunction(value) : binding::ProtectedFunction();
  }

  const binding::Table& world_;
  std::shared_ptr<TileMap> ground_, backwall_;
  TransportSystem* transport_ = nullptr;
  int32_t worldId_;
  Generator& rng_;
  int32_t uid_;
  TileVector offset_;
  std::shared_ptr<WorldRegionList> regions_;
  PixelVector grid_;
  Architect architect_;
  std::shared_ptr<LdtkLevel> level_;
  // The prefab chosen for each group. It lives as long as the stamp, so another stamping of the
  // same level draws afresh.
  absl::flat_hash_map<HashedString, uint32_t> groups_;
};

}  // namespace

TerraformActions applyLdtkLevel(const binding::Table& world, const binding::Table& data) {
  // Everything happens within this call, hence the empty action list. An exception on the way does
  // not undo the tiles and entities already put down.
  Stamp(world, data).run();
  return {};
}

// Collects the connected cells that share the start's tile id, the start included; quantities play
// no part. A start outside the map gives an empty list. The explicit stack lets a large area be
// filled without deep recursion.
std::vector<TileVector> floodFillSameTile(const TileMap& map, const TileVector& start) {
  std::vector<TileVector> cells;
  if (!map.isValid(start)) return cells;
  const uint8_t id = map.get(start).id;
  absl::flat_hash_set<TileVector, CellHash> seen{start};
  std::vector<TileVector> stack{start};
  while (!stack.empty()) {
    const TileVector cell = stack.back();
    stack.pop_back();
    cells.push_back(cell);
    // Diagonals count as connected: (4, 4) and (5, 5) join even if they touch only at the corner.
    for (const TileVector step : {TileVector(0, -1), TileVector(1, -1), TileVector(1, 0), TileVector(1, 1), TileVector(0, 1),
                                  TileVector(-1, 1), TileVector(-1, 0), TileVector(-1, -1)}) {
      const TileVector next(cell.x + step.x, cell.y + step.y);
      // Cells are marked as seen when pushed, not when popped, so a cell with several matching
      // neighbours enters the stack only once.
      if (!map.isValid(next) || map.get(next).id != id || !seen.insert(next).second) continue;
      stack.push_back(next);
    }
  }
  return cells;
}

// Searches the 3 x 3 cells that have `tile` as their top-left corner, row by row: for (10, 20)
// that is x 10 to 12 and y 20 to 22. The vein itself may reach far beyond that square.
IndicatorFind findIndicatorResource(const TileMap& backwall, const TileVector& tile) {
  IndicatorFind found;
  for (int32_t y = tile.y; y <= tile.y + 2; ++y) {
    for (int32_t x = tile.x; x <= tile.x + 2; ++x) {
      const TileVector cell(x, y);
      // A quantity of 0 or 1 does not count as a vein.
      if (!backwall.isValid(cell) || backwall.get(cell).quantity <= 1) continue;
      found.resource = Tile::get(backwall.get(cell).id).entityID;
      const std::vector<TileVector> vein = floodFillSameTile(backwall, cell);
      found.cells.insert(found.cells.end(), vein.begin(), vein.end());
      break;  // the rest of this row is not searched
    }
    // A hit whose tile has entity id 0 does not end the search: its cells stay in the list and the
    // next row is tried.
    if (found.resource != 0) break;
  }
  return found;
}

}  // namespace torvo::terraform
