// The Lua faces of the entity store: Entity, Component and its kinds, EntityManager,
// SystemManager and Prefab.

#include "base/stream/DataStream.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/LuaComponent.h"
#include "core/LuaComponentLua.h"
#include "core/Prefab.h"
#include "core/PrefabComponent.h"
#include "core/SystemManager.h"
#include "core/creature/CreatureLua.h"
#include "core/effect/EffectLua.h"
#include "core/machine/MachineLua.h"
#include "core/overlay/OverlayLua.h"
#include "core/render/DrawingLua.h"
#include "scripting/LuaApi.h"

#include <sstream>
#include <string>

namespace torvo {

namespace {

// Looked up on each call and not captured, so a script reaches the store of the thread it runs on.
EntityManager& entities() { return EntityManager::instance(); }

}  // namespace

void lua_expose_usertypes_Entity(binding::StateView state) {
  // The factory only constructs an entity: it takes the id as given, holds no components and sits
  // in no slot, so EntityManager.get does not return it. EntityManager.create makes a stored one.
  state.usertype<Entity>("Entity")
      .factory([](uint32_t id) { return std::make_unique<Entity>(id); })
      .readonly("id", [](const Entity& entity) { return entity.id; })
      .readonly("onCreate", &Entity::onCreate)
      .readonly("onDestroy", &Entity::onDestroy)
      .field("isSerializable", &Entity::isSerializable)
      .fn("contains", &Entity::contains)
      .fn("serialize", &Entity::serialize)
      .fn("deserialize", &Entity::deserialize)
      .fn("getLua", [](Entity& entity) -> LuaComponent& {
        // With nothing stored under LuaCid this raises the lookup error, whereas indexing the
        // entity by key gives nil.
        return static_cast<LuaComponent&>(entity.component(LuaComponent::LuaCid));
      })
      .fn("getPrefab", [](Entity& entity) -> PrefabComponent& { return entity.get<PrefabComponent>(); })
      // entity.transform, entity.health: the component whose id is the hash of the key, or nil.
      .meta(binding::Meta::Index,
            [](lua_State* L, Entity& entity, std::string_view key) -> binding::Object {
              if (Component* component = entity.findComponent(hash_str32(key))) return component->toLua(L);
              // The object takes its value from the stack, so nil is pushed for it and popped
              // afterwards, which leaves the stack as it was.
              lua_pushnil(L);
              binding::Object nil(L, -1);
              lua_pop(L, 1);
              return nil;
            })
      .meta(binding::Meta::ToString, [](const Entity& entity) { return toString(entity); });
}

void lua_expose_usertypes_Component(binding::StateView state) {
  state.usertype<Component>("Component");
  // componentType has already named Component as the base and added getType and getCid, so just
  // the members particular to this kind follow.
  componentType<PrefabComponent>(state, "PrefabComponent")
      .readonly("key", &PrefabComponent::key)
      .readonly("entityID", &PrefabComponent::entityID)
      .fn("getKey", &PrefabComponent::getKey)
      .meta(binding::Meta::ToString, &printed<PrefabComponent>);
  registerDrawingComponents(state);
  registerEffectComponents(state);
  exposeCreatureComponents(state);
  exposeMachineComponents(state);
  exposeOverlayComponents(state);
  registerScriptComponents(state);
}

// These functions take no manager argument, so scripts call them with a dot, as in
// EntityManager.get(id). Ids pack slot and generation: 50331653 is 3 * 16777216 + 5, so getIndex
// gives 5 and getGeneration 3. destroy only queues the entity, and getDestroyed returns a copy of
// that queue, which the next cleanup does not empty.
void lua_expose_usertypes_EntityManager(binding::StateView state) {
  // All four overloads of create end in the same call with id 0, which allocates an id, and with
  // the systems told. Leaving out the position equals passing (0, 0): both keep the prototype's
  // own position.
  state.usertype<EntityManager>("EntityManager")
      .fn("create", [](Entity& prototype) { return entities().create(prototype, 0, {}, true); },
          [](Entity& prototype, Vector position) { return entities().create(prototype, 0, position, true); },
          [](HashedString prefab) { return entities().create(prefab, {}); },
          [](HashedString prefab, Vector position) { return entities().create(prefab, position); })
      .fn("destroy", [](uint32_t id) { entities().destroy(id); })
      .fn("get", [](uint32_t id) { return entities().get(id); })
      .fn("has", [](uint32_t id) { return entities().has(id); })
      .fn("getIndex", [](uint32_t id) { return EntityManager::getIndex(id); })
      .fn("getGeneration", [](uint32_t id) { return EntityManager::getGeneration(id); })
      .fn("addComponent", [](uint32_t id, const Component& component) { return entities().addComponent(id, component); })
      .fn("removeComponent", [](uint32_t id, uint32_t cid) { return entities().removeComponent(id, cid); })
      .fn("count", [] { return entities().count(); })
      .fn("offset", [] { return entities().offset(); })
      .fn("getDestroyed", [] { return std::vector<uint32_t>(entities().getDestroyed()); })
      .fn("reset", [] { entities().reset(); })
      .fn("resetWithPrefabs", [] { entities().resetWithPrefabs(); })
      .fn("serialize", [](WriteStream& out) { entities().serialize(out); })
      .fn("deserialize", [](ReadStream& in) { entities().deserialize(in); });

  // Entities keep Lua listeners and script objects: they let go of them before the state closes.
  lua_State* L = binding::detail::mainState(state.lua());
  // L is the main state, which releaseEntityScripts compares script instances against. The store
  // is asked for through current because instance would build a new one during closing, and
  // current gives null once the thread's store is gone. Prefab's scripts are released in either
  // case.
  state.onClose([L] {
    if (EntityManager* manager = EntityManager::current()) manager->releaseScripts(L);
    Prefab::releaseScripts(L);
  });
}

void lua_expose_usertypes_SystemManager(binding::StateView state) {
  state.usertype<System>("System");
  state.usertype<SystemManager>("SystemManager")
      .fn("registerSystem",
          [](HashedString name, binding::Table table, uint32_t interval) {
            // The script's table moves into a ScriptSystem that is handed over to the manager,
            // under the same name the table was registered with.
            SystemManager::instance().registerSystem(name, std::make_unique<ScriptSystem>(name, std::move(table)),
                                                     interval);
          })
      .fn("associate", [](HashedString name, uint32_t cid) { SystemManager::instance().associate(name, cid); })
      .fn("getSystem", [](HashedString name) { return SystemManager::instance().getSystem(name); });
}

// Like EntityManager's, these are called with a dot and without an instance. findBest takes the
// text itself, while getID, get and exists take a HashedString.
void lua_expose_usertypes_Prefab(binding::StateView state) {
  state.usertype<Prefab>("Prefab")
      .fn("getID", [](HashedString name) { return Prefab::getID(name); })
      .fn("getCurrent", [] { return Prefab::getCurrent(); })
      .fn("get", [](HashedString name) { return Prefab::get(name); })
      .fn("findBest", [](std::string_view text) { return Prefab::findBest(text); })
      .fn("exists", [](HashedString name) { return Prefab::exists(name); });
}

}  // namespace torvo
