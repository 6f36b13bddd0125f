// The Lua faces of the machine components, their enums and their prefab readers
// (Entity:addConsumer, addFabricator, addFarming, addResearch, addHusbandry).

#include "core/machine/MachineLua.h"

#include "base/EventLua.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/machine/MachineComponents.h"
#include "core/render/TableKeys.h"

#include <cmath>

namespace torvo {

namespace {

// An enum key: a whole number gives its value (kept in T's width), anything else 0.
template <class T>
T enumKey(const binding::Object& table, const char* key) {
  // Infinity equals its own floor, so the finite test is what stops it. 2.0 gives 2, while 2.5 and
  // a missing key give 0.
  double number = 0;
  if (!keys::read(table, key, number) || !std::isfinite(number) || number != std::floor(number)) return T{};
  return static_cast<T>(binding::detail::toInteger(number));
}

// A plain key: the value as a number whatever it holds (a numeric string gives its number,
// anything else 0).
float plainNumber(const binding::Object& table, const char* key) {
  // When the key gives nothing the method returns before the pop; otherwise the pushed value must
  // be popped again to keep the Lua stack level.
  if (!keys::push(table, key)) return 0;
  lua_State* L = table.lua();
  // lua_tonumber leaves the value on the stack unchanged and gives 0 when it cannot convert: "1.5"
  // reads as 1.5, true as 0.
  const auto number = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return number;
}

// Fills a fresh component from the prefab table and hands it to the entity last, so it is complete
// when the entity takes ownership. efficiency is not read here and stays 1.
ConsumerComponent& addConsumer(Entity& entity, binding::Table table) {
  auto consumer = std::make_unique<ConsumerComponent>();
  keys::read(table, "activePower", consumer->activePower);
  keys::read(table, "isAutonomous", consumer->isAutonomous);
  keys::read(table, "idlePower", consumer->idlePower);
  // addState adds to the default On bit instead of replacing it: Powered (2) gives 3, and 0 leaves
  // 1. The event it fires reaches nobody, because the new component has no listeners yet.
  if (keys::has(table, "state")) consumer->addState(enumKey<ConsumerState>(table, "state"));
  // The handler listens only on clones: the prototype itself never fires it.
  if (keys::has(table, "onStateChange")) consumer->defaultOnStateChange = table.get<binding::Object>("onStateChange");
  return entity.set(std::move(consumer));
}

// speed and site become 0 when their keys are missing, since both helpers return a value in every
// case and that value is assigned over the default.
FabricatorComponent& addFabricator(Entity& entity, binding::Table table) {
  auto fabricator = std::make_unique<FabricatorComponent>();
  fabricator->speed = plainNumber(table, "speed");
  fabricator->site = enumKey<uint16_t>(table, "site");
  keys::read(table, "recipe", fabricator->recipe);
  keys::read(table, "canChangeRecipe", fabricator->canChangeRecipe);
  keys::read(table, "autoSelectRecipe", fabricator->autoSelectRecipe);
  return entity.set(std::move(fabricator));
}

// Only the offset comes from the table; plant starts at 0 and toolType at None.
FarmingComponent& addFarming(Entity& entity, binding::Table table) {
  auto farming = std::make_unique<FarmingComponent>();
  // Without a Vector under "offset" the station works at its own position.
  keys::read(table, "offset", farming->offset);
  return entity.set(std::move(farming));
}

// A missing, fractional or non-numeric type ends up as 0, which is Player. The type is not part of
// the saved data, so it has to come from here, from a copy or from a script.
ResearchComponent& addResearch(Entity& entity, binding::Table table) {
  auto research = std::make_unique<ResearchComponent>();
  research->type = enumKey<ResearcherType>(table, "type");
  research->speed = plainNumber(table, "speed");
  return entity.set(std::move(research));
}

}  // namespace

void exposeMachineComponents(binding::StateView state) {
  // Active is the other three bits together: 1 + 2 + 4 = 7. A script that adds or removes Active
  // therefore acts on all of them at once.
  state.enumeration("ConsumerState", {{"On", ConsumerState::On},
                                      {"Powered", ConsumerState::Powered},
                                      {"Running", ConsumerState::Running},
                                      {"Active", ConsumerState::Active}});
  // Each station is a bit of its own, so a fabricator's site can combine several: Forge and
  // Refiner make 2 + 32 = 34. All of them together are 2047, which fits the 16-bit field.
  state.enumeration("CraftSite", {{"None", CraftSite::None},
                                  {"Player", CraftSite::Player},
                                  {"Forge", CraftSite::Forge},
                                  {"LavaForge", CraftSite::LavaForge},
                                  {"Assembler", CraftSite::Assembler},
                                  {"Infuser", CraftSite::Infuser},
                                  {"Refiner", CraftSite::Refiner},
                                  {"Compressor", CraftSite::Compressor},
                                  {"Distiller", CraftSite::Distiller},
                                  {"Foldery", CraftSite::Foldery},
                                  {"Elementalizer", CraftSite::Elementalizer},
                                  {"Byproduct", CraftSite::Byproduct}});
  // Plain values, not bits, unlike the two enums above.
  state.enumeration("ResearcherType", {{"Player", ResearcherType::Player}, {"Foldery", ResearcherType::Foldery}});
  // The argument types must match those of EventConsumerStateChange, the type of the onStateChange
  // field exposed below.
  registerEvent<uint32_t, ConsumerState, ConsumerState>(state, "EventConsumerStateChange");

  // `state` is bound as the bare member, so assigning it fires no event; scripts that want
  // listeners such as the overlay to follow must use addState and removeState. The readonly
  // entries are worked out on each read: with idlePower 5 and activePower 20, demand is 20 while
  // Running is set and 5 otherwise.
  componentType<ConsumerComponent>(state, "ConsumerComponent")
      .field("state", &ConsumerComponent::state)
      .field("isAutonomous", &ConsumerComponent::isAutonomous)
      .field("idlePower", &ConsumerComponent::idlePower)
      .field("activePower", &ConsumerComponent::activePower)
      .field("efficiency", &ConsumerComponent::efficiency)
      .field("onStateChange", &ConsumerComponent::onStateChange)
      .field("defaultOnStateChange", &ConsumerComponent::defaultOnStateChange)
      .readonly("isOn", [](const ConsumerComponent& c) { return c.isOn(); })
      .readonly("isPowered", [](const ConsumerComponent& c) { return c.isPowered(); })
      .readonly("isRunning", [](const ConsumerComponent& c) { return c.isRunning(); })
      .readonly("isActive", [](const ConsumerComponent& c) { return c.isActive(); })
      .readonly("canRun", [](const ConsumerComponent& c) { return c.canRun(); })
      .readonly("demand", [](const ConsumerComponent& c) { return c.demand(); })
      .fn("addState", &ConsumerComponent::addState)
      .fn("removeState", &ConsumerComponent::removeState)
      .meta(binding::Meta::ToString, &printed<ConsumerComponent>);
  // recipeIcon is left out, because the overlay system fills it in. There is no ToString entry, as
  // no stream operator is declared for this component or for the farming one.
  componentType<FabricatorComponent>(state, "FabricatorComponent")
      .field("recipe", &FabricatorComponent::recipe)
      .field("speed", &FabricatorComponent::speed)
      .field("site", &FabricatorComponent::site)
      .field("canChangeRecipe", &FabricatorComponent::canChangeRecipe)
      .field("autoSelectRecipe", &FabricatorComponent::autoSelectRecipe);
  // toolTimer is open to scripts although the component's fields() leaves it out as running state.
  componentType<FarmingComponent>(state, "FarmingComponent")
      .field("plant", &FarmingComponent::plant)
      .field("toolType", &FarmingComponent::toolType)
      .field("toolTimer", &FarmingComponent::toolTimer)
      .field("offset", &FarmingComponent::offset);
  // The percentage map itself is not exposed; scripts reach it by key through the two methods.
  // What they read back is the 8-bit value, so setting 256 reads as 0, the same as a key never
  // set.
  componentType<ResearchComponent>(state, "ResearchComponent")
      .field("type", &ResearchComponent::type)
      .field("timer", &ResearchComponent::timer)
      .field("isActive", &ResearchComponent::isActive)
      .field("checkItems", &ResearchComponent::checkItems)
      .field("speed", &ResearchComponent::speed)
      .field("total", &ResearchComponent::total)
      .fn("getPercentage", &ResearchComponent::getPercentage)
      .fn("setPercentage", &ResearchComponent::setPercentage)
      .meta(binding::Meta::ToString, &printed<ResearchComponent>);
  // Scripts assign the creature's entity id to `monster`; 0, the default, prints as a bare id.
  componentType<HusbandryComponent>(state, "HusbandryComponent")
      .field("monster", &HusbandryComponent::monster)
      .meta(binding::Meta::ToString, &printed<HusbandryComponent>);

  // The lambdas spell out a reference as return type, since a deduced one would be a value and
  // copy the component. For a consumer that copy would also subscribe the default handler again,
  // and changes made by the script would miss the entity's own component. addHusbandry takes no
  // table, as it has no prefab values to read.
  state.usertype<Entity>()
      .fn("getConsumer", [](Entity& e) -> ConsumerComponent& { return e.get<ConsumerComponent>(); })
      .fn("getFabricator", [](Entity& e) -> FabricatorComponent& { return e.get<FabricatorComponent>(); })
      .fn("getFarming", [](Entity& e) -> FarmingComponent& { return e.get<FarmingComponent>(); })
      .fn("getResearch", [](Entity& e) -> ResearchComponent& { return e.get<ResearchComponent>(); })
      .fn("getHusbandry", [](Entity& e) -> HusbandryComponent& { return e.get<HusbandryComponent>(); })
      .fn("addConsumer", &addConsumer)
      .fn("addFabricator", &addFabricator)
      .fn("addFarming", &addFarming)
      .fn("addResearch", &addResearch)
      .fn("addHusbandry", [](Entity& e) -> HusbandryComponent& { return e.set(std::make_unique<HusbandryComponent>()); });
}

}  // namespace torvo
