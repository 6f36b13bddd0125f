// The Lua faces of placement: PlacementDirection, PlacementAxis, their enums, the placement
// component and its prefab reader Entity:addPlacement.

#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/world/PlacementComponent.h"
#include "scripting/LuaApi.h"
#include "scripting/Sol.h"

#include <stdexcept>

namespace torvo {

namespace {

// The elements of a Lua array (from index 1 up to the first nil, an element at index 0 first) or
// of a native list of T.
template <class T>
std::vector<T> listOf(const binding::Object& value, const char* what) {
  // A native list is copied out whole; its elements need no check because their type is part of
  // the list's type.
  if (value.type() == LUA_TUSERDATA && value.is<std::vector<T>>()) return value.as<std::vector<T>>();
  if (value.type() != LUA_TTABLE) throw binding::Error(std::string(what) + " must be a list");
  std::vector<T> items;
  lua_State* L = value.lua();
  value.push(L);
  // Index 0 is tried first and a nil there is skipped, while a nil at a later index ends the list.
  // {a, b} reads nil at 0, then a, b, and stops at the nil at 3; {a, nil, c} yields a alone.
  for (int i = 0;; ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      if (i == 0) continue;
      break;
    }
    // The object is made before the pop and used after it, so from here only the table is left on
    // the stack. The error path below pops that as well, which keeps the Lua stack level.
    binding::Object item(L, -1);
    lua_pop(L, 1);
    if (!item.is<T>()) {
      lua_pop(L, 1);
      throw binding::Error(std::string(what) + ": element " + std::to_string(i) + " has the wrong type");
    }
    items.push_back(item.as<T>());
  }
  lua_pop(L, 1);
  return items;
}

// Both PlacementAxis factories end here. Type, directions and offset are set; area, supportTiles
// and supportEntity keep their defaults until something assigns them.
PlacementAxis makeAxis(PlacementAxisType type, const binding::Object& directions, PixelVector offset) {
  PlacementAxis axis;
  axis.type = type;
  axis.directions = listOf<PlacementDirection>(directions, "PlacementAxis directions");
  axis.offset = offset;
  return axis;
}

// Returns the first entry with that facing, or null. The pointer leads into axis.directions, so it
// holds only while that list is unchanged.
const PlacementDirection* findDirection(const PlacementAxis& axis, uint8_t facing) {
  for (const PlacementDirection& direction : axis.directions) {
    if (direction.direction == facing) return &direction;
  }
  return nullptr;
}

// Entity:addPlacement(table): a new component filled from the prefab's definition.
PlacementComponent& addPlacement(Entity& entity, const binding::Object& definition) {
  // The component is filled before the entity receives it, so an error thrown for malformed axes,
  // supportTags or overlayFilter leaves the entity as it was. The definition's axisType, axis and
  // direction are not read and keep their defaults.
  auto component = std::make_unique<PlacementComponent>();
  // Numbers convert as integer arguments do and keep the field's width.
  auto number = [&](const char* key) -> std::optional<int64_t> {
    binding::Object value = detail::fieldOf(definition, key);
    // Only real Lua numbers count: a numeric string such as "300" gives nothing, and the field's
    // default stands.
    if (value.type() != LUA_TNUMBER) return std::nullopt;
    return binding::detail::toInteger(value.as<double>());
  };
  if (auto drop = number("drop")) component->drop = static_cast<uint32_t>(*drop);
  binding::Object created = detail::fieldOf(definition, "created");
  // A Lua string and a HashedString object both serve here; another type is passed over without an
  // error, unlike in the lists below.
  if (created.type() == LUA_TSTRING || (created.type() == LUA_TUSERDATA && created.is<HashedString>())) {
    component->created = created.as<HashedString>();
  }
  // The number replaces the default features instead of adding to them. The cast keeps the low 16
  // bits, so 65537 becomes 1, which is Collectable alone.
  if (auto features = number("features")) component->features = static_cast<uint16_t>(*features);
  if (auto time = number("displaceTime")) component->displaceTime = static_cast<uint16_t>(*time);
  binding::Object axes = detail::fieldOf(definition, "axes");
  if (axes.valid()) component->axes = listOf<PlacementAxis>(axes, "addPlacement axes");
  binding::Object tags = detail::fieldOf(definition, "supportTags");
  if (tags.valid()) component->supportTags = listOf<std::string>(tags, "addPlacement supportTags");
  binding::Object filter = detail::fieldOf(definition, "overlayFilter");
  if (filter.valid()) {
    if (filter.type() != LUA_TFUNCTION) throw binding::Error("addPlacement overlayFilter must be a function");
    component->overlayFilter.value = filter;
  }
  return entity.set(std::move(component));
}

}  // namespace

