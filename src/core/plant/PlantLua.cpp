// The Lua faces of plants: the stage kinds and their harvest rules (PlantStage, PlantStageTimer,
// PlantStageAxis, PlantHarvest, PlantHarvestTypes), the plant component and Entity:addPlant.

#include "base/EventLua.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/plant/PlantChanges.h"
#include "core/plant/PlantComponent.h"
#include "core/plant/PlantStage.h"
#include "core/plant/PlantStageList.h"
#include "scripting/LuaApi.h"
#include "scripting/Sol.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// A number rounded to the nearest integer (halves away from zero), or the fallback for anything
// else, NaN and infinities included.
int64_t rounded(const binding::Object& value, int64_t fallback) {
  if (value.type() != LUA_TNUMBER) return fallback;
  return binding::detail::toInteger(value.as<double>());
}

// A number without a fractional part, else 0.
int64_t integral(const binding::Object& value) {
  if (value.type() != LUA_TNUMBER) return 0;
  const double number = value.as<double>();
  // 4.0 gives 4 and 2.5 gives 0. The finiteness test is needed because infinity equals its own
  // floor.
  return std::isfinite(number) && number == std::floor(number) ? binding::detail::toInteger(number) : 0;
}

// One rule from anything that answers the rule's names: a table or a PlantHarvest.
PlantHarvest readHarvest(const binding::Object& entry, size_t position) {
  // The type is checked before any field is read, so a stray value in the list is reported with
  // its position.
  if (entry.type() != LUA_TTABLE && entry.type() != LUA_TUSERDATA) {
    throw std::runtime_error("harvest rule " + std::to_string(position) + " is a " +
                             lua_typename(entry.lua(), entry.type()) + ", not a table");
  }
  PlantHarvest rule;
  // Type and fluid are codes, where rounding would turn a fraction into some other code; a
  // fraction reads as 0 instead. Bits may be combined: 17 is Manual and Shears (1 + 16).
  rule.type = static_cast<PlantHarvestTypes>(integral(detail::fieldOf(entry, "type")));
  const binding::Object loot = detail::fieldOf(entry, "loot");
  // A number is taken as loot in its text form; any other type leaves the loot empty.
  if (loot.type() == LUA_TSTRING || loot.type() == LUA_TNUMBER) rule.loot = luaToString(loot);
  rule.time = static_cast<uint32_t>(rounded(detail::fieldOf(entry, "time"), 0));
  rule.fluid = static_cast<FluidType>(integral(detail::fieldOf(entry, "fluid")));
  // The fallback is -1 because 0 names the first stage, while -1 means that the plant goes after
  // the harvest.
  rule.stage = static_cast<int16_t>(rounded(detail::fieldOf(entry, "stage"), -1));
  return rule;
}

// The rules of a `harvests` table, in Lua's traversal order.
std::vector<PlantHarvest> readHarvests(const binding::Object& table) {
  std::vector<PlantHarvest> rules;
  // Anything but a table, nil included, means no rules and is no error, so scripts may leave the
  // argument out.
  if (table.type() != LUA_TTABLE) return rules;
  lua_State* L = table.lua();
  table.push(L);
  const int list = lua_gettop(L);
  // The nil key starts the traversal. From here on the stack holds the table at `list` and the
  // current key above it, with the value on top inside the loop.
  lua_pushnil(L);
  try {
    while (lua_next(L, list) != 0) {
      // The position in an error message counts the entries visited so far, since each yields one
      // rule or throws. It is not the entry's Lua key.
      rules.push_back(readHarvest(binding::Object(L, -1), rules.size() + 1));
      // Pops the value alone: lua_next needs the key left on top to find the next entry.
      lua_pop(L, 1);
    }
  } catch (...) {
    // A throw leaves table, key and value on the stack. Setting the top to list - 1 restores the
    // height from before the push, however far the loop got.
    lua_settop(L, list - 1);
    throw;
  }
  // After the last entry lua_next has popped the key, so just the table is left to drop.
  lua_settop(L, list - 1);
  return rules;
}

