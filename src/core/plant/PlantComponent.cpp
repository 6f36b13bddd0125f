/*
 * Runs a plant's life as a walk over its own list of stages. Stage changes with their hooks go
 * through setStage, which a timer stage also calls from inside update, so control can re-enter the
 * component while a stage is still running. Changes to the current index or growth rate are
 * followed by touched(), which moves the plant's count so that a plant system's record of it goes
 * stale. Loading a record puts the index and the stage's state back directly, without exit or
 * enter.
 */
#include "core/plant/PlantComponent.h"

#include "base/HashedString.h"
#include "base/math/Random.h"
#include "base/stream/DataStream.h"
#include "core/EntityManager.h"
#include "core/image/Atlases.h"
#include "system/plant/PlantSystem.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace torvo {

// The copy acquires a change slot of its own, since a shared one would mix the counts of two
// plants. It also starts with an empty systems_, so no plant system lists it yet.
PlantComponent::PlantComponent(const PlantComponent& other)
    : ComponentKind(other),
      stageIndex(other.stageIndex),
      variations(other.variations),
      variant(other.variant),
      stages(PlantChanges::acquire()),
      revives(other.revives),
      life(other.life),
      growthRate(other.growthRate),
      area(other.area),
      dropPosition(other.dropPosition),
      fluids(other.fluids) {
  stages.reserve(other.stages.size());
  // A null entry is copied as null rather than dropped, so stageIndex and every nextStage keep
  // naming the same stages.
  for (const PlantStagePtr& stage : other.stages) stages.push_back(stage ? stage->clone() : nullptr);
}

PlantComponent::~PlantComponent() {
  for (PlantSystem* system : systems_) system->forget(*this);
  // The slot goes after the systems have forgotten the plant, because once released it may be
  // handed to the next plant created.
  PlantChanges::release(stages.changeSlot());
}

void PlantComponent::setStage(int16_t index) {
  // An index within the list whose entry is null is refused like one out of range.
  if (!hasStage(index) || !stages[static_cast<size_t>(index)]) {
    throw std::out_of_range("setStage: the plant has no stage " + std::to_string(index) + " (it has " +
                            std::to_string(stages.size()) + ")");
  }
  Entity* owner = EntityManager::instance().get(entity);
  if (owner == nullptr) throw std::out_of_range("setStage: the plant's entity " + std::to_string(entity) + " is not live");
  // Before exit and enter, which may throw halfway.
  touched();
  // Held here: the hooks and listeners below may change the stage list.
  if (index != stageIndex) {
    // Entering the current stage again skips exit, so initialize() spends no revive.
    if (PlantStagePtr current = stagePtr()) current->exit(*owner, *this);
    stageIndex = index;
  }
  // Must come before enter, which copies the stage's region to the render component; rolled later,
  // the new variant would not show.
  refreshVariant();
  PlantStagePtr entered = stages[static_cast<size_t>(index)];
  entered->enter(*owner, *this);
  // Fires on re-entry too, so initialize() on a stage with harvest rules calls the listeners
  // again.
  if (!entered->harvests.empty()) onHarvestable.invoke(entity, entered);
}

// Runs the exit hook and nothing more: stageIndex stays, so the stage remains current. Without a
// current stage it returns before the entity is looked up.
void PlantComponent::exitStage() {
  PlantStagePtr current = stagePtr();
  if (current == nullptr) return;
  Entity* owner = EntityManager::instance().get(entity);
  if (owner == nullptr) throw std::out_of_range("exitStage: the plant's entity " + std::to_string(entity) + " is not live");
  current->exit(*owner, *this);
}

bool PlantComponent::canGrow() const {
  const PlantStage* current = stage();
  return current != nullptr && current->canGrow();
}

// Without a share of the stage: a timer stage that moves the plant on returns right after.
void PlantComponent::update(FrameTime time) {
  if (PlantStage* current = stage()) current->update(*this, time, growthRate);
}

void PlantComponent::refreshVariant() {
  PlantStage* current = stage();
  if (variations <= 1 || current == nullptr) return;
  // A draw of exactly 1.0 gives `variations` itself, which would name the next stage's art.
  variant = static_cast<uint8_t>(std::clamp(Generator::instance().getInt(variations), 0, variations - 1));
  // Art is numbered from 1, in blocks of `variations` per stage: with 3 variations, stage 2 and
  // variant 1 give 2 * 3 + 1 + 1 = 8, the middle of that stage's 7 to 9.
  const int32_t number = stageIndex * variations + variant + 1;
  current->atlas = atlases::get(HashString(current->atlasKey + "-" + std::to_string(number)));
}

// Rolls the look but does not enter the stage; that takes initialize() or setStage.
void PlantComponent::create(Entity& owner) {
  entity = owner.id;
  refreshVariant();
}

void PlantComponent::releaseScripts(lua_State* L) {
  onHarvestable.releaseLua(L);
  onHarvest.releaseLua(L);
}

// The order of the appends is the record's format, and deserialize must read the same fields in
// the same order.
void PlantComponent::serialize(WriteStream& out) {
  out.append(variant);
  out.append(life);
  out.append(stageIndex);
  out.append(growthRate);
  if (const PlantStage* current = stage()) current->serialize(out);
}

void PlantComponent::deserialize(ReadStream& in) {
  // Read into locals first, so that a short record or an unknown stage throws before any member
  // has changed.
  const auto savedVariant = in.read<uint8_t>();
  const auto savedLife = in.read<uint8_t>();
  const auto savedIndex = in.read<int16_t>();
  const auto savedRate = in.read<float>();
  if (in.failed()) throw std::runtime_error("the plant record is cut short");
  // The stage's state that follows was written by a stage this plant does not have, so its size
  // is unknown: the record cannot be read on.
  if (!hasStage(savedIndex) || !stages[static_cast<size_t>(savedIndex)]) {
    throw std::out_of_range("saved stage " + std::to_string(savedIndex) + " of a plant with " +
                            std::to_string(stages.size()) + " stages");
  }
  variant = savedVariant;
  life = savedLife;
  stageIndex = savedIndex;
  growthRate = savedRate;
  touched();
  // The stage is not entered on loading: for a timer stage, enter would draw a new duration over
  // the saved one.
  stages[static_cast<size_t>(stageIndex)]->deserialize(in);
}

void PlantComponent::patch(const Component& oldPrototype, const Component& newPrototype) {
  ComponentKind::patch(oldPrototype, newPrototype);
  // The base patch may write stageIndex and growthRate, which are among fields(), without
  // reporting it.
  touched();
}

}  // namespace torvo