// Registers the enums, the two value types, the component and the Entity methods. The strings are
// the names scripts use, so changing one breaks the scripts that rely on it.
void lua_expose_usertypes_Placement(binding::StateView state) {
  state.enumeration("PlacementAxisType", {{"Floor", PlacementAxisType::Floor},
                                          {"Ceiling", PlacementAxisType::Ceiling},
                                          {"RightWall", PlacementAxisType::RightWall},
                                          {"LeftWall", PlacementAxisType::LeftWall},
                                          {"Backwall", PlacementAxisType::Backwall},
                                          {"Count", PlacementAxisType::Count},
                                          {"None", PlacementAxisType::None}});
  namespace F = PlacementFeatures;
  // These are bit flags, to be combined with a bitwise or. Default is 4096 + 512 + 8 + 2 + 1 =
  // 4619.
  state.enumeration("PlacementFeatures",
                    {{"None", F::None}, {"Collectable", F::Collectable}, {"Flippable", F::Flippable},
                     {"DestructableSupport", F::DestructableSupport}, {"Displaceable", F::Displaceable},
                     {"Overlapable", F::Overlapable}, {"Replaceable", F::Replaceable},
                     {"NoSupportBackwall", F::NoSupportBackwall}, {"TileOverlapable", F::TileOverlapable},
                     {"Pivotable", F::Pivotable}, {"Targetable", F::Targetable},
                     {"ScaffoldingSupport", F::ScaffoldingSupport}, {"Indestructible", F::Indestructible},
                     {"ReplaceableSupport", F::ReplaceableSupport}, {"Default", F::Default}});

  state.usertype<PlacementDirection>("PlacementDirection")
      .factory([](uint8_t direction, TileVector size, HashedString atlasKey) {
        // Aggregate initialisation fills the members by position, so this order has to follow the
        // declaration order in PlacementDirection.
        return PlacementDirection{direction, size, atlasKey};
      })
      .field("direction", &PlacementDirection::direction)
      .field("size", &PlacementDirection::size)
      .field("atlasKey", &PlacementDirection::atlasKey);

  state.usertype<PlacementAxis>("PlacementAxis")
      .factory([](PlacementAxisType type, const binding::Object& directions) { return makeAxis(type, directions, {}); },
               [](PlacementAxisType type, const binding::Object& directions, PixelVector offset) {
                 return makeAxis(type, directions, offset);
               })
      .field("type", &PlacementAxis::type)
      .field("area", &PlacementAxis::area)
      .field("directions", &PlacementAxis::directions)
      .field("supportTiles", &PlacementAxis::supportTiles)
      .field("supportEntity", &PlacementAxis::supportEntity)
      .field("offset", &PlacementAxis::offset)
      .fn("getDirection", [](const PlacementAxis& axis, uint8_t facing) { return findDirection(axis, facing); })
      .fn("hasDirection", [](const PlacementAxis& axis, uint8_t facing) { return findDirection(axis, facing) != nullptr; })
      .fn("isSupportedByTile", [](const PlacementAxis& axis, const TileVector& tile) {
        // The tile must equal a listed one exactly; an empty supportTiles answers false.
        return std::find(axis.supportTiles.begin(), axis.supportTiles.end(), tile) != axis.supportTiles.end();
      });

  // overlayFilter is a property and not a field so that scripts exchange the Lua value itself
  // instead of the LuaReference that wraps it for comparison.
  componentType<PlacementComponent>(state, "PlacementComponent")
      .field("drop", &PlacementComponent::drop)
      .field("created", &PlacementComponent::created)
      .field("axisType", &PlacementComponent::axisType)
      .field("features", &PlacementComponent::features)
      .field("axes", &PlacementComponent::axes)
      .field("axis", &PlacementComponent::axis)
      .field("supportTags", &PlacementComponent::supportTags)
      .field("direction", &PlacementComponent::direction)
      .field("displaceTime", &PlacementComponent::displaceTime)
      .property(
          "overlayFilter", [](const PlacementComponent& c) { return c.overlayFilter.value; },
          [](PlacementComponent& c, const binding::Object& filter) { c.overlayFilter.value = filter; })
      .fn("getAxis", &PlacementComponent::getAxis)
      .fn("canOverlap", &PlacementComponent::canOverlap)
      .fn("isIndestructible", &PlacementComponent::isIndestructible);

  state.usertype<Entity>()
      .fn("getPlacement", [](Entity& e) -> PlacementComponent& { return e.get<PlacementComponent>(); })
      .fn("addPlacement", &addPlacement);
}

}  // namespace torvo
