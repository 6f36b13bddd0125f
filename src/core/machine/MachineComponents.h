#pragma once

// The component kinds of working machines and creature keeping: consumers of power with an
// on/powered/running state, fabricators with a recipe, farming stations bound to a plant,
// research stations with progress per entity, and husbandry stations bound to a creature. The
// rules that drive them are game scripts; the overlay system shows a consumer's state.

#include "base/Event.h"
#include "base/math/Vector.h"
#include "base/time/Timer.h"
#include "core/Component.h"
#include "core/plant/PlantStage.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace torvo {

// Bits of a consumer's state.
enum class ConsumerState : uint8_t { On = 1, Powered = 2, Running = 4, Active = 7 };
// Kinds of crafting station, as bits.
enum class CraftSite : uint16_t {
  None = 0,
  Player = 1,
  Forge = 2,
  LavaForge = 4,
  Assembler = 8,
  Infuser = 16,
  Refiner = 32,
  Compressor = 64,
  Distiller = 128,
  Foldery = 256,
  Elementalizer = 512,
  Byproduct = 1024
};
enum class ResearcherType : uint8_t { Player = 0, Foldery = 1 };

// (consumer entity, new state, the bits that changed)
using EventConsumerStateChange = Event<uint32_t, ConsumerState, ConsumerState>;

struct ConsumerComponent : ComponentKind<ConsumerComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "consumer";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&ConsumerComponent::state, &ConsumerComponent::isAutonomous, &ConsumerComponent::idlePower,
                      &ConsumerComponent::activePower, &ConsumerComponent::efficiency};
  }

  ConsumerComponent() = default;
  // The values and the default handler, which becomes the copy's first Lua listener; the source's
  // other listeners and its entity stay behind.
  ConsumerComponent(const ConsumerComponent& other);
  ConsumerComponent& operator=(const ConsumerComponent&) = delete;

  bool has(ConsumerState bits) const { return (state & static_cast<uint8_t>(bits)) == static_cast<uint8_t>(bits); }
  bool isOn() const { return has(ConsumerState::On); }
  bool isPowered() const { return has(ConsumerState::Powered); }
  bool isRunning() const { return has(ConsumerState::Running); }
  bool isActive() const { return has(ConsumerState::Active); }
  bool canRun() const { return isOn() && isPowered(); }
  uint16_t demand() const { return isRunning() ? activePower : idlePower; }

  // Sets the bits when some are not set yet, then fires onStateChange (entity, state, bits).
  void addState(ConsumerState bits);
  // Clears the bits only when all of them are set, then fires onStateChange.
  void removeState(ConsumerState bits);

  void create(Entity& entity) override;
  void releaseScripts(lua_State* L) override;
  // 5 bytes: state, idlePower, activePower.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t entity = 0;
  uint8_t state = static_cast<uint8_t>(ConsumerState::On);
  bool isAutonomous = false;
  uint16_t idlePower = 0;
  uint16_t activePower = 0;
  float efficiency = 1.0f;
  EventConsumerStateChange onStateChange;
  binding::Object defaultOnStateChange;
};

struct FabricatorComponent : ComponentKind<FabricatorComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "fabricator";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&FabricatorComponent::recipe, &FabricatorComponent::speed, &FabricatorComponent::site,
                      &FabricatorComponent::canChangeRecipe, &FabricatorComponent::autoSelectRecipe};
  }

  FabricatorComponent() = default;
  // The icon is the overlay system's to resolve again for the copy.
  FabricatorComponent(const FabricatorComponent& other);
  FabricatorComponent& operator=(const FabricatorComponent&) = delete;

  // The recipe as a string. An empty saved recipe leaves the prototype's recipe in place.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  std::string recipe;
  float speed = 0;
  uint16_t site = 0;  // CraftSite bits
  bool canChangeRecipe = true;
  bool autoSelectRecipe = false;
  uint16_t recipeIcon = 0xFFFF;  // the recipe's product icon, once the overlay system found it
};

struct FarmingComponent : ComponentKind<FarmingComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "farming";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  // The tool timer is running state, not part of the kind's values.
  static constexpr auto fields() {
    return std::tuple{&FarmingComponent::plant, &FarmingComponent::toolType, &FarmingComponent::offset};
  }

  // 21 bytes: plant (an entity id), toolType, toolTimer, offset.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t plant = 0;
  PlantHarvestTypes toolType = PlantHarvestTypes::None;
  Timer toolTimer;
  Vector offset;
};

struct ResearchComponent : ComponentKind<ResearchComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "research";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr size_t MaxSavedEntries = 0xFFFF;
  static constexpr auto fields() {
    return std::tuple{&ResearchComponent::type,       &ResearchComponent::isActive, &ResearchComponent::percentages,
                      &ResearchComponent::checkItems, &ResearchComponent::speed,    &ResearchComponent::total};
  }

  // 0 for a key never set (nothing is inserted).
  int32_t getPercentage(uint32_t key) const;
  // Kept in 8 bits.
  void setPercentage(uint32_t key, int32_t value);

  // Section: speed, timer, isActive, u16 count, then per entry its key (an entity id) and value.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  ResearcherType type = ResearcherType::Player;
  Timer timer;
  bool isActive = false;
  absl::flat_hash_map<uint32_t, uint8_t> percentages;
  bool checkItems = true;
  float speed = 0;
  uint8_t total = 0;
};

struct HusbandryComponent : ComponentKind<HusbandryComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "husbandry";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&HusbandryComponent::monster}; }

  // 4 bytes: monster (an entity id).
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t monster = 0;
};

std::ostream& operator<<(std::ostream& out, const ConsumerComponent& component);
std::ostream& operator<<(std::ostream& out, const ResearchComponent& component);
std::ostream& operator<<(std::ostream& out, const HusbandryComponent& component);

}  // namespace torvo
