/*
 * Looks up, replaces, releases and prints what one entity holds. Lookups go through the component
 * map and turn a missing entry into one common exception, so callers of component need no null
 * check. Replacing or releasing a component also runs its hooks.
 */
#include "core/Entity.h"

#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace torvo {

void throwMissingComponent() {
  throw std::out_of_range("phmap at(): lookup non-existent key");
}

Component& Entity::component(uint32_t cid) const {
  Component* found = findComponent(cid);
  if (found == nullptr) throwMissingComponent();
  return *found;
}

binding::Object Entity::getScript(uint32_t cid) const {
  auto* script = dynamic_cast<LuaComponent*>(&component(cid));
  if (script == nullptr) throwMissingComponent();
  return script->instance;
}

Component& Entity::setComponent(ComponentPtr component) {
  Component& stored = *component;
  auto [it, inserted] = components.try_emplace(stored.getCid());
  // The new component is in the map before the old one's hook runs, so a lookup by id from that
  // hook finds the replacement. For an id not held before, previous is null.
  ComponentPtr previous = std::exchange(it->second, std::move(component));
  // The old component is deleted when this returns, also when its detach hook throws.
  if (previous) previous->destroy(*this);
  return stored;
}

void releaseEntityScripts(Entity& entity, lua_State* L) {
  entity.onCreate.releaseLua(L);
  entity.onDestroy.releaseLua(L);
  for (auto& entry : entity.components) entry.second->releaseScripts(L);
  // Main states are compared because an instance may have been referenced from a coroutine, whose
  // lua_State differs from L. Script components of other states stay.
  absl::erase_if(entity.components, [L](const auto& entry) {
    const auto* script = dynamic_cast<const LuaComponent*>(entry.second.get());
    return script != nullptr && script->instance.lua() != nullptr &&
           binding::detail::mainState(script->instance.lua()) == L;
  });
}

std::ostream& operator<<(std::ostream& out, const Entity& entity) {
  out << "Entity<" << entity.id;
  if (const PrefabComponent* prefab = entity.find<PrefabComponent>()) {
    out << ", " << (prefab->key.str() != nullptr ? prefab->key.str() : "");
  }
  return out << ">";
}

std::string toString(const Entity& entity) {
  std::ostringstream out;
  out << entity;
  return out.str();
}

}  // namespace torvo
