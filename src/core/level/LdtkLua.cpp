// The Lua faces of level files and points of interest: the record usertypes, POIQuery, the table
// `pois`, and the schemas under which the data streams write and read the records.
//
// Records reached through another record or a list are references to the engine's objects.
// `fields` of levels and entities is the field list the schemas stream; scripts read fields by
// name with getField.

#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "base/stream/Schema.h"
#include "binding/Binding.h"
#include "core/level/Ldtk.h"
#include "core/level/Pois.h"
#include "scripting/LuaApi.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace torvo {
namespace {

// Backs the five-argument POIQuery constructor in Lua. The braces fill POIQuery by position, so
// the argument order here has to follow its member order.
POIQuery makeQuery(int32_t type, int32_t biome, int32_t impact, std::string groupID, bool onSurface) {
  return POIQuery{type, biome, impact, std::move(groupID), onSurface};
}

// A fresh record for each element the stream reads; levels are shared, as in a world's list.
template <class T>
binding::Object fresh() {
  // The new record is pushed on the Lua stack, picked up from the top by the Object and then
  // popped, which leaves the stack at the height it had before.
  lua_State* L = luaState();
  if constexpr (std::is_same_v<T, LdtkLevel>) binding::detail::push<std::shared_ptr<LdtkLevel>>(L, std::make_shared<LdtkLevel>());
  else binding::detail::push<T>(L, T{});
  binding::Object object(L, -1);
  lua_pop(L, 1);
  return object;
}

// Shortens one schema entry to what varies. `valueType` is the element type of an ARRAY, and
// `factory` makes the elements when those are COMPLEX: tags are an ARRAY of STRING without a
// factory, tiles an ARRAY of COMPLEX with fresh<LdtkTile>.
SchemaField field(const char* name, DataTypes type, DataTypes valueType = DataTypes::INVALID, ValueFactory factory = {}) {
  return SchemaField{name, type, FieldStatus::ACTIVE, DataTypes::INVALID, valueType, std::move(factory)};
}

}  // namespace

// Registers the record types under their Lua names. The schema function further down addresses the
// same types by C++ type alone and attaches their SCHEMA, so a record that gains a member may need
// a change in both places.
void lua_expose_usertypes_Ldtk(binding::StateView state) {
  // Registered without a constructor or factory, unlike the records below; scripts reach the
  // loaded worlds through the table `pois`.
  state.usertype<LdtkWorld>("LdtkWorld")
      .field("id", &LdtkWorld::id)
      .field("worldGridWidth", &LdtkWorld::worldGridWidth)
      .field("worldGridHeight", &LdtkWorld::worldGridHeight)
      .field("worldLayout", &LdtkWorld::worldLayout)
      .field("levels", &LdtkWorld::levels);

  // The kind of value differs from field to field, which a schema with one fixed type per entry
  // cannot describe. This record therefore offers its own serialize and deserialize and gets no
  // SCHEMA below. The value itself is not exposed as a member.
  state.usertype<LdtkField>("LdtkField")
      .constructors<LdtkField()>()
      .field("identifier", &LdtkField::identifier)
      .field("type", &LdtkField::type)
      .fn("serialize", &LdtkField::serialize)
      .fn("deserialize", &LdtkField::deserialize);

  state.usertype<LdtkTile>("LdtkTile")
      .constructors<LdtkTile()>()
      .field("id", &LdtkTile::id)
      .field("direction", &LdtkTile::direction)
      .field("position", &LdtkTile::position)
      .field("quantity", &LdtkTile::quantity)
      .field("isFoliage", &LdtkTile::isFoliage);

  // getField stores an empty field when the name is unknown, so merely asking for one from a
  // script lengthens `fields`.
  state.usertype<LdtkEntity>("LdtkEntity")
      .constructors<LdtkEntity()>()
      .field("identifier", &LdtkEntity::identifier)
      .field("position", &LdtkEntity::position)
      .field("prefabIDs", &LdtkEntity::prefabIDs)
      .field("groupID", &LdtkEntity::groupID)
      .field("tags", &LdtkEntity::tags)
      .field("fields", &LdtkEntity::fields)
      .fn("getField", &LdtkEntity::getField);

  // The set of preserved cells is the one member of a layer that scripts do not see.
  state.usertype<LdtkLayer>("LdtkLayer")
      .constructors<LdtkLayer()>()
      .field("identifier", &LdtkLayer::identifier)
      .field("size", &LdtkLayer::size)
      .field("type", &LdtkLayer::type)
      .field("tiles", &LdtkLayer::tiles)
      .field("entities", &LdtkLayer::entities)
      .field("grid", &LdtkLayer::grid);

  state.usertype<LevelRelationship>("LevelRelationship")
      .constructors<LevelRelationship()>()
      .field("name", &LevelRelationship::name)
      .field("distance", &LevelRelationship::distance);

  // Levels are made as shared pointers because LdtkWorld::levels holds them that way: a level
  // created by a script has the same form as the elements of that list and can be shared with it.
  state.usertype<LdtkLevel>("LdtkLevel")
      .factory([] { return std::make_shared<LdtkLevel>(); })
      .field("identifier", &LdtkLevel::identifier)
      .field("uid", &LdtkLevel::uid)
      .field("size", &LdtkLevel::size)
      .field("type", &LdtkLevel::type)
      .field("biomes", &LdtkLevel::biomes)
      .field("impact", &LdtkLevel::impact)
      .field("relationships", &LdtkLevel::relationships)
      .field("quantity", &LdtkLevel::quantity)
      .field("groupID", &LdtkLevel::groupID)
      .field("onSurface", &LdtkLevel::onSurface)
      .field("tags", &LdtkLevel::tags)
      .field("layers", &LdtkLevel::layers)
      .field("entities", &LdtkLevel::entities)
      .field("foliage", &LdtkLevel::foliage)
      .field("transport", &LdtkLevel::transport)
      .field("ground", &LdtkLevel::ground)
      .field("backwall", &LdtkLevel::backwall)
      .field("fields", &LdtkLevel::fields)
      .fn("getField", &LdtkLevel::getField)
      .fn("hasTag", &LdtkLevel::hasTag);

  // A single number sets `type`: in Lua the three enums are all numbers.
  state.usertype<POIQuery>("POIQuery")
      .factory([] { return POIQuery{}; },
               [](int32_t type) { return POIQuery{.type = type}; },
               [](bool onSurface) { return POIQuery{.onSurface = onSurface}; },
               [](std::string groupID) { return POIQuery{.groupID = std::move(groupID)}; },
               &makeQuery)
      .field("type", &POIQuery::type)
      .field("biome", &POIQuery::biome)
      .field("impact", &POIQuery::impact)
      .field("groupID", &POIQuery::groupID)
      .field("onSurface", &POIQuery::onSurface);

  // getWorlds returns a pointer, so scripts work on the engine's own list of worlds and not on a
  // copy.
  state.table("pois")
      .fn("getWorld", &pois::getWorld)
      .fn("getWorlds", [] { return &pois::worlds(); })
      .fn("getPOI", &pois::getPOI)
      .fn("queryPOIs", &pois::queryPOIs);
}

