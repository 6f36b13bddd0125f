#pragma once

// Grows and harvests the plants that scripts hand it. Scripts make one (PlantSystem.new), add
// plant entities, call update from their own update hook and harvest when a plant is harvested;
// growth is the current stage's business, the system decides what a harvest does.
//
// A plant component knows the systems that list it and leaves them when it is deleted (its entity
// freed, or the component removed or replaced): its entries are passed over and dropped at the
// next update instead of being followed into freed memory.

#include "base/time/Time.h"
#include "base/time/Timer.h"
#include "binding/Binding.h"
#include "core/plant/PlantStage.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace torvo {

class Entity;
struct PlantComponent;

class PlantSystem {
public:
  // `harvestEvent`: the scripts' harvest notice (an object with `invoke`), `architect`: the object
  // with `dropLoot`; either may be empty or nil.
  PlantSystem(binding::Object harvestEvent, binding::Object architect);
  PlantSystem(const PlantSystem&) = delete;
  PlantSystem& operator=(const PlantSystem&) = delete;
  ~PlantSystem();
  // From the Lua globals GameEvents.plantHarvested and architect, read now and kept.
  static std::unique_ptr<PlantSystem> fromGlobals(lua_State* L);

  // Enters the plant's current stage again and appends it (the same plant may be added twice).
  // The lookup error when the entity has no plant component.
  void add(Entity& entity);
  // Erases the first entry of the entity's plant component.
  void remove(Entity& entity);
  // Updates every plant; a plant added meanwhile is updated in the same walk. A plant whose
  // update throws is logged and the walk goes on.
  void update(FrameTime time);
  // Applies the current stage's rule for the type and fluid: harvest notice, onHarvest or loot
  // drop, then regrowth into the rule's stage or removal. True when the plant was removed. A
  // null entity does nothing.
  bool harvest(Entity* entity, PlantComponent& plant, PlantHarvestTypes type, FluidType fluid);

  // Empties every entry of the plant, which is being deleted.
  void forget(const PlantComponent& plant);

  std::vector<PlantComponent*> plants;  // null: a plant deleted since the last update
  binding::Object harvestEvent;
  binding::Object architect;

private:
  // What the update of one entry of `plants` does, read from the plant when it changed (see
  // PlantChanges). The walk then reads these records in order and the timers of growing plants,
  // and goes to the plant itself only when its timer runs out: following every plant to its stage
  // list and stage costs a cache miss each, which made the walk grow faster than the garden.
  struct Growth {
    enum Kind : uint8_t { Idle, Counting, Other };

    PlantComponent* plant = nullptr;  // the plant the record was taken from; null: none yet
    Timer* timer = nullptr;           // Counting: the current stage's timer (pool memory: never freed)
    float rate = 0;                   // Counting: the plant's growth rate
    uint32_t slot = 0;                // the plant's PlantChanges slot, and its count when the record
    uint32_t count = 0;               //   was taken
    int16_t next = 0;                 // Counting: the stage the timer leads to
    Kind kind = Idle;                 // Idle: the update does nothing; Other: the stage's own update
  };

  // Whether the record of entry i still says what the plant's update does.
  bool current(const Growth& growth, const PlantComponent* plant) const;
  void take(Growth& growth, PlantComponent& plant);
  // Drops every record when a stage's way on was written since they were taken.
  void followEpoch();
  void grow(PlantComponent& plant, int16_t next);
  void warn(const PlantComponent& plant, const std::exception& error);
  void dropLoot(Entity& entity, const PlantComponent& plant, const std::string& loot);

  std::vector<Growth> growth_;  // by entry of `plants` while both have the same length
  uint32_t epoch_ = 0;  // the PlantChanges epoch the records were taken in
};

}  // namespace torvo