// Builds the component from a script's table and hands it to the entity at the very end, so an
// error on the way frees the half-built plant and leaves the entity as it was. The stage is not
// entered here.
PlantComponent& addPlant(Entity& entity, binding::Table table) {
  auto plant = std::make_unique<PlantComponent>();
  const binding::Object stages = table.get<binding::Object>("stages");
  if (stages.type() == LUA_TTABLE) {
    const auto list = stages.as<binding::Table>();
    // Read as a Lua sequence from 1: the first nil ends the list, and stages behind a gap are not
    // seen.
    for (int i = 1;; ++i) {
      const binding::Object element = list.get<binding::Object>(i);
      if (element.type() == LUA_TNIL || element.empty()) break;
      if (!element.is<PlantStagePtr>()) {
        throw std::runtime_error("addPlant: stage " + std::to_string(i) + " is no PlantStage");
      }
      // Cloned because a script may pass the same stage object to several plants, and each plant
      // changes its stages as it lives, such as the timer or the variant's region.
      plant->stages.push_back(element.as<PlantStagePtr>()->clone());
    }
  }
  if (const binding::Object area = table.get<binding::Object>("area"); area.is<Vector>()) plant->area = area.as<Vector>();
  // Unlike rounded, this also takes numeric strings: "3" gives 3. Text that is no number gives 0,
  // as does a missing key or another type.
  auto plain = [&](const char* key) {
    const binding::Object value = table.get<binding::Object>(key);
    if (value.type() != LUA_TNUMBER && value.type() != LUA_TSTRING) return int64_t{0};
    lua_State* L = value.lua();
    value.push(L);
    const double number = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return binding::detail::toInteger(number);
  };
  // Without this key variations is 0, which refreshVariant treats like 1: the stages keep the
  // region looked up from their bare atlas key.
  plant->variations = static_cast<uint8_t>(plain("variations"));
  plant->life = static_cast<uint8_t>(plain("life"));
  // Not checked against the stage list here. An index without a stage leaves stage() null and
  // makes initialize() throw. No touched() is needed, as no plant system lists this plant yet.
  plant->stageIndex = static_cast<int16_t>(rounded(table.get<binding::Object>("initialStage"), plant->stageIndex));
  if (const binding::Object drop = table.get<binding::Object>("dropPosition"); drop.is<Vector>()) {
    plant->dropPosition = drop.as<Vector>();
  }
  plant->revives = static_cast<int16_t>(rounded(table.get<binding::Object>("revives"), plant->revives));
  if (const binding::Object fluids = table.get<binding::Object>("fluids"); fluids.type() == LUA_TTABLE) {
    const auto list = fluids.as<binding::Table>();
    for (int i = 1;; ++i) {
      const binding::Object value = list.get<binding::Object>(i);
      // The first entry that is no number ends the list: {1, 2, "x", 4} keeps 1 and 2.
      if (value.type() != LUA_TNUMBER) break;
      plant->fluids.push_back(static_cast<uint8_t>(binding::detail::toInteger(value.as<double>())));
    }
  }
  // A prototype's plant knows its entity from the start: scripts may enter its stage at once.
  plant->entity = entity.id;
  // Ownership passes to the entity here, and the script gets a reference to the stored plant, so
  // it can go on to set listeners or call initialize.
  return entity.set(std::move(plant));
}

}  // namespace

