/*
 * Grows plants through two parallel lists: the plants themselves and a small record of what
 * updating each one does. The walk trusts a record only while its plant, change count and epoch
 * still match, and otherwise takes it from the plant again. Stage changes and harvests run scripts
 * that may add, remove or delete plants in the middle of a walk, so entries are reached by index
 * and deleted plants become null until the next update. Harvesting is separate from the walk and
 * ends in regrowth or in the entity's destruction.
 */
#include "system/plant/PlantSystem.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/plant/PlantChanges.h"
#include "core/plant/PlantComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace torvo {

namespace {

// The script component that knows which realm an entity is in.
constexpr uint32_t LocationCid = 0x0bf5a9a6;

}  // namespace

PlantSystem::PlantSystem(binding::Object notice, binding::Object dropper)
    : harvestEvent(std::move(notice)), architect(std::move(dropper)) {}

// Both globals are read once, here, so assigning them later does not reach a system already made.
// GameEvents has to be a table by then; a nil architect is accepted and simply means no loot is
// dropped.
std::unique_ptr<PlantSystem> PlantSystem::fromGlobals(lua_State* L) {
  const binding::Object events = binding::StateView(L).global("GameEvents");
  if (events.type() != LUA_TTABLE) throw std::runtime_error("PlantSystem.new: the global GameEvents is not a table");
  return std::make_unique<PlantSystem>(detail::fieldOf(events, "plantHarvested"), binding::StateView(L).global("architect"));
}

// Plants keep pointers back to the systems that list them; these are taken out here so that a
// plant deleted later does not call into a destroyed system.
PlantSystem::~PlantSystem() {
  for (PlantComponent* plant : plants) {
    if (plant != nullptr) std::erase(plant->systems_, this);
  }
}

void PlantSystem::add(Entity& entity) {
  auto& plant = entity.get<PlantComponent>();
  plant.initialize();
  // A blank record names no plant, so the next walk fills it. When the lengths already differ none
  // is added, and update rebuilds the records.
  if (growth_.size() == plants.size()) growth_.emplace_back();
  plants.push_back(&plant);
  if (std::find(plant.systems_.begin(), plant.systems_.end(), this) == plant.systems_.end()) plant.systems_.push_back(this);
}

void PlantSystem::remove(Entity& entity) {
  auto& plant = entity.get<PlantComponent>();
  auto found = std::find(plants.begin(), plants.end(), &plant);
  if (found == plants.end()) return;
  // Goes before the erase from plants, because the comparison needs both lengths as they were and
  // the offset needs a valid iterator.
  if (growth_.size() == plants.size()) growth_.erase(growth_.begin() + (found - plants.begin()));
  plants.erase(found);
  // The plant may be listed twice; it lets go of this system only with its last entry.
  if (std::find(plants.begin(), plants.end(), &plant) == plants.end()) std::erase(plant.systems_, this);
}

// Writes null instead of erasing, so the indexes of a walk in progress stay valid.
void PlantSystem::forget(const PlantComponent& plant) {
  std::replace(plants.begin(), plants.end(), const_cast<PlantComponent*>(&plant), static_cast<PlantComponent*>(nullptr));
}

void PlantSystem::update(FrameTime time) {
  profiler::Zone zone("PlantSystem::update");
  // The records move with their entries; entries that code outside changed are taken anew.
  if (growth_.size() == plants.size()) {
    // Closes the gaps in both lists in step: plants A, null, C with records a, b, c become A, C
    // with a, c.
    size_t kept = 0;
    for (size_t i = 0; i < plants.size(); ++i) {
      if (plants[i] == nullptr) continue;
      plants[kept] = plants[i];
      if (kept != i) growth_[kept] = growth_[i];
      ++kept;
    }
    plants.resize(kept);
    growth_.resize(kept);
  } else {
    std::erase(plants, nullptr);
    growth_.assign(plants.size(), Growth{});
  }
  followEpoch();
  // By index, the length read again each step: stage changes reach scripts, which may add and
  // remove plants meanwhile (a plant deleted meanwhile leaves a null entry behind).
  // The timers are asked for some entries before the walk gets there (a hint only).
  constexpr size_t Ahead = 24;
  const float elapsed = time.milliseconds;
  for (size_t i = 0; i < plants.size(); ++i) {
    PlantComponent* plant = plants[i];
    if (plant == nullptr) continue;
    // Scripts may have changed the list's length since the last step. A record that ends up beside
    // another plant fails current() and is taken anew.
    if (growth_.size() != plants.size()) growth_.resize(plants.size());
    if (i + Ahead < growth_.size()) __builtin_prefetch(growth_[i + Ahead].timer, 1, 3);
    Growth& growth = growth_[i];
    if (!current(growth, plant)) take(growth, *plant);
    switch (growth.kind) {
      case Growth::Idle: break;
      case Growth::Counting: {
        // PlantStageTimer::update, with what it asks of the plant taken from the record.
        Timer& timer = *growth.timer;
        // A timer that has already run out is not advanced again. Otherwise time is scaled by the
        // growth rate: 20 ms at rate 1.5 counts as 30.
        if (timer.expired() || timer.update(growth.rate * elapsed)) {
          // The scripts behind this call may add plants and so reallocate growth_, after which the
          // growth reference is dead; the code below indexes the vector again.
          grow(*plant, growth.next);
          followEpoch();
          // Taken again while the plant is at hand, unless the scripts the change reached
          // dropped or moved the entry.
          if (i < plants.size() && plants[i] == plant && i < growth_.size()) take(growth_[i], *plant);
        }
        break;
      }
      case Growth::Other:
        try {
          plant->update(time);
        } catch (const std::exception& error) {
          warn(*plant, error);
        }
        followEpoch();
        break;
    }
  }
}

