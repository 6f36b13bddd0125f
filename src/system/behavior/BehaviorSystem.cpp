/*
 * Walks the creatures each fixed step and ticks their trees, with the try block inside the loop so
 * that one exception ends only that creature's turn. The set of reported ids is emptied by the
 * per-frame update, so several fixed steps in one frame share it.
 */
#include "system/behavior/BehaviorSystem.h"

#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/creature/BehaviorComponent.h"
#include "profiler/Profiler.h"

namespace torvo {

void BehaviorSystem::update(FrameTime) { reported_.clear(); }

void BehaviorSystem::updateFixed(FrameTime frameTime) {
  profiler::Zone zone("BehaviorSystem Update");
  EntityManager& store = EntityManager::instance();
  for (const uint32_t id : entities) {
    BehaviorComponent* behavior = nullptr;
    try {
      Entity* entity = store.get(id);
      if (entity == nullptr) continue;
      behavior = &entity->get<BehaviorComponent>();
      if (!behavior->active || !behavior->tree) continue;
      behavior->tick(frameTime);
    } catch (const std::exception& error) {
      // behavior is still null when the component lookup itself threw; then there is no tree to
      // fail.
      if (behavior != nullptr && !behavior->data.nodeStates.empty()) {
        behavior->tree->getRoot()->setStatus(behavior->data, BehaviorStatus::Failure);
      }
      report(id, error.what());
    }
  }
}

void BehaviorSystem::report(uint32_t id, const char* what) {
  if (!reported_.insert(id).second) return;
  const Entity* entity = EntityManager::instance().get(id);
  LOG_WARN << "Behavior of " << (entity != nullptr ? toString(*entity) : std::to_string(id)) << " failed: " << what;
}

}  // namespace torvo
