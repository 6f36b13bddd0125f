/*
 * Follows entities through the store: ids are handed out and reused, prototypes are cloned,
 * components are added and removed through the systems, and destroyed entities wait for cleanup.
 * An id joins a slot index with a generation, so an old id stops matching once its slot is reused.
 * Indices start at 2 and the prototypes take the first ones. The offset marks where the other
 * entities begin. The fixture empties the shared store around each test, which is why exact ids
 * can be expected.
 */
#include "EntityFixture.h"

#include "core/PrefabComponent.h"
#include "support/CaptureLog.h"

#include <variant>

namespace torvo::test {
namespace {

// The index fills the low 24 bits and the generation the top 8: id(2, 1) is 16777218. A generation
// of 256 would be shifted out entirely.
constexpr uint32_t id(uint32_t index, uint32_t generation) { return index | (generation << 24); }

// Operations on a fresh store: C creates, D<k> destroys the k-th entity created, X cleans up.
struct IdCase {
  const char* name;
  // Prototypes registered before the first operation. They move the first free index up by this
  // number.
  int prefabs;
  std::vector<std::string> operations;
  std::vector<uint32_t> created;  // the ids the creations returned, in order
  // Expected first index after the prototypes. Creating and destroying entities must not move it.
  uint32_t offset;
};

class Ids : public EntityTest, public testing::WithParamInterface<IdCase> {};

TEST_P(Ids, AreHandedOutInOrder) {
  const IdCase& c = GetParam();
  // Asking for the id of an unknown name registers a prototype, as long as no other entity exists
  // yet. This must therefore run before the operations.
  for (int i = 0; i < c.prefabs; ++i) Prefab::getID(HashString("prefab" + std::to_string(i)));
  std::vector<uint32_t> created;
  for (const std::string& op : c.operations) {
    // The number after D is a position in created, not an id: "D1" destroys the second entity
    // created, whatever slot it got. at() throws if there is none.
    if (op == "C") created.push_back(plain().id);
    else if (op == "X") manager().cleanup();
    else manager().destroy(created.at(std::stoul(op.substr(1))));
  }
  EXPECT_EQ(created, c.created);
  EXPECT_EQ(manager().offset(), c.offset);
  EXPECT_EQ(manager().count(), 1000u);
}

// Freed slots are taken from the end of the list. In the fourth case 2 and then 3 are freed, so
// slot 3 comes back first and slot 2 after it, both with generation 1. In the fifth there is no
// cleanup, so slot 2 is still taken and the next entity gets 3.
INSTANTIATE_TEST_SUITE_P(
    EntityManager, Ids,
    testing::Values(IdCase{"FirstEntityIsTwo", 0, {"C", "C"}, {2, 3}, 2},
                    IdCase{"PrototypesTakeTheFirstIndices", 3, {"C"}, {5}, 5},
                    IdCase{"FreedIndexComesBackWithNextGeneration", 0, {"C", "D0", "X", "C"}, {2, id(2, 1)}, 2},
                    IdCase{"MostRecentlyFreedFirst", 0, {"C", "C", "D0", "D1", "X", "C", "C"}, {2, 3, id(3, 1), id(2, 1)}, 2},
                    IdCase{"PendingIndexNotReusedBeforeCleanup", 0, {"C", "D0", "C"}, {2, 3}, 2},
                    IdCase{"SecondReuseSecondGeneration", 1, {"C", "D0", "X", "C", "D1", "X", "C"},
                           {3, id(3, 1), id(3, 2)}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityTest, NullAndReservedSlotsAreNeverLive) {
  plain();
  // The probes are the null id, the reserved slot 1, an unused slot, the occupied slot 2 with a
  // wrong generation, the last slot, the first index past the tables and the largest id. The last
  // two must be turned away without reading outside the tables.
  for (uint32_t probe : {0u, 1u, 500u, id(2, 1), 999u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(manager().get(probe), nullptr) << probe;
    EXPECT_FALSE(manager().has(probe)) << probe;
  }
  EXPECT_NE(manager().get(2), nullptr);
}

TEST_F(EntityTest, GenerationWrapsAfter256Reuses) {
  uint32_t last = 0;
  // The loop runs 257 times on slot 2. The generations go from 0 to 255, and the last round is
  // back at 0, so an id from the first round matches again.
  for (int i = 0; i <= 256; ++i) {
    last = plain().id;
    manager().destroy(last);
    manager().cleanup();
  }
  EXPECT_EQ(last, id(2, 0));  // the 257th occupant of slot 2
  EXPECT_EQ(plain().id, id(2, 1));
}

TEST_F(EntityTest, HandingOutIndex999DoublesTheTables) {
  // Only ids are allocated here, without entities. The tables hold 1000 slots up to index 998 and
  // grow as soon as the last one, 999, is handed out.
  uint32_t index = 0;
  while (index < 998) index = manager().allocateEntityId();
  EXPECT_EQ(manager().count(), 1000u);
  EXPECT_EQ(manager().allocateEntityId(), 999u);
  EXPECT_EQ(manager().count(), 2000u);
  EXPECT_EQ(manager().getGenerations().size(), 2000u);
}

TEST_F(EntityTest, DestroyIsDeferredToCleanup) {
  SystemManager::instance().registerSystem(HashString("Hooks"), std::make_unique<EntitySystem>(), 0);
  SystemManager::instance().associate(HashString("Hooks"), HookComponent::Cid);
  Entity& proto = prefab("hooked");
  proto.set(std::make_unique<HookComponent>());
  int destroyed = 0;
  proto.onDestroy.listen([&](Entity&) {
    ++destroyed;
    return true;
  });

  Entity* entity = manager().create(HashString("hooked"));
  const uint32_t entityId = entity->id;
  // This refers to the system's own list, so the checks below see it change without fetching it
  // again.
  auto& listed = static_cast<EntitySystem*>(SystemManager::instance().getSystem(HashString("Hooks")))->entities;
  EXPECT_EQ(listed, std::vector<uint32_t>{entityId});

  manager().destroy(entityId);
  manager().destroy(entityId);
  // The onDestroy listener runs at once, and only for the first of the two calls. Freeing the
  // slot, leaving the systems and the component's destroy hook wait for cleanup.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(manager().get(entityId), entity);
  EXPECT_EQ(manager().getDestroyed(), std::vector<uint32_t>{entityId});
  EXPECT_EQ(listed.size(), 1u);

  manager().cleanup();
  EXPECT_EQ(manager().get(entityId), nullptr);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(manager().getDestroyed().empty());
  // The create hook was recorded earlier, so only the last call is compared.
  EXPECT_EQ(HookComponent::calls.back(), "destroy " + std::to_string(entityId));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(EntityTest, DestroyDuringCleanupIsCarriedOutInTheSamePass) {
  Entity& first = plain();
  const uint32_t secondId = plain().id;
  first.onDestroy.listen([&](Entity&) { return true; });
  // A component whose destroy hook destroys another entity, so that the list of destroyed entities
  // grows while cleanup works through it.
  struct Chain : HookComponent {
    uint32_t next = 0;
    void destroy(Entity&) override { EntityManager::instance().destroy(next); }
  };
  auto chain = std::make_unique<Chain>();
  chain->next = secondId;
  // The component is held as a HookComponent, and the virtual call still reaches the hook of
  // Chain.
  first.set<HookComponent>(std::move(chain));
  manager().destroy(first.id);
  // Only the first entity is queued at this point. Its hook queues the second, and this one call
  // must free both and leave the list empty.
  manager().cleanup();
  EXPECT_FALSE(manager().has(secondId));
  EXPECT_TRUE(manager().getDestroyed().empty());
}

TEST_F(EntityTest, CreateClonesThePrototype) {
  Entity& proto = prefab("unit");
  proto.set(std::make_unique<PrefabComponent>(HashString("unit"), proto.id));
  // set returns the component that the prototype now holds, so the changes below alter the
  // prototype itself.
  auto& stats = proto.set(std::make_unique<StatsComponent>());
  stats.name = "orc";
  stats.tags = {1, 2};
  proto.set(std::make_unique<HookComponent>());
  proto.set(std::make_unique<LoneComponent>());  // no clone function: not carried over
  proto.isSerializable = false;
  std::vector<uint32_t> created;
  proto.onCreate.listen([&](Entity& entity) {
    created.push_back(entity.id);
    return true;
  });

  Entity* entity = manager().create(HashString("unit"));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(created, std::vector<uint32_t>{entity->id});
  EXPECT_FALSE(entity->isSerializable);
  EXPECT_FALSE(entity->has<LoneComponent>());
  EXPECT_TRUE(entity->get<StatsComponent>().equals(stats));
  EXPECT_NE(&entity->get<StatsComponent>(), &stats);
  // The cloned component keeps the id of the prototype, not that of the new entity.
  EXPECT_EQ(entity->get<PrefabComponent>().entityID, proto.id);
  // The hook runs before the store has the entity in its slot, so a create hook cannot look up its
  // own entity by id. The single entry also shows that setting the component on the prototype
  // calls no create hook.
  EXPECT_EQ(HookComponent::calls, std::vector<std::string>{"create " + std::to_string(entity->id) + " not in slot"});
  EXPECT_EQ(toString(*entity), "Entity<" + std::to_string(entity->id) + ", unit>");

  // Listener ids carry on from the prototype's counter.
  EXPECT_EQ(entity->onCreate.listen([](Entity&) { return true; }), 2u);
}

TEST_F(EntityTest, AddAndRemoveComponentGoThroughTheSystems) {
  SystemManager::instance().registerSystem(HashString("Stats"), std::make_unique<EntitySystem>(), 0);
  SystemManager::instance().associate(HashString("Stats"), StatsComponent::Cid);
  auto& listed = static_cast<EntitySystem*>(SystemManager::instance().getSystem(HashString("Stats")))->entities;
  Entity& entity = plain();

  StatsComponent given;
  given.hp = 3;
  // The store keeps a clone of given, which can therefore be reused with other values below.
  EXPECT_TRUE(manager().addComponent(entity.id, given));
  EXPECT_EQ(entity.get<StatsComponent>().hp, 3);
  EXPECT_EQ(listed, std::vector<uint32_t>{entity.id});

  given.hp = 4;
  EXPECT_FALSE(manager().addComponent(entity.id, given));  // the old one stays
  EXPECT_EQ(entity.get<StatsComponent>().hp, 3);
  // The right slot with the wrong generation is an old id, and the add is refused.
  EXPECT_FALSE(manager().addComponent(id(entity.id, 1), given));

  // Without a registered clone function no copy can be made. This is an error and not a false, and
  // the entity stays as it was.
  EXPECT_THROW(manager().addComponent(entity.id, LoneComponent()), std::runtime_error);
  EXPECT_FALSE(entity.has<LoneComponent>());

  EXPECT_TRUE(manager().removeComponent(entity.id, StatsComponent::Cid));
  EXPECT_FALSE(entity.has<StatsComponent>());
  EXPECT_TRUE(listed.empty());
  EXPECT_FALSE(manager().removeComponent(entity.id, StatsComponent::Cid));
}

TEST_F(EntityTest, RemovingOrReplacingAComponentDetachesIt) {
  Entity& entity = plain();
  entity.set(std::make_unique<HookComponent>());
  // The replaced component gets its destroy hook, while set calls no create hook for the new one.
  entity.set(std::make_unique<HookComponent>());  // replaces the first
  EXPECT_EQ(HookComponent::calls, std::vector<std::string>{"destroy " + std::to_string(entity.id)});
  EXPECT_TRUE(manager().removeComponent(entity.id, HookComponent::Cid));
  EXPECT_EQ(HookComponent::calls.size(), 2u);
}

TEST_F(EntityTest, MissingComponentLookupsRaiseTheLookupError) {
  Entity& entity = plain();
  EXPECT_FALSE(entity.contains(StatsComponent::Cid));
  EXPECT_EQ(entity.find<StatsComponent>(), nullptr);
  // The error is caught by hand because its text matters too: the Lua tests look for the same
  // words.
  try {
    entity.get<StatsComponent>();
    FAIL() << "no error";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "phmap at(): lookup non-existent key");
  }
  EXPECT_EQ(toString(Entity(42)), "Entity<42>");
}

TEST_F(EntityTest, ResetWithPrefabsKeepsOnlyThePrototypes) {
  Entity& proto = prefab("a");
  prefab("b");
  int destroyed = 0;
  proto.onDestroy.listen([&](Entity&) {
    ++destroyed;
    return true;
  });
  std::vector<uint32_t> ids;
  // The prototypes have ids 2 and 3, so these five get 4 to 8, and ids[1] is 5.
  for (int i = 0; i < 5; ++i) ids.push_back(manager().create(HashString("a"))->id);
  manager().destroy(ids[1]);
  manager().cleanup();
  ids.push_back(manager().create(HashString("a"))->id);  // reuses slot 5 with generation 1

  manager().resetWithPrefabs();
  // One call came from the destroy above and five from the reset, for slots 4 to 8 with slot 5 in
  // use again. A seventh would mean that the prototype itself was destroyed.
  EXPECT_EQ(destroyed, 6);
  for (uint32_t old : ids) EXPECT_FALSE(manager().has(old)) << old;
  EXPECT_NE(manager().get(Prefab::getID(HashString("a"))), nullptr);
  EXPECT_NE(manager().get(Prefab::getID(HashString("b"))), nullptr);
  // Numbering starts again right after the prototypes, with generation 0.
  EXPECT_EQ(manager().create(HashString("a"))->id, 4u);
  EXPECT_EQ(manager().count(), 1000u);
}

TEST_F(EntityTest, UnknownPrefabAfterEntitiesExistKeepsTheIdRanges) {
  prefab("tree");
  prefab("rock");
  const uint32_t before = manager().offset();
  plain();
  CaptureLog log;

  // An entity already exists at index 4, so a new prototype can no longer take the next index
  // without breaking into the range of the entities. The unknown name gets an entity with the next
  // ordinary id, 5.
  Entity* misspelt = manager().create(HashString("tre"));
  ASSERT_NE(misspelt, nullptr);
  EXPECT_EQ(manager().offset(), before);
  EXPECT_EQ(misspelt->id, before + 1);
  EXPECT_FALSE(misspelt->isSerializable);
  EXPECT_TRUE(Prefab::exists(HashString("tre")));
  // The name is known from now on but has no prototype id, so 0 is returned.
  EXPECT_EQ(Prefab::getID(HashString("tre")), 0u);
  manager().create(HashString("tre"));
  // The second creation under the same name does not log again.
  EXPECT_EQ(log.count("Unknown prefab: tre"), 1u);

  manager().resetWithPrefabs();
  // The entity made for the unknown name took no prototype index, so the first id after the reset
  // is the old offset.
  EXPECT_EQ(plain().id, before);
  EXPECT_NE(manager().create(HashString("tre")), nullptr);
  EXPECT_EQ(manager().offset(), before);
}

TEST_F(EntityTest, UnknownPrefabWhileOnlyPrototypesExistBecomesAPrototype) {
  prefab("tree");
  // Index 2 belongs to "tree" and nothing else exists, so the unknown name can still become a
  // prototype, and the offset moves from 3 to 4.
  EXPECT_EQ(Prefab::getID(HashString("later")), 3u);  // a forward reference during the load
  EXPECT_EQ(manager().offset(), 4u);
  EXPECT_EQ(plain().id, 4u);
}

TEST_F(EntityTest, FindBestPrefersExactLeafThenLeafThenFullName) {
  const uint32_t oak = Prefab::getID(HashString("tree.oak"));
  const uint32_t log = Prefab::getID(HashString("oak.log"));
  // The leaf is the part after the dot. "oak" is the whole leaf of tree.oak and wins over oak.log,
  // which only has it in front. "lo" is part of the leaf "log". "tree" is in no leaf, so the full
  // name decides. No match gives 0.
  EXPECT_EQ(Prefab::findBest("oak"), oak);
  EXPECT_EQ(Prefab::findBest("lo"), log);
  EXPECT_EQ(Prefab::findBest("tree"), oak);
  EXPECT_EQ(Prefab::findBest("zzz"), 0u);
}

}  // namespace
}  // namespace torvo::test
