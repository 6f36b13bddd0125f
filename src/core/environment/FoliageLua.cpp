// The Lua faces of foliage: its enums, FoliageCohabitant and FoliageData, the growth handler, the
// foliage component and its prefab reader Entity:addFoliage.

#include "base/stream/DataStream.h"
#include "base/time/Time.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/environment/FoliageComponent.h"
#include "core/environment/FoliageData.h"
#include "core/environment/FoliageHandler.h"
#include "core/world/TileMap.h"
#include "scripting/LuaApi.h"

#include <memory>
#include <stdexcept>

namespace torvo {

namespace {

// A map argument of FoliageHandler.new: a TileMap or nil.
TileMap* mapArgument(const binding::Object& value, const char* which) {
  // An absent map travels on as a null pointer, so nil is answered before the type check below
  // would refuse it.
  if (value.isNil()) return nullptr;
  // The Lua type is tested first, so a table or number is refused by its kind and the pointer test
  // is asked of userdata alone. The error names the argument at fault, as the two maps share this
  // function.
  if (value.type() != LUA_TUSERDATA || !value.is<TileMap*>()) {
    throw std::invalid_argument(std::string("FoliageHandler.new: the ") + which + " map must be a TileMap or nil");
  }
  return value.as<TileMap*>();
}

// Entity:addFoliage(table): the prototype's definition, registered or updated from the table.
FoliageComponent& addFoliage(Entity& entity, const binding::Object& table) {
  // The definition is registered before the component is attached. If registerDefinition throws,
  // the unique_ptr frees the component and the entity has not been given one.
  auto component = std::make_unique<FoliageComponent>();
  component->id = FoliageData::registerDefinition(entity, table);
  return entity.set(std::move(component));
}

}  // namespace

// Registers the foliage types with one Lua state. The handler's serialize and deserialize ignore
// the handler they are called on: the numbering belongs to FoliageData as a whole, so two handlers
// would write the same one.
void lua_expose_usertypes_Foliage(binding::StateView state) {
  state.enumeration("FoliageType", {{"Tile", FoliageType::Tile}, {"Overlay", FoliageType::Overlay}});
  state.enumeration("FoliagePriority", {{"VeryLow", FoliagePriority::VeryLow},
                                        {"Low", FoliagePriority::Low},
                                        {"Medium", FoliagePriority::Medium},
                                        {"High", FoliagePriority::High},
                                        {"VeryHigh", FoliagePriority::VeryHigh}});
  state.enumeration("GrowthType", {{"Grass", GrowthType::Grass},
                                   {"Vine", GrowthType::Vine},
                                   {"Plant", GrowthType::Plant},
                                   {"Dissipate", GrowthType::Dissipate}});

  // Scripts give a cohabitant its values through the four constructor arguments. The bound fields
  // are read-only, so a different chance or range takes a new object.
  state.usertype<FoliageCohabitant>("FoliageCohabitant")
      .constructors<FoliageCohabitant(uint32_t, IntRange, uint8_t, uint8_t)>()
      .readonly("entityID", &FoliageCohabitant::entityID)
      .readonly("id", &FoliageCohabitant::id)
      .readonly("timeRange", &FoliageCohabitant::timeRange)
      .readonly("chance", &FoliageCohabitant::chance)
      .readonly("direction", &FoliageCohabitant::direction);

  // The bound fields are read-only here too, so a FoliageData a script constructs keeps its
  // default values. Definitions with content come from the table given to Entity:addFoliage.
  state.usertype<FoliageData>("FoliageData")
      .constructors<FoliageData()>()
      .readonly("id", &FoliageData::id)
      .readonly("entityID", &FoliageData::entityID)
      .readonly("tileID", &FoliageData::tileID)
      .readonly("type", &FoliageData::type)
      .readonly("priority", &FoliageData::priority)
      .readonly("timeRange", &FoliageData::timeRange)
      .readonly("growthType", &FoliageData::growthType)
      .readonly("growChance", &FoliageData::growChance)
      .readonly("canGrowAfterChanceFail", &FoliageData::canGrowAfterChanceFail)
      .readonly("growthAltitude", &FoliageData::growthAltitude)
      .readonly("growthDirection", &FoliageData::growthDirection)
      .readonly("supportDirection", &FoliageData::supportDirection)
      .readonly("compatibilities", &FoliageData::compatibilities)
      .readonly("cohabitants", &FoliageData::cohabitants)
      .readonly("requiresEmptyNeighbor", &FoliageData::requiresEmptyNeighbor)
      .readonly("reactivateOnNeighborChange", &FoliageData::reactivateOnNeighborChange)
      .readonly("spreadChance", &FoliageData::spreadChance)
      .readonly("spreadRange", &FoliageData::spreadRange)
      .readonly("spreadTimeRange", &FoliageData::spreadTimeRange)
      .fn("get", [](int32_t id) -> const FoliageData& {
        // The id arrives as a 32-bit number so that a wrong one is seen before it is narrowed:
        // cast to uint8_t, 256 would become 0 and -1 would become 255. The 254 in the message is
        // written out by hand and has to follow any change of Slots.
        if (id < 0 || id >= static_cast<int32_t>(FoliageData::Slots)) {
          throw std::out_of_range("FoliageData.get: id " + std::to_string(id) + " is not 0 to 254");
        }
        return FoliageData::get(static_cast<uint8_t>(id));
      });

  // The handler keeps the script's maps and generator alive for as long as it lives.
  state.usertype<FoliageHandler>("FoliageHandler")
      .factory([](binding::Object ground, binding::Object backwall) {
        // Both arguments are checked while the constructor's arguments are built, so a wrong map
        // throws before a handler exists.
        auto handler =
            std::make_unique<FoliageHandler>(mapArgument(ground, "ground"), mapArgument(backwall, "backwall"));
        // The objects are moved in after their pointers were taken; once moved from, they could no
        // longer be asked for a map.
        handler->hold(std::move(ground), std::move(backwall));
        return handler;
      })
      .fn("update", [](FoliageHandler& handler, const FrameTime&) { handler.update(); })
      .fn("initialize", &FoliageHandler::initialize)
      .fn("setGenerator",
          [](FoliageHandler& handler, binding::Object generator) {
            // Unlike a map, a generator may not be nil; going back to having none set is what
            // resetGenerator is bound for.
            if (generator.type() != LUA_TUSERDATA || !generator.is<Generator*>()) {
              throw std::invalid_argument("FoliageHandler:setGenerator needs a Generator");
            }
            // The pointer is fetched in a statement of its own, because the next call moves the
            // object away and C++ does not fix the order in which arguments are evaluated.
            Generator* chosen = generator.as<Generator*>();
            handler.setGenerator(*chosen, std::move(generator));
          })
      .fn("resetGenerator", &FoliageHandler::resetGenerator)
      .fn("serialize", [](FoliageHandler&, WriteStream& out) { FoliageData::serializeNumbering(out); })
      .fn("deserialize", [](FoliageHandler&, ReadStream& in) { return FoliageData::deserializeNumbering(in); })
      // Kept for the scripts that call it; spreading is the handler's own work.
      .fn("spreadFoliage", [](FoliageHandler&, uint8_t, const TileRect&, uint32_t, TileLayerType) {});

  // The component's id is bound as a writable field, so a script can point an entity at another
  // definition, while the definition's own fields stay read-only.
  componentType<FoliageComponent>(state, "FoliageComponent")
      .field("id", &FoliageComponent::id)
      .meta(binding::Meta::ToString, &printed<FoliageComponent>);
  // Both methods hand back a reference, so a script that changes the id through it changes the
  // entity's own component.
  state.usertype<Entity>()
      .fn("addFoliage", &addFoliage)
      .fn("getFoliage", [](Entity& e) -> FoliageComponent& { return e.get<FoliageComponent>(); });
}

}  // namespace torvo
