/*
 * Checks how component kinds identify themselves, compare, patch, clone and print, and which kinds
 * a filled registry can clone. Most cases act on components directly, without a store. Only the
 * registry case runs on the fixture that empties the shared store.
 */
#include "EntityFixture.h"

#include "base/Errors.h"
#include "core/PrefabComponent.h"
#include "core/item/ItemComponents.h"

#include <sstream>

namespace torvo::test {
namespace {

// A kind of the same layout as StatsComponent's first field, to compare across kinds.
struct OtherComponent : ComponentKind<OtherComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "testOther";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&OtherComponent::hp}; }
  int32_t hp = 10;
};

TEST(Component, IdsAreTheHashOfTheTypeName) {
  EXPECT_EQ(PrefabComponent::Cid, hash_str32("prefab"));
  EXPECT_EQ(PrefabComponent().getType(), "prefab");
  EXPECT_EQ(PrefabComponent().getCid(), hash_str32("prefab"));
  EXPECT_FALSE(PrefabComponent().isSerializable());
  // A byte of 0x80 or above enters sign-extended.
  EXPECT_EQ(hash_str32("\xE9"), (0x811c9dc5u ^ 0xFFFFFFE9u) * 16777619u);
}

TEST(Component, EqualsComparesFieldValuesNotStorage) {
  StatsComponent a;
  a.tags = {1, 2, 3};
  const ComponentPtr clone = StatsComponent::clone(a);
  EXPECT_TRUE(a.equals(*clone));
  EXPECT_NE(static_cast<StatsComponent&>(*clone).tags.data(), a.tags.data());  // deep copy

  StatsComponent built;  // built separately: same values, other storage
  built.tags = {1, 2, 3};
  EXPECT_TRUE(a.equals(built));

  // Each change touches one of the four fields on a new copy of a, so a field left out of the
  // comparison fails in its own round.
  for (auto change : std::vector<void (*)(StatsComponent&)>{
           [](StatsComponent& c) { c.hp = 11; }, [](StatsComponent& c) { c.speed = -1.5f; },
           [](StatsComponent& c) { c.name += "!"; }, [](StatsComponent& c) { c.tags.push_back(4); }}) {
    StatsComponent changed = a;
    change(changed);
    EXPECT_FALSE(a.equals(changed));
  }
  // Both kinds start with hp 10, so equal values must not hide the difference in kind, whichever
  // side is asked.
  EXPECT_FALSE(OtherComponent().equals(StatsComponent()));
  EXPECT_FALSE(StatsComponent().equals(OtherComponent()));
}

TEST(Component, PatchTakesOnlyWhatThePrototypeChangedAndTheComponentDidNot) {
  StatsComponent before;
  StatsComponent after = before;
  after.hp = 20;                  // prototype change, component untouched: taken
  after.name = "changed";         // prototype change, component changed too: kept
  after.tags = {7};               // owned storage patched by value
  StatsComponent component = before;
  component.name = "mine";
  component.speed = 9.0f;          // component change only: kept

  // The choice is made field by field against before. For hp, component and before both hold 10,
  // so the 20 of after is taken; name is "mine" against "stats", so it stays.
  component.patch(before, after);
  EXPECT_EQ(component.hp, 20);
  EXPECT_EQ(component.name, "mine");
  EXPECT_EQ(component.tags, std::vector<int>{7});
  EXPECT_EQ(component.speed, 9.0f);

  StatsComponent unchanged = component;
  // With equal arguments the prototype changed nothing, so name stays "mine" although after holds
  // "changed".
  unchanged.patch(after, after);
  EXPECT_TRUE(unchanged.equals(component));
}

TEST(Component, PrefabComponentPatchDoesNothingAndPrints) {
  PrefabComponent component(HashString("a"), 2);
  // The component equals the first argument, so the field rule tested above would take "b" and 3.
  // This kind must keep its key and entityID.
  component.patch(PrefabComponent(HashString("a"), 2), PrefabComponent(HashString("b"), 3));
  EXPECT_EQ(component.key, HashString("a"));
  EXPECT_EQ(component.entityID, 2u);

  std::ostringstream empty;
  empty << PrefabComponent();
  EXPECT_EQ(empty.str(), "Prefab<<EmptyHash>>");
}

TEST(Component, CloneOfAnotherKindIsABadCast) {
  EXPECT_THROW(StatsComponent::clone(OtherComponent()), BadCast);
}

TEST_F(EntityTest, RegistryHoldsTheBuiltInKindsThatExist) {
  EntityManager fresh;
  fresh.registerComponents();
  for (const char* kind : {"prefab", "transform", "render", "animation", "attachment", "spine", "physics", "tile",
                           "foliage", "particle", "emitter", "light", "occlusion", "illumination", "behavior", "enmity",
                           "item", "inventory", "spawner", "stats", "dropped", "combat", "placement"}) {
    EXPECT_NE(fresh.getCloneFunction(hash_str32(kind)), nullptr) << kind;
  }
  // registerComponents registers no clone function for "lua", and the lookup then gives nullptr
  // instead of raising an error.
  EXPECT_EQ(fresh.getCloneFunction(hash_str32("lua")), nullptr);
}

}  // namespace
}  // namespace torvo::test
