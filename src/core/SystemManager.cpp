/*
 * Keeps systems by name, tells them of the entities and components associated with them, and steps
 * them. An association leads from component id to name to system, so a system can be replaced, or
 * registered later, without associating again. Scripts may change the list while it is walked, so
 * steps and resets go over a copy and check that each entry is still current. Systems dropped
 * during a step wait in retired_ until the outermost step ends.
 */
#include "core/SystemManager.h"

#include "core/Component.h"
#include "core/Entity.h"
#include "profiler/Profiler.h"

#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include <utility>
#include <vector>

namespace torvo {

namespace {
// The Lua states whose closing already releases their script systems.
absl::flat_hash_set<lua_State*>& watchedStates() {
  static absl::flat_hash_set<lua_State*> states;
  return states;
}
}  // namespace

SystemManager& SystemManager::instance() {
  static SystemManager manager;
  return manager;
}

void SystemManager::registerSystem(HashedString name, std::unique_ptr<System> system, uint32_t interval) {
  // The system is used straight away, so it must not be null; the interval becomes its start-up
  // delay.
  system->timer.reset(static_cast<float>(interval));
  if (auto* script = dynamic_cast<ScriptSystem*>(system.get()); script != nullptr && script->lua() != nullptr) {
    lua_State* L = binding::detail::mainState(script->lua());
    // One hook per Lua state is enough: the insert reports false for the second script system of
    // the same state.
    if (watchedStates().insert(L).second) {
      binding::StateView(L).onClose([L] {
        // Forgotten on closing, so a later state that happens to get the same address has its own
        // hook installed.
        watchedStates().erase(L);
        SystemManager::instance().releaseScripts(L);
      });
    }
  }
  // A new name first gets an empty slot, which makes previous null. Outside a step, a replaced
  // system is destroyed when this function returns.
  std::unique_ptr<System> previous = std::exchange(systems[name], std::move(system));
  if (previous && stepping_ > 0) retired_.push_back(std::move(previous));
}

void SystemManager::associate(HashedString name, uint32_t cid) {
  // A component kind has one system; a later association replaces the earlier one.
  associations[cid] = name;
}

System* SystemManager::getSystem(HashedString name) const {
  auto it = systems.find(name);
  return it != systems.end() ? it->second.get() : nullptr;
}

System* SystemManager::associated(uint32_t cid) const {
  auto it = associations.find(cid);
  // Null both for an id without association and for a name with no registered system yet.
  return it != associations.end() ? getSystem(it->second) : nullptr;
}

namespace {
// The entity's component ids, taken before any system is told: a system may add or remove
// components of the entity while it hears of it.
absl::InlinedVector<uint32_t, 16> componentIds(const Entity& entity) {
  absl::InlinedVector<uint32_t, 16> ids;
  for (const auto& entry : entity.components) ids.push_back(entry.first);
  return ids;
}
}  // namespace

template <class Call>
void SystemManager::offer(Entity& entity, Call&& call) {
  for (uint32_t cid : componentIds(entity)) {
    // Looked up afresh for each id, as a system told earlier in this loop may have removed the
    // component.
    Component* component = entity.findComponent(cid);
    if (component == nullptr) continue;
    if (System* system = associated(cid)) call(*system, *component);
  }
}

void SystemManager::add(Entity& entity) {
  offer(entity, [&](System& system, Component& component) { system.add(entity, component); });
}

void SystemManager::remove(Entity& entity) {
  offer(entity, [&](System& system, Component& component) { system.remove(entity, component); });
}

void SystemManager::addPrefab(Entity& entity) {
  offer(entity, [&](System& system, Component& component) { system.addPrefab(entity, component); });
}

void SystemManager::addComponent(Entity& entity, Component& component) {
  if (System* system = associated(component.getCid())) system->add(entity, component);
}

void SystemManager::removeComponent(Entity& entity, Component& component) {
  if (System* system = associated(component.getCid())) system->remove(entity, component);
}

// A step may register or replace systems (a script switching scenes from its update): the walk
// goes over a copy of the list, systems replaced meanwhile are kept alive until it ends and are not
// stepped, and systems added meanwhile wait for the next step.
template <class Step>
void SystemManager::step(FrameTime frameTime, Step&& call) {
  std::vector<std::pair<HashedString, System*>> order;
  order.reserve(systems.size());
  for (auto& [name, system] : systems) order.emplace_back(name, system.get());
  // Counts nested steps: when a system's update starts another step, the inner one brings the
  // count from 2 back to 1 and leaves retired_ alone.
  ++stepping_;
  struct Leave {
    SystemManager& manager;
    // Done in a destructor so that the count is restored even when a system throws.
    ~Leave() {
      if (--manager.stepping_ == 0) manager.retired_.clear();
    }
  } leave{*this};
  for (auto& [name, system] : order) {
    // Comparing addresses is enough because retired_ keeps replaced systems alive, so a new system
    // cannot take an old one's address during the walk.
    if (getSystem(name) != system) continue;
    // An expired timer is not advanced again, and the system is stepped from then on.
    if (system->timer.expired() || system->timer.update(frameTime.milliseconds)) call(*system);
  }
}

void SystemManager::update(FrameTime frameTime) {
  profiler::Zone zone("System Manager Update");
  step(frameTime, [&](System& system) { system.update(frameTime); });
}

void SystemManager::updateFixed(FrameTime frameTime) {
  profiler::Zone zone("System Manager Update Fixed");
  step(frameTime, [&](System& system) { system.updateFixed(frameTime); });
}

void SystemManager::reset() {
  std::vector<std::pair<HashedString, System*>> order;
  for (auto& [name, system] : systems) order.emplace_back(name, system.get());
  for (auto& [name, system] : order) {
    // Skips entries that an earlier system's reset has removed or replaced.
    if (getSystem(name) == system) system->reset();
  }
}

void SystemManager::releaseScripts(lua_State* L) {
  std::vector<std::unique_ptr<System>> released;  // destroyed after the walk
  for (auto it = systems.begin(); it != systems.end();) {
    auto* script = dynamic_cast<ScriptSystem*>(it->second.get());
    if (script != nullptr && script->lua() != nullptr && binding::detail::mainState(script->lua()) == L) {
      released.push_back(std::move(it->second));
      // The iterator moves on before the erase, which invalidates the erased position.
      systems.erase(it++);
      // The system being released may be the one now running, so during a step it passes on to
      // retired_.
      if (stepping_ > 0) retired_.push_back(std::move(released.back()));
    } else {
      ++it;
    }
  }
}

void SystemManager::clear() {
  // Moved out first, so that emptying the map runs no system's destructor; they run at the end, or
  // when the current step ends.
  for (auto& [name, system] : systems) retired_.push_back(std::move(system));
  systems.clear();
  associations.clear();
  if (stepping_ == 0) retired_.clear();
}

}  // namespace torvo
