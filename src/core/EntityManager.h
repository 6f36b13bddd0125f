#pragma once

// The entity store of one thread: hands out entity ids, owns every entity in a slot table, makes
// entities by cloning prefab prototypes, queues destructions and carries them out once per frame.
//
// An id is the slot index in its low 24 bits and the slot's generation in its high 8. Slots 0 (the
// null entity) and 1 are never handed out; the prefab prototypes take slots 2 to prefab count + 1
// and ordinary entities follow from offset() = prefab count + 2. A freed slot is reused most
// recently freed first, with its generation incremented, so old ids to it stop being live.
//
//   EntityManager& entities = EntityManager::instance();
//   Entity* tree = entities.create(HashString("trees.oak"), Vector(32, 48));
//   entities.destroy(tree->id);   // onDestroy fires now; the entity stays usable this frame
//   ...end of frame: entities.cleanup();

#include "base/HashedString.h"
#include "base/math/Vector.h"
#include "core/Component.h"
#include "core/Entity.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace torvo {

class ReadStream;
class WriteStream;

class EntityManager {
public:
  static constexpr uint32_t StartSlots = 1000;
  static constexpr uint32_t IndexMask = 0xFFFFFF;

  // The calling thread's store, built on first use and destroyed when the thread ends.
  static EntityManager& instance();
  // The calling thread's store when it has been built, else null.
  static EntityManager* current();

  EntityManager();
  ~EntityManager();
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  uint32_t allocateEntityId();

  // A new entity from the prototype: its listeners copied, its components cloned, their init hooks
  // run, the systems told (when asked) and its onCreate fired. Id 0 allocates one.
  Entity* create(Entity& prototype, uint32_t id, Vector position, bool notifySystems);
  // From the prefab of that name (Prefab::get), told to the systems.
  Entity* create(HashedString prefab, Vector position = {});

  // The entity in the id's slot, put there empty when the slot is free (the prefab loader).
  Entity* getOrCreate(uint32_t id);
  uint32_t createEmpty();

  // Queues the entity for the next cleanup and fires its onDestroy once.
  void destroy(uint32_t id);
  // Frees the queued entities: detach hooks, systems, slot.
  void cleanup();

  Entity* get(uint32_t id) const {
    const uint32_t index = id & IndexMask;
    if (index >= entities.size() || generations[index] != (id >> 24)) return nullptr;
    return entities[index].get();
  }
  bool has(uint32_t id) const { return get(id) != nullptr; }
  // The component of kind T of a live entity, or null.
  template <class T>
  T* find(uint32_t id) const {
    const Entity* entity = get(id);
    return entity != nullptr ? entity->find<T>() : nullptr;
  }
  static constexpr uint32_t getIndex(uint32_t id) { return id & IndexMask; }
  static constexpr uint32_t getGeneration(uint32_t id) { return id >> 24; }
  const std::vector<uint8_t>& getGenerations() const { return generations; }

  // Stores a clone of the component (told to its system). False when the id is not live or the
  // entity holds that kind already; throws when the kind has no clone function.
  bool addComponent(uint32_t id, const Component& component);
  // Tells the system, runs the component's detach hook and deletes it.
  bool removeComponent(uint32_t id, uint32_t cid);

  void setCloneFunction(uint32_t cid, CloneFunction clone);
  CloneFunction getCloneFunction(uint32_t cid) const;
  // Registers the clone function of every built-in component kind.
  void registerComponents();

  uint32_t count() const { return static_cast<uint32_t>(entities.size()); }
  // The first index of an ordinary entity: prefab count + 2.
  uint32_t offset() const;
  const std::vector<uint32_t>& getDestroyed() const { return pendingDestroy; }

  // Deletes every entity, prototypes included, without events or hooks; the clone registry stays.
  void reset();
  // Destroys every entity above the prototypes (onDestroy and detach hooks run) and starts the
  // ordinary ids again at offset(). Called when a scene is loaded.
  void resetWithPrefabs();

  // Lets go of everything the entities hold in the Lua state L; runs when that state closes.
  void releaseScripts(lua_State* L);

  void serialize(WriteStream& out);
  void deserialize(ReadStream& in);

  uint32_t nextIndex = 2;
  std::vector<std::unique_ptr<Entity>> entities;
  std::vector<uint8_t> generations;
  std::deque<uint32_t> freeIndices;
  absl::flat_hash_map<uint32_t, CloneFunction> cloneFunctions;
  std::vector<uint32_t> pendingDestroy;
  absl::flat_hash_set<uint32_t> pendingDestroySet;
  bool cleaning = false;
  // Worker threads of a save's native batches; 0 is one per hardware thread.
  uint32_t saveWorkers = 0;

private:
  void resizeSlots(size_t size);
  ComponentPtr cloneComponent(const Component& component) const;
  // Empties a slot and deletes its entity after the slot no longer points at it.
  void freeSlot(uint32_t index);
};

}  // namespace torvo
