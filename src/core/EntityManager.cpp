#include "core/EntityManager.h"

#include "base/stream/HandleTables.h"
#include "base/log/Log.h"
#include "core/Prefab.h"
#include "core/SystemManager.h"
#include "core/animation/Animations.h"
#include "core/image/Atlases.h"
#include "core/render/TransformComponent.h"
#include "core/resource/Resource.h"

#include <absl/container/inlined_vector.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace torvo {

namespace {

// The thread's manager. Thread-local objects are destroyed in the reverse order of their creation,
// so the thread's Lua state may close after its manager is gone: `current` must answer null from
// the moment the manager starts going, which the plain flag can tell even after the holder's end.
thread_local bool threadManagerGone = false;
struct ThreadManager {
  std::unique_ptr<EntityManager> manager;
  ~ThreadManager() {
    threadManagerGone = true;
    manager.reset();
  }
};
thread_local ThreadManager threadManager;

// The stream's handle tables read the calling thread's store through this.
class ThreadSlots final : public handles::EntitySlots {
public:
  std::span<const uint8_t> generations() const override { return EntityManager::instance().getGenerations(); }
  uint32_t slotCount() const override { return EntityManager::instance().count(); }
  bool isSaved(uint32_t slot) const override {
    const EntityManager& manager = EntityManager::instance();
    return slot < manager.entities.size() && manager.entities[slot] && manager.entities[slot]->isSerializable;
  }
};

absl::InlinedVector<uint32_t, 16> componentIds(const Entity& entity) {
  absl::InlinedVector<uint32_t, 16> ids;
  for (const auto& entry : entity.components) ids.push_back(entry.first);
  return ids;
}

// Hooks run from the frame's cleanup have no script above them to take an error: it is logged and
// the entity is freed all the same.
void detachAll(Entity& entity) {
  for (uint32_t cid : componentIds(entity)) {
    Component* component = entity.findComponent(cid);
    if (component == nullptr) continue;
    try {
      component->destroy(entity);
    } catch (const std::exception& error) {
      LOG_WARN << "Failed to detach component " << std::string(component->getType()) << " of " << toString(entity)
               << ": " << error.what();
    }
  }
}

// A prototype's event copied into a new entity's. Without listeners, the copy is its two counters:
// no lists to build, which every load does once per entity.
void copyEvent(EventEntity& to, const EventEntity& from) {
  if (!from.empty()) {
    to = from;
    return;
  }
  to.invoking = from.invoking;
  to.nextId = from.nextId;
}

}  // namespace

EntityManager& EntityManager::instance() {
  if (!threadManager.manager) threadManager.manager = std::make_unique<EntityManager>();
  return *threadManager.manager;
}

EntityManager* EntityManager::current() {
  return threadManagerGone ? nullptr : threadManager.manager.get();
}

EntityManager::EntityManager() : entities(StartSlots), generations(StartSlots, 0) {
  static ThreadSlots slots;
  handles::Registries& registries = handles::registries();
  if (registries.entities == nullptr) registries.entities = &slots;
  Prefab::installHandles();
  atlases::installHandles();
  resource::installHandles();
  animation::installHandles();
}

EntityManager::~EntityManager() {
  // Entities go before the tables that their destructors might look at.
  std::vector<std::unique_ptr<Entity>> dying = std::move(entities);
  entities.clear();
  dying.clear();
}

void EntityManager::resizeSlots(size_t size) {
  if (size < entities.size()) {
    // Entities in the slots cut off go without events.
    std::vector<std::unique_ptr<Entity>> dying;
    for (size_t i = size; i < entities.size(); ++i) dying.push_back(std::move(entities[i]));
    entities.resize(size);
  } else {
    entities.resize(size);
  }
  generations.resize(size, 0);
}

uint32_t EntityManager::allocateEntityId() {
  if (!freeIndices.empty()) {
    const uint32_t index = freeIndices.front();
    freeIndices.pop_front();
    const uint8_t generation = static_cast<uint8_t>(generations[index] + 1);
    generations[index] = generation;
    return index + (static_cast<uint32_t>(generation) << 24);
  }
  const uint32_t index = nextIndex++;
  if (nextIndex >= entities.size()) resizeSlots(entities.size() * 2);
  return index;
}

ComponentPtr EntityManager::cloneComponent(const Component& component) const {
  auto it = cloneFunctions.find(component.getCid());
  if (it == cloneFunctions.end() || it->second == nullptr) {
    throw std::runtime_error("No clone function for component " + std::string(component.getType()));
  }
  return it->second(component);
}