// Each SCHEMA lists the members that the streams carry for its type. The factories nest: a world's
// `levels` are made by fresh<LdtkLevel>, a level's `layers` by fresh<LdtkLayer>, and a layer's
// `tiles` and `entities` by their own, so reading a world builds the whole tree.
void lua_expose_usertypes_LdtkSchema(binding::StateView state) {
  using enum DataTypes;
  // `direction` and `isFoliage` are not streamed; a tile made by the factory has Count and false
  // there.
  state.usertype<LdtkTile>().value(
      "SCHEMA", Schema{{field("id", UINT8), field("position", TILEVECTOR), field("quantity", INTRANGE)}});
  state.usertype<LdtkEntity>().value(
      "SCHEMA", Schema{{field("identifier", STRING), field("position", TILEVECTOR), field("prefabIDs", ARRAY, ENTITY),
                        field("groupID", HASHEDSTRING), field("fields", ARRAY, COMPLEX, &fresh<LdtkField>),
                        field("tags", ARRAY, STRING)}});
  state.usertype<LdtkLayer>().value(
      "SCHEMA", Schema{{field("identifier", STRING), field("size", TILEVECTOR), field("type", STRING),
                        field("tiles", ARRAY, COMPLEX, &fresh<LdtkTile>),
                        field("entities", ARRAY, COMPLEX, &fresh<LdtkEntity>), field("grid", ARRAY, INT32)}});
  state.usertype<LevelRelationship>().value("SCHEMA", Schema{{field("name", STRING), field("distance", INTRANGE)}});
  // `type`, `biomes` and `impact` are int32_t in the record but one byte in the stream, so their
  // values have to stay within 0 to 255. The four single layers need no factory entry, since the
  // level holds them by value; `layers` is a list and does.
  state.usertype<LdtkLevel>().value(
      "SCHEMA",
      Schema{{field("identifier", STRING), field("uid", INT32), field("size", TILEVECTOR),
              field("fields", ARRAY, COMPLEX, &fresh<LdtkField>), field("type", UINT8), field("biomes", UINT8),
              field("impact", UINT8), field("relationships", ARRAY, COMPLEX, &fresh<LevelRelationship>),
              field("quantity", INTRANGE), field("groupID", STRING), field("tags", ARRAY, HASHEDSTRING),
              field("layers", ARRAY, COMPLEX, &fresh<LdtkLayer>), field("entities", COMPLEX),
              field("foliage", COMPLEX), field("ground", COMPLEX), field("backwall", COMPLEX)}});
  // `id` and `path` are not part of the streamed form.
  state.usertype<LdtkWorld>().value(
      "SCHEMA", Schema{{field("worldGridWidth", INT32), field("worldGridHeight", INT32), field("worldLayout", STRING),
                        field("levels", ARRAY, COMPLEX, &fresh<LdtkLevel>)}});
  state.usertype<TileVector>().fn("hash", &TileVector::hash);  // the key that < compares
}

}  // namespace torvo
