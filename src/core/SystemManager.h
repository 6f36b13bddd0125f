#pragma once

// The registered systems, by name, and which system hears of each component kind. One instance
// for the process, used from the main thread.
//
//   SystemManager& systems = SystemManager::instance();
//   systems.registerSystem(HashString("Animation"), std::make_unique<AnimationSystem>(), 0);
//   systems.associate(HashString("Animation"), AnimationComponent::Cid);
//   ...each frame: systems.update(frameTime); each fixed step: systems.updateFixed(step);

#include "base/HashedString.h"
#include "base/time/Time.h"
#include "core/System.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

class Entity;
struct Component;

class SystemManager {
public:
  static SystemManager& instance();

  // Stores the system under the name with its start delay; a system stored there before is
  // destroyed at once.
  void registerSystem(HashedString name, std::unique_ptr<System> system, uint32_t interval);
  // The system of that name hears of components of that id (one system per id; the last wins).
  void associate(HashedString name, uint32_t cid);
  System* getSystem(HashedString name) const;

  // Offer each component of the entity, in its map order, to the system associated with it.
  void add(Entity& entity);
  void remove(Entity& entity);
  void addPrefab(Entity& entity);
  void addComponent(Entity& entity, Component& component);
  void removeComponent(Entity& entity, Component& component);

  // Steps every system that is due (see System::timer), in the map's order.
  void update(FrameTime frameTime);
  void updateFixed(FrameTime frameTime);
  void reset();

  // Destroys the script systems of a Lua state; runs when that state closes, so that no system
  // holds a reference into a closed state.
  void releaseScripts(lua_State* L);
  // Destroys every system and association.
  void clear();

  absl::flat_hash_map<HashedString, std::unique_ptr<System>> systems;
  absl::flat_hash_map<uint32_t, HashedString> associations;

private:
  System* associated(uint32_t cid) const;
  template <class Call>
  void offer(Entity& entity, Call&& call);
  template <class Step>
  void step(FrameTime frameTime, Step&& call);

  uint32_t stepping_ = 0;
  std::vector<std::unique_ptr<System>> retired_;  // replaced while a step ran
};

}  // namespace torvo
