#pragma once

// Makes an entity a growing plant: its own clones of the growth stages, the current stage, a look
// variant per stage, and the events of becoming harvestable and being harvested. The plant system
// updates registered plants; scripts change stages through setStage.

#include "base/Event.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "core/Component.h"
#include "core/plant/PlantChanges.h"
#include "core/plant/PlantStage.h"
#include "core/plant/PlantStageList.h"

#include <cstdint>
#include <vector>

namespace torvo {

class PlantSystem;

// (plant entity, the stage entered)
using EventPlantHarvestable = Event<uint32_t, PlantStagePtr>;
// (plant entity, the current stage, the rule that applied)
using EventPlantHarvest = Event<uint32_t, PlantStagePtr, PlantHarvest>;

struct PlantComponent : ComponentKind<PlantComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "plant";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  // The stages are compared and patched by nobody: each plant owns clones that its life changes.
  static constexpr auto fields() {
    return std::tuple{&PlantComponent::stageIndex, &PlantComponent::area,     &PlantComponent::variations,
                      &PlantComponent::variant,    &PlantComponent::life,     &PlantComponent::revives,
                      &PlantComponent::growthRate, &PlantComponent::dropPosition, &PlantComponent::fluids};
  }

  PlantComponent() : stages(PlantChanges::acquire()) {}
  // Clones every stage; the events start without listeners and the entity is set by the init hook.
  PlantComponent(const PlantComponent& other);
  PlantComponent& operator=(const PlantComponent&) = delete;
  // Leaves the plant systems it is in, which then pass over its entries.
  ~PlantComponent() override;

  // The current stage; null while stageIndex names none.
  PlantStage* stage() const { return hasStage(stageIndex) ? stages[static_cast<size_t>(stageIndex)].get() : nullptr; }
  PlantStagePtr stagePtr() const { return hasStage(stageIndex) ? stages[static_cast<size_t>(stageIndex)] : nullptr; }
  bool hasStage(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < stages.size(); }

  // Exits the current stage when the index differs, makes the index current, rolls the variant,
  // enters the stage and fires onHarvestable when it has harvest rules. An index that names no
  // stage throws std::out_of_range and changes nothing; so does a plant whose entity is not live.
  void setStage(int16_t index);
  // setStage with the current index: re-enters the stage.
  void initialize() { setStage(stageIndex); }
  void exitStage();
  bool canGrow() const;
  void update(FrameTime time);
  // Rolls a new variant and points the current stage's region at it (plants with 2 or more
  // variations only).
  void refreshVariant();

  // Code that writes stageIndex or growthRate, or a stage's nextStage, of a plant a plant system
  // lists says so here: the system keeps its own record of what the plant's update does. setStage,
  // loading a record, the scripts' writes and the stage list itself say so themselves.
  void touched() const { stages.touched(); }

  void create(Entity& entity) override;
  void patch(const Component& oldPrototype, const Component& newPrototype) override;
  void releaseScripts(lua_State* L) override;
  // 8 bytes (variant, life, stageIndex, growthRate) and the current stage's state. A saved stage
  // index that names no stage fails the record: logged, and the plant keeps its state.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  // What a stage change reads (and the plant systems after it) comes first, within one cache line
  // from the component's start: in a large garden the line is seldom in cache when a timer runs out.
  uint32_t entity = 0;
  int16_t stageIndex = 0;
  uint8_t variations = 0;
  uint8_t variant = 0;
  PlantStageList stages;  // holds this plant's count in PlantChanges
  int16_t revives = 0;
  uint8_t life = 0;
  float growthRate = 1.0f;
  Vector area;
  Vector dropPosition;
  std::vector<uint8_t> fluids;
  EventPlantHarvestable onHarvestable;
  EventPlantHarvest onHarvest;

private:
  friend class PlantSystem;
  std::vector<PlantSystem*> systems_;  // the systems that list this plant
};

}  // namespace torvo