Entity* EntityManager::create(Entity& prototype, uint32_t id, Vector position, bool notifySystems) {
  if (id == 0) id = allocateEntityId();
  auto entity = std::make_unique<Entity>(id);
  entity->isSerializable = prototype.isSerializable;
  copyEvent(entity->onCreate, prototype.onCreate);
  copyEvent(entity->onDestroy, prototype.onDestroy);
  entity->components.reserve(prototype.components.size());
  for (const auto& [cid, component] : prototype.components) {
    auto clone = cloneFunctions.find(cid);
    if (clone == cloneFunctions.end() || clone->second == nullptr) continue;
    entity->components.emplace(cid, clone->second(*component));
  }
  // A position of (0, 0) keeps the prototype's.
  if (position.x != 0.0f || position.y != 0.0f) {
    if (TransformComponent* transform = entity->find<TransformComponent>()) transform->position = position;
  }
  for (uint32_t cid : componentIds(*entity)) {
    if (Component* component = entity->findComponent(cid)) component->create(*entity);
  }
  if (notifySystems) SystemManager::instance().add(*entity);
  entity->onCreate.invoke(*entity);

  const uint32_t index = getIndex(id);
  if (index >= entities.size()) {
    size_t size = entities.size();
    while (size <= index) size *= 2;
    resizeSlots(size);
  }
  Entity* stored = entity.get();
  std::unique_ptr<Entity> previous = std::exchange(entities[index], std::move(entity));
  return stored;
}

Entity* EntityManager::create(HashedString prefab, Vector position) {
  return create(*Prefab::get(prefab), 0, position, true);
}

Entity* EntityManager::getOrCreate(uint32_t id) {
  if (id == 0) id = allocateEntityId();
  const uint32_t index = getIndex(id);
  if (index >= entities.size()) {
    size_t size = entities.size();
    while (size <= index) size *= 2;
    resizeSlots(size);
  }
  if (!entities[index]) entities[index] = std::make_unique<Entity>(id);
  return entities[index].get();
}

uint32_t EntityManager::createEmpty() {
  const uint32_t id = allocateEntityId();
  entities[getIndex(id)] = std::make_unique<Entity>(id);
  return id;
}

void EntityManager::destroy(uint32_t id) {
  Entity* entity = get(id);
  if (entity == nullptr || !pendingDestroySet.insert(id).second) return;
  pendingDestroy.push_back(id);
  entity->onDestroy.invoke(*entity);
}

void EntityManager::freeSlot(uint32_t index) {
  std::unique_ptr<Entity> entity = std::move(entities[index]);
}

void EntityManager::cleanup() {
  cleaning = true;
  // Destroy requests made by the hooks and systems below join this same pass.
  for (size_t i = 0; i < pendingDestroy.size(); ++i) {
    Entity* entity = get(pendingDestroy[i]);
    if (entity == nullptr) continue;
    detachAll(*entity);
    SystemManager::instance().remove(*entity);
    const uint32_t index = getIndex(entity->id);
    freeSlot(index);
    freeIndices.push_front(index);
  }
  pendingDestroy.clear();
  cleaning = false;
  pendingDestroySet.clear();
}

bool EntityManager::addComponent(uint32_t id, const Component& component) {
  Entity* entity = get(id);
  if (entity == nullptr || entity->contains(component.getCid())) return false;
  Component& stored = entity->setComponent(cloneComponent(component));
  SystemManager::instance().addComponent(*entity, stored);
  return true;
}

bool EntityManager::removeComponent(uint32_t id, uint32_t cid) {
  Entity* entity = get(id);
  if (entity == nullptr) return false;
  Component* component = entity->findComponent(cid);
  if (component == nullptr) return false;
  SystemManager::instance().removeComponent(*entity, *component);
  auto it = entity->components.find(cid);
  if (it == entity->components.end()) return true;
  ComponentPtr removed = std::move(it->second);
  entity->components.erase(it);
  // Whatever the component registered elsewhere goes with it; it is deleted even when this fails.
  removed->destroy(*entity);
  return true;
}

void EntityManager::setCloneFunction(uint32_t cid, CloneFunction clone) {
  cloneFunctions[cid] = clone;
}

CloneFunction EntityManager::getCloneFunction(uint32_t cid) const {
  auto it = cloneFunctions.find(cid);
  return it != cloneFunctions.end() ? it->second : nullptr;
}

uint32_t EntityManager::offset() const {
  return static_cast<uint32_t>(Prefab::getPrefabs().size()) + 2;
}

void EntityManager::reset() {
  nextIndex = 2;
  freeIndices.clear();
  pendingDestroy.clear();
  pendingDestroySet.clear();
  std::vector<std::unique_ptr<Entity>> dying = std::move(entities);
  entities.clear();
  entities.resize(StartSlots);
  generations.assign(StartSlots, 0);
  dying.clear();
}

void EntityManager::resetWithPrefabs() {
  const uint32_t first = offset();
  const uint32_t old = nextIndex;
  nextIndex = first;
  for (uint32_t index = first; index < old && index < entities.size(); ++index) {
    if (entities[index]) destroy(entities[index]->id);
  }
  cleanup();
  freeIndices.clear();
  // Back to the start size, but never below the prototypes' slots.
  size_t size = StartSlots;
  while (size <= first) size *= 2;
  resizeSlots(size);
  generations.assign(size, 0);
}

void EntityManager::releaseScripts(lua_State* L) {
  for (std::unique_ptr<Entity>& entity : entities) {
    if (entity) releaseEntityScripts(*entity, L);
  }
}

}  // namespace torvo
