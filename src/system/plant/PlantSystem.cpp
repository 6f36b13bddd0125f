#include "system/plant/PlantSystem.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/plant/PlantComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"

#include <algorithm>
#include <stdexcept>

namespace torvo {

namespace {

// The script component that knows which realm an entity is in.
constexpr uint32_t LocationCid = 0x0bf5a9a6;

}  // namespace

PlantSystem::PlantSystem(binding::Object notice, binding::Object dropper)
    : harvestEvent(std::move(notice)), architect(std::move(dropper)) {}

std::unique_ptr<PlantSystem> PlantSystem::fromGlobals(lua_State* L) {
  const binding::Object events = binding::StateView(L).global("GameEvents");
  if (events.type() != LUA_TTABLE) throw std::runtime_error("PlantSystem.new: the global GameEvents is not a table");
  return std::make_unique<PlantSystem>(detail::fieldOf(events, "plantHarvested"), binding::StateView(L).global("architect"));
}

PlantSystem::~PlantSystem() {
  for (PlantComponent* plant : plants) {
    if (plant != nullptr) std::erase(plant->systems_, this);
  }
}

void PlantSystem::add(Entity& entity) {
  auto& plant = entity.get<PlantComponent>();
  plant.initialize();
  plants.push_back(&plant);
  if (std::find(plant.systems_.begin(), plant.systems_.end(), this) == plant.systems_.end()) plant.systems_.push_back(this);
}

void PlantSystem::remove(Entity& entity) {
  auto& plant = entity.get<PlantComponent>();
  auto found = std::find(plants.begin(), plants.end(), &plant);
  if (found == plants.end()) return;
  plants.erase(found);
  if (std::find(plants.begin(), plants.end(), &plant) == plants.end()) std::erase(plant.systems_, this);
}

void PlantSystem::forget(const PlantComponent& plant) {
  std::replace(plants.begin(), plants.end(), const_cast<PlantComponent*>(&plant), static_cast<PlantComponent*>(nullptr));
}

void PlantSystem::update(FrameTime time) {
  profiler::Zone zone("PlantSystem::update");
  std::erase(plants, nullptr);
  // By index, the length read again each step: stage changes reach scripts, which may add and
  // remove plants meanwhile (a plant deleted meanwhile leaves a null entry behind).
  for (size_t i = 0; i < plants.size(); ++i) {
    PlantComponent* plant = plants[i];
    if (plant == nullptr) continue;
    try {
      plant->update(time);
    } catch (const std::exception& error) {
      const Entity* entity = EntityManager::instance().get(plant->entity);
      LOG_WARN << "Growing " << (entity != nullptr ? toString(*entity) : "plant " + std::to_string(plant->entity))
               << " failed: " << error.what();
    }
  }
}

bool PlantSystem::harvest(Entity* entity, PlantComponent& plant, PlantHarvestTypes type, FluidType fluid) {
  profiler::Zone zone("PlantSystem::harvest");
  if (entity == nullptr) return false;
  // Held for the whole harvest: the scripts called below may change the plant's stages.
  const PlantStagePtr stage = plant.stagePtr();
  const PlantHarvest* found = stage != nullptr ? stage->getHarvest(type, fluid) : nullptr;
  if (found != nullptr) {
    const PlantHarvest rule = *found;
    if (harvestEvent.valid() && harvestEvent.type() != LUA_TNIL) {
      const binding::Object invoke = detail::fieldOf(harvestEvent, "invoke");
      callLua("plantHarvested Error", binding::ProtectedFunction(invoke), harvestEvent, entity);
    }
    if (!plant.onHarvest.empty()) {
      plant.onHarvest.invoke(entity->id, stage, rule);
    } else if (!rule.loot.empty()) {
      dropLoot(*entity, plant, rule.loot);
    }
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
  const int64_t realm = realmField.type() == LUA_TNUMBER ? binding::detail::toInteger(realmField.as<double>()) : 0;
  if (architect.valid() && architect.type() != LUA_TNIL) {
    callLuaMethod<binding::Object>(architect, "dropLoot", static_cast<int32_t>(realm), at, loot);
  }
}

}  // namespace torvo
