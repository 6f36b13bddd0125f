/*
 * Gives the stage kinds their behaviour as hooks called by the plant component that owns them. On
 * a change of stage the component runs exit on the old one and enter on the new one. A timer stage
 * closes the loop: its update counts down and calls the component's setStage, which starts the
 * next stage. A plain or axis stage waits until something else moves the plant on.
 */
#include "core/plant/PlantStage.h"

#include "base/HashedString.h"
#include "base/math/Random.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/image/Atlases.h"
#include "core/plant/PlantComponent.h"
#include "core/render/RenderComponent.h"

namespace torvo {

// ---- PlantStage --------------------------------------------------------------------------------

PlantStage::PlantStage(std::string key, int16_t next, int16_t stageRevives, std::vector<PlantHarvest> rules)
    : atlasKey(std::move(key)),
      atlas(atlases::get(HashString(atlasKey))),
      nextStage(next),
      harvests(std::move(rules)),
      revives(stageRevives) {}

// Every kind has to override this with its own type; a kind that did not would be copied as a
// plain stage and lose its timer or axis.
PlantStagePtr PlantStage::clone() const { return std::make_shared<PlantStage>(*this); }

void PlantStage::enter(Entity& entity, PlantComponent&) { entity.get<RenderComponent>().atlas = atlas; }

void PlantStage::exit(Entity&, PlantComponent& plant) {
  // The stage's number acts as a switch: a stage with revives of 5 still costs the plant 1. The
  // plant's count has no floor and can go below 0.
  if (revives > 0) plant.revives = static_cast<int16_t>(plant.revives - 1);
}

void PlantStage::update(PlantComponent&, FrameTime, float) {}

const PlantHarvest* PlantStage::getHarvest(PlantHarvestTypes type, FluidType fluid) const {
  const auto wanted = static_cast<uint8_t>(type);
  for (const PlantHarvest& rule : harvests) {
    // A rule of type 17 (Manual and Shears) answers 1, 16 or 17 but not 2. Asking for None matches
    // any rule with the right fluid. The result points into harvests and dangles once that vector
    // changes.
    if ((static_cast<uint8_t>(rule.type) & wanted) == wanted && rule.fluid == fluid) return &rule;
  }
  return nullptr;
}

bool PlantStage::fitsAxis(const Entity&, PlacementAxisType) const { return true; }

void PlantStage::serialize(WriteStream&) const {}

void PlantStage::deserialize(ReadStream&) {}

// ---- PlantStageTimer ---------------------------------------------------------------------------

PlantStageTimer::PlantStageTimer(std::string key, IntRange time, int16_t next, int16_t stageRevives,
                                 std::vector<PlantHarvest> rules)
    : PlantStage(std::move(key), next, stageRevives, std::move(rules)), growTime(time) {
  // Gives the stage a duration even if it is updated before it was ever entered; enter draws
  // again.
  startTimer();
}

PlantStagePtr PlantStageTimer::clone() const { return std::make_shared<PlantStageTimer>(*this); }

void PlantStageTimer::startTimer() {
  timer->reset(static_cast<float>(Generator::instance().getRange(growTime)));
}

void PlantStageTimer::enter(Entity& entity, PlantComponent& plant) {
  PlantStage::enter(entity, plant);
  startTimer();
}

void PlantStageTimer::update(PlantComponent& plant, FrameTime time, float growthRate) {
  // Tested before the countdown, so time does not run while the plant has nowhere to go.
  if (!plant.canGrow() || !plant.hasStage(nextStage)) return;
  // A timer at 0 reports no expiry of its own: a stage drawn with a duration of 0 would stay.
  const bool expired = timer->expired() || timer->update(growthRate * time.milliseconds);
  // Has to stay the last step: setStage runs hooks and listeners that may change the stage list
  // and destroy this very stage.
  if (expired) plant.setStage(nextStage);
}

void PlantStageTimer::serialize(WriteStream& out) const { out.append(*timer); }

// Replaces the duration drawn at construction with the saved total and remaining time.
void PlantStageTimer::deserialize(ReadStream& in) { *timer = in.read<Timer>(); }

// ---- PlantStageAxis ----------------------------------------------------------------------------

PlantStageAxis::PlantStageAxis(std::string key, PlacementAxisType stageAxis, int16_t next, int16_t stageRevives,
                               std::vector<PlantHarvest> rules)
    : PlantStage(std::move(key), next, stageRevives, std::move(rules)), axis(stageAxis) {}

PlantStagePtr PlantStageAxis::clone() const { return std::make_shared<PlantStageAxis>(*this); }

bool PlantStageAxis::fitsAxis(const Entity&, PlacementAxisType wanted) const { return wanted == axis; }

}  // namespace torvo