// Registers the plant types with a Lua state. Members bound with .field are written by scripts
// without any report to PlantChanges; a member that a plant system's record depends on has to be a
// property whose setter reports, as nextStage, stageIndex and growthRate are.
void lua_expose_usertypes_PlantStage(binding::StateView state) {
  using H = PlantHarvestTypes;
  // The values are bits, so scripts can add them to make a rule that answers several kinds.
  state.enumeration("PlantHarvestTypes", {{"None", H::None},
                                          {"Manual", H::Manual},
                                          {"Automatic", H::Automatic},
                                          {"Sawblade", H::Sawblade},
                                          {"Tapper", H::Tapper},
                                          {"Shears", H::Shears},
                                          {"Trowel", H::Trowel},
                                          {"Max", H::Max}});

  // A rule built here starts with the struct's defaults. Passed in a `harvests` table, it is read
  // field by field into a new rule, so later edits to the script's object do not reach the stage.
  state.usertype<PlantHarvest>("PlantHarvest")
      .constructors<PlantHarvest()>()
      .field("type", &PlantHarvest::type)
      .field("loot", &PlantHarvest::loot)
      .field("time", &PlantHarvest::time)
      .field("fluid", &PlantHarvest::fluid)
      .field("stage", &PlantHarvest::stage);

  state.usertype<PlantStage>("PlantStage")
      .factory([](std::string atlasKey, int16_t nextStage, int16_t revives, binding::Object harvests) {
        return std::make_shared<PlantStage>(std::move(atlasKey), nextStage, revives, readHarvests(harvests));
      })
      .fn("canGrow", [](const PlantStage& stage) { return stage.canGrow(); })
      .fn("getHarvest",
          [](const PlantStage& stage, PlantHarvestTypes type, FluidType fluid) -> std::optional<PlantHarvest> {
            // The pointer leads into the stage's own vector, which a script may replace at any
            // time. Lua therefore gets a copy, and changing that copy leaves the stage's rule
            // alone.
            const PlantHarvest* rule = stage.getHarvest(type, fluid);
            return rule != nullptr ? std::optional<PlantHarvest>(*rule) : std::nullopt;
          })
      .fn("grow", [](PlantStage& stage) { stage.grow(); })
      .field("atlasKey", &PlantStage::atlasKey)
      .field("atlas", &PlantStage::atlas)
      // The plant systems' records of what each plant's update does follow a stage's way on.
      .property(
          "nextStage", [](const PlantStage& stage) { return stage.nextStage; },
          [](PlantStage& stage, int16_t next) {
            stage.nextStage = next;
            // Moves the epoch shared by all plants, so one write makes the records of every plant
            // out of date, not just those of the plant concerned.
            PlantChanges::touchAll();
          })
      .field("harvests", &PlantStage::harvests)
      .field("revives", &PlantStage::revives);
  // The timer is handed out by reference, so scripts can change it in place. Assigning one copies
  // its values into the stage's own timer and does not make two stages share it.
  state.usertype<PlantStageTimer>("PlantStageTimer")
      .bases<PlantStage>()
      .factory([](std::string atlasKey, IntRange growTime, int16_t nextStage, int16_t revives, binding::Object harvests) {
        return std::make_shared<PlantStageTimer>(std::move(atlasKey), growTime, nextStage, revives, readHarvests(harvests));
      })
      .field("growTime", &PlantStageTimer::growTime)
      .property(
          "timer", [](PlantStageTimer& stage) -> Timer& { return *stage.timer; },
          [](PlantStageTimer& stage, const Timer& timer) { *stage.timer = timer; });
  state.usertype<PlantStageAxis>("PlantStageAxis")
      .bases<PlantStage>()
      .factory([](std::string atlasKey, PlacementAxisType axis, int16_t nextStage, int16_t revives,
                  binding::Object harvests) {
        return std::make_shared<PlantStageAxis>(std::move(atlasKey), axis, nextStage, revives, readHarvests(harvests));
      })
      .field("axis", &PlantStageAxis::axis);

  // The argument types must match the EventPlantHarvestable and EventPlantHarvest aliases, as
  // these are the types of the component's two event fields.
  registerEvent<uint32_t, PlantStagePtr>(state, "EventPlantHarvestable");
  registerEvent<uint32_t, PlantStagePtr, PlantHarvest>(state, "EventPlantHarvest");
  componentType<PlantComponent>(state, "PlantComponent")
      // These three decide what the plant's update does, which the plant systems keep a record of.
      // The list is handed out by reference: what scripts write through it, now or later, the list
      // reports itself.
      .property(
          "stages", [](PlantComponent& plant) -> PlantStageList& { return plant.stages; },
          [](PlantComponent& plant, const PlantStageList& stages) { plant.stages = stages; })
      .property(
          "stageIndex", [](const PlantComponent& plant) { return plant.stageIndex; },
          [](PlantComponent& plant, int16_t index) {
            // A bare write: no exit, no enter, no new variant and no range check. With 3 stages,
            // writing 5 leaves the plant without a current stage. Scripts that want the hooks to
            // run call setStage.
            plant.stageIndex = index;
            plant.touched();
          })
      .field("area", &PlantComponent::area)
      .field("variations", &PlantComponent::variations)
      .field("variant", &PlantComponent::variant)
      .field("life", &PlantComponent::life)
      .field("revives", &PlantComponent::revives)
      .property(
          "growthRate", [](const PlantComponent& plant) { return plant.growthRate; },
          [](PlantComponent& plant, float rate) {
            // Takes effect from the next update, on the time still left: a timer with 1000 ms
            // remaining runs out after 500 ms of frames at a rate of 2.
            plant.growthRate = rate;
            plant.touched();
          })
      .field("dropPosition", &PlantComponent::dropPosition)
      .field("fluids", &PlantComponent::fluids)
      .field("onHarvestable", &PlantComponent::onHarvestable)
      .field("onHarvest", &PlantComponent::onHarvest)
      .readonly("stage", [](const PlantComponent& plant) { return plant.stagePtr(); })
      .fn("setStage", &PlantComponent::setStage)
      .fn("initialize", &PlantComponent::initialize)
      .fn("exitStage", &PlantComponent::exitStage)
      .fn("canGrow", &PlantComponent::canGrow)
      .fn("update", &PlantComponent::update);

  // getPlant needs an entity that has a plant, as it goes through get and has no null result.
  state.usertype<Entity>()
      .fn("getPlant", [](Entity& entity) -> PlantComponent& { return entity.get<PlantComponent>(); })
      .fn("addPlant", &addPlant);
}

}  // namespace torvo
