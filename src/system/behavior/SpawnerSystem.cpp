/*
 * Runs each spawner on its own timer and, at the end of a period, either creates one creature or
 * destroys all it has, depending on the world script's answer about the player. The component's
 * monsters list is the shared state: step adds ids, the onDestroy listeners take them out, and
 * callToArms reads it to hand out a target. Listeners are not part of the component, so loaded has
 * to attach them again after a load.
 */
#include "system/behavior/SpawnerSystem.h"

#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/ScriptCall.h"
#include "core/SystemManager.h"
#include "core/audio/Audio.h"
#include "core/behavior/leaves/Realm.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"
#include "core/behavior/BlackboardKeys.h"

#include <algorithm>

namespace torvo {

namespace {
const HashedString SpawnerName = HashString("Spawner");
const HashedString SpawnerKey = HashString("spawner");
const HashedString HomeKey = HashString("home");
using blackboard::TargetKey;
}  // namespace

SpawnerSystem* SpawnerSystem::get() {
  // The cast yields null both when nothing is registered and when the registered system has
  // another type.
  return dynamic_cast<SpawnerSystem*>(SystemManager::instance().getSystem(SpawnerName));
}

void SpawnerSystem::update(FrameTime) { reported_.clear(); }

void SpawnerSystem::updateFixed(FrameTime frameTime) {
  profiler::Zone zone("SpawnerSystem::updateFixed()");
  EntityManager& store = EntityManager::instance();
  // Spawning and despawning add and remove entities: walk a copy of the list.
  const std::vector<uint32_t> spawners = entities;
  for (const uint32_t id : spawners) {
    try {
      Entity* spawner = store.get(id);
      // An earlier spawner's step in this loop may have destroyed this one, so the copied id can
      // be stale.
      if (spawner == nullptr) continue;
      SpawnerComponent& component = spawner->get<SpawnerComponent>();
      // The timer is handled before step runs, so a step that throws waits for the next period
      // instead of being retried at once.
      if (!component.timer.updateRestart(frameTime)) continue;
      step(*spawner, component);
    } catch (const std::exception& error) {
      report(id, error.what());
    }
  }
}

// Makes at most one creature per call, so a spawner with a total of 3 needs three periods to fill
// up.
void SpawnerSystem::step(Entity& spawner, SpawnerComponent& component) {
  const binding::Object realm = realm::realmOf(spawner);
  const std::optional<binding::Object> world = callScriptMethod("World:get", realm::worldTable(), "get", realm);
  // Without a world, or without its answer, nothing can be decided this period.
  if (!world || !world->valid()) return;
  const Vector position = spawner.get<TransformComponent>().position;
  const std::optional<binding::Object> inRange =
      callScriptMethod("world:isPlayerWithinRange", *world, "isPlayerWithinRange", position, SpawnRange);
  if (!inRange || !inRange->valid()) return;
  EntityManager& store = EntityManager::instance();

  // Only a plain false counts as out of range; any other valid answer, such as a number, lets the
  // spawner go on creating.
  if (inRange->type() != LUA_TBOOLEAN || inRange->as<bool>()) {
    // The list holds living creatures: with a total of 3 and three ids nothing happens, and once
    // one is destroyed the next period makes one more.
    if (component.monsters.size() >= component.total) return;
    // Home is the centre computed for rendering, whereas the range check and the sound use the
    // transform's position.
    const Vector home = spawner.get<RenderComponent>().center;
    Entity* creature = store.create(HashString(component.monster), home);
    if (creature == nullptr) return;
    callScriptMethod("World:move", realm::worldTable(), "move", creature, realm::realmNumber(realm));
    // Listed before the blackboard is written, so a creature whose setup throws below still counts
    // towards the total and is not created over and over.
    component.monsters.push_back(creature->id);
    // Listening before the blackboard is read: a creature whose prefab lacks a behaviour still
    // leaves the list when it is destroyed.
    listen(*creature, spawner.id);
    BehaviorData& data = creature->get<BehaviorComponent>().data;
    data.setAs(SpawnerKey, BehaviorEntity{spawner.id});
    data.setAs(HomeKey, home);
    audio::start(component.sfx, position);
    return;
  }
  if (component.monsters.empty()) return;
  // Each destroy fires the creature's listener, which edits the live list.
  const std::vector<uint32_t> despawned = component.monsters;
  for (const uint32_t id : despawned) store.destroy(id);
  // Also drops ids that no longer name an entity, for which no listener fired.
  component.monsters.clear();
}

// Captures the spawner's id, not a pointer, because the spawner may be gone before its creature.
// Both the lookup and the search tolerate a miss, so it does not matter whether the id was already
// removed.
void SpawnerSystem::listen(Entity& creature, uint32_t spawnerId) {
  creature.onDestroy.listen([spawnerId](Entity& destroyed) {
    Entity* spawner = EntityManager::instance().get(spawnerId);
    SpawnerComponent* component = spawner != nullptr ? spawner->find<SpawnerComponent>() : nullptr;
    if (component != nullptr) {
      auto it = std::find(component->monsters.begin(), component->monsters.end(), destroyed.id);
      if (it != component->monsters.end()) component->monsters.erase(it);
    }
    return true;
  });
}

void SpawnerSystem::loaded() {
  EntityManager& store = EntityManager::instance();
  for (const uint32_t id : entities) {
    Entity* spawner = store.get(id);
    SpawnerComponent* component = spawner != nullptr ? spawner->find<SpawnerComponent>() : nullptr;
    if (component == nullptr) continue;
    for (const uint32_t monster : component->monsters) {
      if (Entity* creature = store.get(monster)) listen(*creature, id);
    }
  }
}

void SpawnerSystem::callToArms(const Entity& target, const Entity& spawner) {
  EntityManager& store = EntityManager::instance();
  for (const uint32_t id : spawner.get<SpawnerComponent>().monsters) {
    Entity* creature = id != 0 ? store.get(id) : nullptr;
    if (creature == nullptr) continue;
    BehaviorData& data = creature->get<BehaviorComponent>().data;
    // A target with id 0 counts as none; a creature already after someone keeps its target.
    if (data.getAs<BehaviorEntity>(TargetKey).id == 0) data.setAs(TargetKey, BehaviorEntity{target.id});
  }
}

void SpawnerSystem::report(uint32_t id, const char* what) {
  // Several fixed steps can fail within one frame; the id in the list keeps that to one log line.
  if (std::find(reported_.begin(), reported_.end(), id) != reported_.end()) return;
  reported_.push_back(id);
  const Entity* entity = EntityManager::instance().get(id);
  LOG_WARN << "Spawner " << (entity != nullptr ? toString(*entity) : std::to_string(id)) << " failed: " << what;
}

}  // namespace torvo
