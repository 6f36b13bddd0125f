#pragma once

#include "core/Component.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/SystemManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo::test {

// A kind that owns storage, so comparing, patching and cloning must go by value.
struct StatsComponent : ComponentKind<StatsComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "testStats";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&StatsComponent::hp, &StatsComponent::speed, &StatsComponent::name, &StatsComponent::tags};
  }
  int32_t hp = 10;
  float speed = 1.5f;
  std::string name = "stats";
  std::vector<int> tags;
};

// A kind that records its hooks, with the entity's slot state seen from inside them.
struct HookComponent : ComponentKind<HookComponent, Saved::No> {
  static constexpr std::string_view TypeName = "testHook";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&HookComponent::value}; }

  static inline std::vector<std::string> calls;

  void create(Entity& entity) override {
    calls.push_back("create " + std::to_string(entity.id) +
                    (EntityManager::instance().get(entity.id) == &entity ? " in slot" : " not in slot"));
  }
  void destroy(Entity& entity) override { calls.push_back("destroy " + std::to_string(entity.id)); }

  int value = 0;
};

// A kind without a clone function.
struct LoneComponent : ComponentKind<LoneComponent, Saved::No> {
  static constexpr std::string_view TypeName = "testLone";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&LoneComponent::value}; }
  int value = 0;
};

// Every test starts from an empty store, registry and system manager.
class EntityTest : public testing::Test {
protected:
  void SetUp() override { clearAll(); }
  void TearDown() override { clearAll(); }

  static void clearAll() {
    EntityManager& manager = EntityManager::instance();
    manager.reset();
    manager.cloneFunctions.clear();
    manager.registerComponents();
    manager.setCloneFunction(StatsComponent::Cid, &StatsComponent::clone);
    manager.setCloneFunction(HookComponent::Cid, &HookComponent::clone);
    Prefab::clear();
    SystemManager::instance().clear();
    HookComponent::calls.clear();
  }

  EntityManager& manager() { return EntityManager::instance(); }

  // A prototype registered under the name, holding the given components.
  Entity& prefab(const char* name) { return *Prefab::get(HashString(name)); }

  Entity& plain() {
    static Entity empty(0);
    return *manager().create(empty, 0, {}, true);
  }
};

}  // namespace torvo::test
