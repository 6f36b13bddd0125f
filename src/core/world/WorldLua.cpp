// The Lua faces of the tile world: the tile enums, Tile and TileData, TileMap with its records,
// SpatialHash and the tile component.

#include "base/stream/DataStream.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/render/RenderComponent.h"
#include "core/world/CollisionForms.h"
#include "core/world/SpatialHash.h"
#include "core/world/TileComponent.h"
#include "core/world/TileMap.h"
#include "scripting/LuaApi.h"
#include "system/world/TileMapManager.h"

#include <stdexcept>

namespace torvo {

namespace {

// Type ids from scripts: a slot of the table, never 255 or beyond (a byte would wrap them).
uint8_t typeId(const char* what, int32_t id) {
  // The id arrives as an int32_t so that the check sees the script's real number. As a byte, 256
  // would turn into 0, the id that invalidateGroup treats as no tile, and -1 would turn into 255.
  if (id < 0 || id >= static_cast<int32_t>(TileData::Slots)) {
    // The message carries the calling method's name, so a bad foliage id given to setFoliage reads
    // as "TileMap:setFoliage: tile type 400 is not a slot".
    throw std::out_of_range(std::string("TileMap:") + what + ": tile type " + std::to_string(id) +
                            " is not a slot of the tile type table (0 to " + std::to_string(TileData::Slots - 1) + ")");
  }
  return static_cast<uint8_t>(id);
}

// The prefab's tile type, registered or refreshed from the definition table. The entity's atlas
// region gives the art; an entity without a render component gets the component lookup error.
TileComponent& addTile(Entity& entity, const binding::Object& definition) {
  // Read before the type is loaded, so that an entity without a render component fails while the
  // type table is still unchanged.
  const uint16_t atlas = entity.get<RenderComponent>().atlas;
  auto component = std::make_unique<TileComponent>();
  // The component stores just the slot number; the type's data stays in the shared table, where
  // tiles find it by the same number.
  component->id = TileData::load(entity, atlas, definition);
  // The entity takes ownership here, and the returned reference is to the component it now holds.
  return entity.set(std::move(component));
}

}  // namespace

void lua_expose_usertypes_TileEnums(binding::StateView state) {
  namespace X = TileExtraData;
  // These are bits of Tile.extra and can be combined. A script that tests SLOPES should test
  // OVERLAY as well, because with an overlay the same bits stand for corners instead of a slope.
  state.enumeration("TileExtraData",
                    {{"NONE", X::NONE}, {"SLOPE_TOP_LEFT", X::SLOPE_TOP_LEFT}, {"SLOPE_TOP_RIGHT", X::SLOPE_TOP_RIGHT},
                     {"SLOPE_BOTTOM_LEFT", X::SLOPE_BOTTOM_LEFT}, {"SLOPE_BOTTOM_RIGHT", X::SLOPE_BOTTOM_RIGHT},
                     {"PASSTHROUGH", X::PASSTHROUGH}, {"INSIDE_CORNER", X::INSIDE_CORNER},
                     {"CONNECTING_CORNER", X::CONNECTING_CORNER}, {"SUPPORTING_ENTITY", X::SUPPORTING_ENTITY},
                     {"SLOPES_TOP", X::SLOPES_TOP}, {"SLOPES", X::SLOPES}, {"OVERLAY", X::OVERLAY}});
  state.enumeration("TileLayerType", {{"NONE", TileLayerType::NONE},
                                      {"BACKWALL", TileLayerType::BACKWALL},
                                      {"GROUND", TileLayerType::GROUND},
                                      {"BOTH", TileLayerType::BOTH},
                                      {"TRANSPORT", TileLayerType::TRANSPORT}});
  // The mode decides how recompute picks a frame: NEVER takes a random one from the frame list,
  // SELF links to neighbours with the same id, and ALWAYS links to neighbours of any type that is
  // ALWAYS too.
  state.enumeration("AutotilingType", {{"NEVER", AutotilingType::NEVER},
                                       {"SELF", AutotilingType::SELF},
                                       {"ALWAYS", AutotilingType::ALWAYS}});
  // The value selects an entry of the map's drawLayers in emitTile, taken modulo 3. A fourth layer
  // would therefore need a change there, or it would share the first one's depth.
  state.enumeration("TileDrawLayer", {{"BACKGROUND", TileDrawLayer::BACKGROUND},
                                      {"MIDGROUND", TileDrawLayer::MIDGROUND},
                                      {"FOREGROUND", TileDrawLayer::FOREGROUND}});
}

// Methods whose C++ form suits scripts are bound directly. Lambdas stand in where a type id has to
// pass through typeId first or where a result is to be returned by value, and binding::resolve
// picks one signature from an overloaded method. A new method that takes a tile type should follow
// the typeId pattern, with its own name as the first argument.
void lua_expose_usertypes_TileMap(binding::StateView state) {
  // Scripts can read a type but not change its fields, since one slot serves every tile with that
  // id. New values come in through addTile, which passes its definition table to TileData::load.
  state.usertype<TileData>("TileData")
      .constructors<TileData()>()
      .readonly("entityID", &TileData::entityID)
      .readonly("drop", &TileData::drop)
      .readonly("loot", &TileData::loot)
      .readonly("sample", &TileData::sample)
      .readonly("preview", &TileData::preview)
      .readonly("atlas", &TileData::atlas)
      .readonly("durability", &TileData::durability)
      .readonly("opacity", &TileData::opacity)
      .readonly("intensity", &TileData::intensity)
      .readonly("lightColor", &TileData::lightColor)
      .readonly("illumination", &TileData::illumination)
      .readonly("priority", &TileData::priority)
      .readonly("solid", &TileData::solid)
      .readonly("needsSupport", &TileData::needsSupport)
      .readonly("isFoliage", &TileData::isFoliage)
      .readonly("isFragile", &TileData::isFragile)
      .readonly("supportsTransport", &TileData::supportsTransport)
      .readonly("isSlopeable", &TileData::isSlopeable)
      .readonly("friction", &TileData::friction)
      .readonly("restitution", &TileData::restitution)
      .readonly("speed", &TileData::speed)
      .readonly("autotiling", &TileData::autotiling)
      .readonly("frame_count", &TileData::frame_count)
      .readonly("variant_count", &TileData::variant_count)
      .readonly("frames", &TileData::frames)
      .readonly("illumFrames", &TileData::illumFrames)
      .readonly("offset", &TileData::offset)
      .readonly("extra", &TileData::extra)
      .readonly("drawLayer", &TileData::drawLayer)
      .readonly("mapColor", &TileData::mapColor)
      .readonly("mapBackwallColor", &TileData::mapBackwallColor)
      .readonly("materialSound", &TileData::materialSound)
      .readonly("terrainSound", &TileData::terrainSound)
      .readonly("harvestSound", &TileData::harvestSound)
      .readonly("maxBuildRadius", &TileData::maxBuildRadius);

  // The fields are writable, but TileMap's get returns a copy, so a write to it does not reach the
  // map; set, setFast and the other TileMap methods do that. The lambdas spell out a reference as
  // their return type because a deduced one would copy the whole TileData. "get" takes a slot
  // number, not a tile, and checks its range.
  state.usertype<Tile>("Tile")
      .field("id", &Tile::id)
      .field("foliage", &Tile::foliage)
      .field("quantity", &Tile::quantity)
      .field("frame", &Tile::frame)
      .field("adaptation", &Tile::adaptation)
      .field("extra", &Tile::extra)
      .fn("isSolid", &Tile::isSolid)
      .fn("isPassthrough", &Tile::isPassthrough)
      .fn("isEmpty", &Tile::isEmpty)
      .fn("getSlope", &Tile::getSlope)
      .fn("data", [](const Tile& tile) -> const TileData& { return tile.data(); })
      .fn("get", [](int32_t slot) -> const TileData& { return Tile::get(typeId("get", slot)); });

  // A cell position together with a tile, the same pair that updateSlopes queues in pendingChanged
  // when the slope bits of a cell change.
  state.usertype<ChangedTile>("ChangedTile")
      .constructors<ChangedTile()>()
      .field("position", &ChangedTile::position)
      .field("tile", &ChangedTile::tile);

  // The lambda's deduced return type drops any reference, so a script receives its own copy of the
  // tile, as with TileMap's get.
  state.usertype<TileArea>("TileArea")
      .constructors<TileArea()>()
      .fn("get", [](const TileArea& area, const TileVector& p) { return area.get(p); })
      .fn("isSolid", &TileArea::isSolid)
      .fn("isValid", &TileArea::isValid);

  // Reads hand out copies: a tile of the map must not outlive the map in a script's hands.
  state.usertype<TileMap>("TileMap")
      .factory([](TileVector size, uint16_t backLayer, uint16_t midLayer, uint16_t foreLayer) {
        // The unique_ptr hands ownership of the new map to the binding. The three layer numbers
        // are passed in the order back, mid, fore; as they are all uint16_t, swapping two would
        // compile without complaint.
        return std::make_unique<TileMap>(size, backLayer, midLayer, foreLayer);
      })
      .readonly("width", &TileMap::width)
      .readonly("height", &TileMap::height)
      .readonly("backLayer", &TileMap::backLayer)
      .readonly("midLayer", &TileMap::midLayer)
      .readonly("foreLayer", &TileMap::foreLayer)
      .fn("initialize", &TileMap::initialize)
      .fn("get", [](const TileMap& map, const TileVector& p) { return map.get(p); })
      .fn("getAtIndex", [](const TileMap& map, uint32_t index) { return map.getAtIndex(index); })
      .fn("getArea", &TileMap::getArea)
      .fn("getDestroyed", [](const TileMap& map) { return map.getDestroyed(); })
      .fn("isValid", &TileMap::isValid)
      .fn("isEmpty", &TileMap::isEmpty)
      .fn("isSolid", &TileMap::isSolid)
      .fn("isOpen", binding::resolve<bool(const TileRect&) const>(&TileMap::isOpen),
          binding::resolve<bool(const Rect&) const>(&TileMap::isOpen))
      .fn("hasTag", &TileMap::hasTag)
      .fn("set", [](TileMap& map, const TileVector& p, int32_t id, uint16_t quantity) { map.set(p, typeId("set", id), quantity); })
      .fn("setFast",
          [](TileMap& map, const TileVector& p, int32_t id, int32_t foliage, uint16_t quantity) {
            // Both ids are checked before setFast runs, because arguments are evaluated first. One
            // bad id therefore leaves the cell as it was.
            map.setFast(p, typeId("setFast", id), typeId("setFast", foliage), quantity);
          })
      .fn("setFoliage", [](TileMap& map, const TileVector& p, int32_t foliage) { map.setFoliage(p, typeId("setFoliage", foliage)); })
      .fn("setQuantity", &TileMap::setQuantity)
      .fn("setSupportTiles", &TileMap::setSupportTiles)
      .fn("destroy", &TileMap::destroy)
      .fn("cleanup", &TileMap::cleanup)
      .fn("serialize", &TileMap::serialize)
      .fn("deserialize", &TileMap::deserialize)
      .fn("clearSegments", &TileMap::clearSegments)
      .fn("setMaterial", &TileMapManager::setMaterial);

  // setMaterial is not listed here: it belongs to this class in C++ but is registered as a method
  // of TileMap above.
  state.usertype<TileMapManager>("TileMapManager")
      .fn("add", &TileMapManager::add)
      .fn("cleanup", &TileMapManager::cleanup)
      .fn("clear", &TileMapManager::clear);

  // The id is not fixed for the life of the program. TileMap::deserialize moves types to the slots
  // of the save and rewrites this field, so a script should read it again after loading instead of
  // keeping an old number.
  componentType<TileComponent>(state, "TileComponent")
      .field("id", &TileComponent::id)
      .meta(binding::Meta::ToString, &printed<TileComponent>);
  // No name is given because this adds methods to Entity instead of naming a new type. The
  // explicit reference return makes getTile yield the entity's own component, not a copy.
  state.usertype<Entity>()
      .fn("getTile", [](Entity& e) -> TileComponent& { return e.get<TileComponent>(); })
      .fn("addTile", &addTile);

  // The collision forms are registered from here too, so whoever calls this function gets them
  // without a separate call.
  registerCollisionForms(state);
}

void lua_expose_usertypes_SpatialHash(binding::StateView state) {
  // add accepts an entity or an id with a rectangle, while remove is bound for entities alone. The
  // two populate lambdas fix the argument as a list of ids, and queryCulled takes either a
  // rectangle or a point with a float.
  state.usertype<SpatialHash>("SpatialHash")
      .constructors<SpatialHash(Vector, int32_t)>()
      .readonly("width", &SpatialHash::width)
      .readonly("height", &SpatialHash::height)
      .readonly("size", &SpatialHash::size)
      .fn("add", binding::resolve<void(const Entity&)>(&SpatialHash::add),
          binding::resolve<void(uint32_t, const Rect&)>(&SpatialHash::add))
      .fn("remove", binding::resolve<void(const Entity&)>(&SpatialHash::remove))
      .fn("populate", [](SpatialHash& hash, const std::vector<uint32_t>& ids) { hash.populate(ids); })
      .fn("populateAndClear", [](SpatialHash& hash, const std::vector<uint32_t>& ids) { hash.populateAndClear(ids); })
      .fn("clear", &SpatialHash::clear)
      .fn("merge", &SpatialHash::merge)
      .fn("query", &SpatialHash::query)
      .fn("queryCulled", binding::resolve<std::vector<uint32_t>(const Rect&) const>(&SpatialHash::queryCulled),
          binding::resolve<std::vector<uint32_t>(const Vector&, float) const>(&SpatialHash::queryCulled));
}

}  // namespace torvo