bool PlantSystem::current(const Growth& growth, const PlantComponent* plant) const {
  return growth.plant == plant && growth.count == PlantChanges::count(growth.slot);
}

// Clears only the plant pointer, which makes current() fail for each record while keeping growth_
// as long as plants.
void PlantSystem::followEpoch() {
  if (epoch_ == PlantChanges::epoch()) return;
  epoch_ = PlantChanges::epoch();
  for (Growth& growth : growth_) growth.plant = nullptr;
}

void PlantSystem::take(Growth& growth, PlantComponent& plant) {
  growth.plant = &plant;
  growth.slot = plant.stages.changeSlot();
  growth.count = PlantChanges::count(growth.slot);
  growth.timer = nullptr;
  PlantStage* stage = plant.stage();
  // Compares exact types: a class derived from one of these may have its own update, so it falls
  // through to Other and that update is called.
  if (stage == nullptr || typeid(*stage) == typeid(PlantStage) || typeid(*stage) == typeid(PlantStageAxis)) {
    growth.kind = Growth::Idle;
  } else if (typeid(*stage) != typeid(PlantStageTimer)) {
    growth.kind = Growth::Other;  // a kind of stage this record does not know
  } else if (!stage->canGrow() || !plant.hasStage(stage->nextStage)) {
    growth.kind = Growth::Idle;  // the timer neither counts nor moves the plant on
  } else {
    growth.kind = Growth::Counting;
    growth.timer = static_cast<PlantStageTimer&>(*stage).timer.get();
    growth.rate = plant.growthRate;
    growth.next = stage->nextStage;
  }
}

// A failing stage change is logged here, so one plant cannot stop the walk for the rest.
void PlantSystem::grow(PlantComponent& plant, int16_t next) {
  try {
    plant.setStage(next);
  } catch (const std::exception& error) {
    warn(plant, error);
  }
}

void PlantSystem::warn(const PlantComponent& plant, const std::exception& error) {
  const Entity* entity = EntityManager::instance().get(plant.entity);
  LOG_WARN << "Growing " << (entity != nullptr ? toString(*entity) : "plant " + std::to_string(plant.entity))
           << " failed: " << error.what();
}

// Without a matching rule the plant is removed straight away, with no notice and no loot.
bool PlantSystem::harvest(Entity* entity, PlantComponent& plant, PlantHarvestTypes type, FluidType fluid) {
  profiler::Zone zone("PlantSystem::harvest");
  if (entity == nullptr) return false;
  // Held for the whole harvest: the scripts called below may change the plant's stages.
  const PlantStagePtr stage = plant.stagePtr();
  const PlantHarvest* found = stage != nullptr ? stage->getHarvest(type, fluid) : nullptr;
  if (found != nullptr) {
    // A copy, because the scripts called below may change the stage's rules while this one is
    // still needed.
    const PlantHarvest rule = *found;
    if (harvestEvent.valid() && harvestEvent.type() != LUA_TNIL) {
      const binding::Object invoke = detail::fieldOf(harvestEvent, "invoke");
      callLua("plantHarvested Error", binding::ProtectedFunction(invoke), harvestEvent, entity);
    }
    // A plant with its own onHarvest handlers drops nothing by itself; the rule's loot is then up
    // to them.
    if (!plant.onHarvest.empty()) {
      plant.onHarvest.invoke(entity->id, stage, rule);
    } else if (!rule.loot.empty()) {
      dropLoot(*entity, plant, rule.loot);
    }
    // A stage of -1 means no regrowth. Otherwise the target must exist and either ask for no
    // revives or find some left on the plant: with revives 1 on the stage and 0 on the plant, the
    // plant is removed.
    if (rule.stage != -1) {
      if (!plant.hasStage(rule.stage)) {
        LOG_WARN << "Harvesting " << toString(*entity) << ": the rule leads to stage " << rule.stage << " of "
                 << plant.stages.size() << "; the plant is removed";
      } else if (plant.stages[static_cast<size_t>(rule.stage)]->revives == 0 || plant.revives > 0) {
        plant.setStage(rule.stage);
        return false;
      }
    }
  }
  plant.exitStage();
  EntityManager::instance().destroy(entity->id);
  return true;
}

void PlantSystem::dropLoot(Entity& entity, const PlantComponent& plant, const std::string& loot) {
  const Vector& position = entity.get<TransformComponent>().position;
  const Vector at(position.x + plant.dropPosition.x, position.y + plant.dropPosition.y);
  const binding::Object realmField = detail::fieldOf(entity.getScript(LocationCid), "realm");
  // An entity without a numeric realm drops its loot in realm 0.
  const int64_t realm = realmField.type() == LUA_TNUMBER ? binding::detail::toInteger(realmField.as<double>()) : 0;
  if (architect.valid() && architect.type() != LUA_TNIL) {
    callLuaMethod<binding::Object>(architect, "dropLoot", static_cast<int32_t>(realm), at, loot);
  }
}

}  // namespace torvo
