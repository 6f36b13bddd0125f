#pragma once

// One game object: an id, the events of its creation and destruction, and at most one component
// of each kind, keyed by component id. Entities live in the slots of the EntityManager, which
// creates, owns and frees them; prefab prototypes are entities too. Scripts hold entities as
// tracked references: once the store frees an entity (destroyed, or made anew by a load), using a
// reference a script kept raises "bad argument #1 (Entity expected, got a destroyed Entity)".

#include "base/Event.h"
#include "base/math/Vector.h"
#include "core/Component.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <iosfwd>

namespace torvo {

class Entity;
using EventEntity = Event<Entity&>;

// The lookup error of a component an entity does not hold: "phmap at(): lookup non-existent key".
[[noreturn]] void throwMissingComponent();

class Entity : public binding::Tracked {
public:
  using ComponentMap = absl::flat_hash_map<uint32_t, ComponentPtr>;

  explicit Entity(uint32_t id) : id(id) {}
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // Entities live in the entity store's block pool, as their components do.
  static void* operator new(std::size_t size) { return blockpool::allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { blockpool::release(block, size); }

  bool contains(uint32_t cid) const { return components.contains(cid); }

  template <class T>
  bool has() const {
    return contains(T::Cid);
  }
  // The component of kind T; throws the lookup error when the entity has none.
  template <class T>
  T& get() const {
    return static_cast<T&>(component(T::Cid));
  }
  // The component of kind T, or null.
  template <class T>
  T* find() const {
    return static_cast<T*>(findComponent(T::Cid));
  }

  Component& component(uint32_t cid) const;
  Component* findComponent(uint32_t cid) const {
    auto it = components.find(cid);
    return it != components.end() ? it->second.get() : nullptr;
  }

  // The centre of the physics body when the entity has one, else its render centre; throws the
  // lookup error when it has neither.
  Vector getCenter() const;

  // The instance table of the script component stored under the id; throws the lookup error when
  // there is none, or when the component there is not a script component.
  binding::Object getScript(uint32_t cid) const;

  // One pass of the entity's save record: a u8 count, then each component's id and record. The
  // script pass holds the script components saved as Lua objects, the native pass the rest.
  void serialize(WriteStream& out, bool scriptPass);
  // Reads a record of that pass into the entity's existing components.
  void deserialize(ReadStream& in, bool scriptPass);

  // Stores the component under its id. One already stored there gets its detach hook and is
  // deleted first, so nothing it registered elsewhere outlives it.
  Component& setComponent(ComponentPtr component);
  template <class T>
  T& set(std::unique_ptr<T> component) {
    return static_cast<T&>(setComponent(std::move(component)));
  }

  const uint32_t id;
  EventEntity onCreate;
  EventEntity onDestroy;
  bool isSerializable = true;
  ComponentMap components;
};

// Drops the entity's Lua listeners and script objects that live in the state L.
void releaseEntityScripts(Entity& entity, lua_State* L);

// "Entity<" id [", " prefab name] ">".
std::ostream& operator<<(std::ostream& out, const Entity& entity);
std::string toString(const Entity& entity);

}  // namespace torvo
