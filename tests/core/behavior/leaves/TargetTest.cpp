/*
 * Runs the nodes that choose a target and the one that turns a creature towards an entity. The
 * fixture hangs three entity layers and an entity finder on the Lua realm; tests list fighters
 * there, tick a node and read the chosen id from the tree's blackboard. A target's score is a sum
 * of weighted parts for distance, layer, health, grudge and being the current target, and the
 * highest sum wins, with the first found taking a tie. Structures are ranked by priority first and
 * by nearness second.
 */
#include "CreatureFixture.h"

#include "core/behavior/leaves/TargetNodes.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/physics/EntityFinder.h"
#include "system/entities/EntityLayer.h"

#include <cmath>
#include <limits>

namespace torvo::test {
namespace {

using S = BehaviorStatus;
// The entry that FindTargetNode writes its choice to, and from which it takes the current target
// when stickyWeight is set.
const HashedString TargetKey = HashString("target");

class Targets : public CreatureTest {
protected:
  // The base goes first because the script below assigns to fields of the realm table, which has
  // to exist by then. Lua is handed the addresses of the fixture's members, not objects of its
  // own.
  void SetUp() override {
    CreatureTest::SetUp();
    luaState().set("testPlayers", &players);
    luaState().set("testItems", &items);
    luaState().set("testMonsters", &monsters);
    luaState().set("testFinder", &finder);
    lua("realm.playerLayer = testPlayers realm.itemLayer = testItems realm.monsterLayer = testMonsters "
        "realm.factoryFinder = testFinder");
  }
  // Drops the Lua names for the layers and the finder before the base takes down its part.
  void TearDown() override {
    lua("testPlayers = nil testItems = nil testMonsters = nil testFinder = nil");
    CreatureTest::TearDown();
  }

  // A fighter whose 16 × 16 box has its top left corner at `at`, listed on the layer.
  Entity& fighter(Vector at, EntityLayer& layer, float hp = 10, float maxHp = 10) {
    Entity& entity = creature(at, hp, maxHp);
    entity.set(std::make_unique<CombatComponent>());
    // Being listed here is what lets a search by distance find the entity; one made with
    // creature() alone is reached only through a grudge.
    layer.spatialHash.add(entity.id, entity.get<PhysicsComponent>().body);
    return entity;
  }

  // The settings are pasted between the braces of a Lua table, so they must be written as
  // comma-separated fields.
  FindTargetNode& finderNode(const std::string& settings) {
    return make<FindTargetNode>("FindTargetNode.new('f', {" + settings + "})");
  }
  uint32_t target(const TreeInstance& tree) const { return tree.data.getAs<BehaviorEntity>(TargetKey).id; }

  EntityLayer players{1, {640, 256}, 64};
  EntityLayer items{2, {640, 256}, 64};
  EntityLayer monsters{3, {640, 256}, 64};
  EntityFinder finder{{640, 256}, 64};
};

// The distance part is 1 - distance / radius, and a layer's weight is added to it, not multiplied.
// For the player 60 away in a radius of 100 that is 0.4 + 0.5 = 0.9, which loses to the monster's
// 1, and 0.4 + 0.7 = 1.1, which wins. self is on no layer and so does not compete.
TEST_F(Targets, ScoresByDistanceLayerAndTeam) {
  Entity& self = creature({100, 144});            // centre (108, 152)
  Entity& monster = fighter({100, 144}, monsters);  // 0 away: distance score 1
  Entity& player = fighter({160, 144}, players);    // 60 away: distance score 0.4
  struct Case {
    const char* settings;
    uint32_t expected;  // 0: Failure
  } cases[] = {
      {"distanceWeight = 1", 0},  // no distance, no grudges: never a target
      {"distance = 100, distanceWeight = 1, playerWeight = 0.5", monster.id},  // 1 against 0.9
      {"distance = 100, distanceWeight = 1, playerWeight = 0.7", player.id},   // 1 against 1.1
      {"team = CombatTeamTarget.Player, distance = 100, distanceWeight = 1", player.id},
      {"team = CombatTeamTarget.Friendly, distance = 100, distanceWeight = 1, playerWeight = 9", monster.id},
      {"team = CombatTeamTarget.Structure, distance = 100, distanceWeight = 1", 0},
      {"team = 9, distance = 100, distanceWeight = 1", 0},
      // Only candidates whose own health is in the band; the weight favours the wounded.
      {"distance = 100, health = HealthStateType.Full, distanceWeight = 1", monster.id},
  };
  for (const Case& test : cases) {
    // Each row gets a fresh tree, so a target chosen by the row before cannot satisfy or spoil the
    // check for a missing entry below.
    auto& tree = run(finderNode(test.settings), self);
    EXPECT_EQ(tree.tick(), test.expected != 0 ? S::Success : S::Failure) << test.settings;
    if (test.expected != 0) EXPECT_EQ(target(tree), test.expected) << test.settings;
    else EXPECT_FALSE(tree.data.contains(TargetKey)) << test.settings;
  }
  // At 2 of 10 the health part is 1 - 0.2 = 0.8, enough to lift the distant player to 1.2, above
  // the unhurt monster's 1.
  player.get<StatComponent>().get(HashString("HP"))->setCurrent(2);
  auto& wounded = run(finderNode("distance = 100, distanceWeight = 1, healthWeight = 1"), self);
  EXPECT_EQ(wounded.tick(), S::Success);
  EXPECT_EQ(target(wounded), player.id) << "0.4 + 0.8 against 1 + 0";
  // A playerWeight of 5 would give the player 5.4 against 1, so the monster can win only if the
  // health band removes the player before scoring.
  auto& full = run(finderNode("distance = 100, health = HealthStateType.Full, distanceWeight = 1, playerWeight = 5"), self);
  EXPECT_EQ(full.tick(), S::Success);
  EXPECT_EQ(target(full), monster.id) << "the wounded player is filtered out";
}

// The three monsters stand right on self and would each score 1, far above the expected winners.
// If the rule that skips the invincible, the dead (HP 0.5 truncates to 0) or those with an owner
// stat of 0 stopped working, that monster would win.
TEST_F(Targets, EdgeOfTheRadiusAndSkippedEntities) {
  Entity& self = creature({100, 144});
  // The radius is inclusive: at exactly 100 the distance part is 1 - 100 / 100 = 0, but the entity
  // stays a candidate.
  Entity& edge = fighter({200, 144}, players);  // exactly 100 away: its layer weight alone
  Entity& invincible = fighter({100, 144}, monsters);
  invincible.get<CombatComponent>().isInvincible = true;
  Entity& dead = fighter({100, 144}, monsters, 0.5f, 10);
  Entity& unowned = fighter({100, 144}, monsters);
  unowned.get<StatComponent>().stats[HashString("owner")] = Stat(0, 0);
  (void)dead;
  // The items layer has no weight here, so the item scores its distance part alone, 1 - 80 / 100.
  // The two player weights below lie on either side of that 0.2.
  Entity& item = fighter({180, 144}, items);  // 80 away: 0.2
  auto& tree = run(finderNode("distance = 100, distanceWeight = 1, playerWeight = 0.25"), self);
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_EQ(target(tree), edge.id) << "0.25 against 0.2: nothing else is acceptable";
  auto& lower = run(finderNode("distance = 100, distanceWeight = 1, playerWeight = 0.15"), self);
  EXPECT_EQ(lower.tick(), S::Success);
  EXPECT_EQ(target(lower), item.id) << "0.15 against 0.2";
}

TEST_F(Targets, TheCreatureItselfIsACandidate) {
  Entity& self = creature({100, 144});
  // The combat component and the layer entry make self an ordinary candidate. The other tests
  // leave it off the layers; listed there, it would be 0 away from itself and take the full
  // distance score.
  self.set(std::make_unique<CombatComponent>());
  monsters.spatialHash.add(self.id, self.get<PhysicsComponent>().body);
  auto& tree = run(finderNode("team = CombatTeamTarget.Friendly, distance = 100, distanceWeight = 1"), self);
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_EQ(target(tree), self.id) << "nothing excludes the creature itself";
}

TEST_F(Targets, StickyTargetsAndGrudges) {
  Entity& self = creature({100, 144});
  // 80 and 120 lie 20 to either side of self, so both score 1 - 20 / 100 = 0.8 and only the tie
  // rule or an extra weight can separate them.
  Entity& left = fighter({80, 144}, monsters);    // both 20 away
  Entity& right = fighter({120, 144}, monsters);
  // The hash's result order is not assumed. The test asks for it with self's centre and the node's
  // radius, then names the two fighters by that order.
  const uint32_t first = monsters.spatialHash.queryCulled(Vector(108, 152), 100).front();
  const uint32_t second = first == left.id ? right.id : left.id;

  auto& plain = run(finderNode("team = CombatTeamTarget.Friendly, distance = 100, distanceWeight = 1"), self);
  // Starts with the fighter that loses the tie as target, so the result has to change: without
  // stickyWeight, being the current target earns nothing.
  plain.data.setAs(TargetKey, BehaviorEntity{second});
  EXPECT_EQ(plain.tick(), S::Success);
  EXPECT_EQ(target(plain), first) << "equal scores: the first found";

  // The weight adds 0.1 to the current target, making it 0.9 against 0.8.
  auto& sticky = run(finderNode("team = CombatTeamTarget.Friendly, distance = 100, distanceWeight = 1, stickyWeight = 0.1"), self);
  sticky.data.setAs(TargetKey, BehaviorEntity{second});
  EXPECT_EQ(sticky.tick(), S::Success);
  EXPECT_EQ(target(sticky), second) << "the current target keeps its place";

  // A grudge against an entity out of range (and on no layer) still makes it a candidate.
  Entity& far = creature({600, 144});
  // Grudges are scaled by the largest one. far gets 10 / 10 × 2 = 2 and no distance part; left
  // gets 5 / 10 × 2 = 1 on top of its 0.8, and 1.8 is not enough.
  auto& enmity = self.set(std::make_unique<EnmityComponent>());
  enmity.add(far.id, 10);
  enmity.add(left.id, 5);
  auto& grudge = run(finderNode("team = CombatTeamTarget.Friendly, distance = 100, distanceWeight = 1, enmityWeight = 2"), self);
  EXPECT_EQ(grudge.tick(), S::Success);
  EXPECT_EQ(target(grudge), far.id) << "2 against 0.8 + 1 for the left one";
}

// A largest grudge of 0 and a maximum HP of 0 divide by zero: those parts count 0, and the ranking
// stays a strict weak order whatever the scores.
TEST_F(Targets, ZeroDivisorsCountNothing) {
  Entity& self = creature({100, 144});
  Entity& a = creature({600, 144});
  Entity& b = creature({600, 100});
  auto& enmity = self.set(std::make_unique<EnmityComponent>());
  // The largest of 0 and -5 is 0, the divisor in question. Neither creature is on a layer and no
  // distance is set, so the grudges alone make them candidates.
  enmity.add(a.id, 0);
  enmity.add(b.id, -5);
  auto& tree = run(finderNode("enmityWeight = 3"), self);
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_EQ(target(tree), a.id) << "both score 0: the first";

  Entity& broken = creature({600, 120}, 3, 0);  // HP 3 of 0
  // broken is the last to be added and would lose a tie to a, so winning below means that its
  // score is really higher.
  enmity.add(broken.id, 0);
  auto& weighted = run(finderNode("enmityWeight = 3, healthWeight = -1"), self);
  EXPECT_EQ(weighted.tick(), S::Success);
  EXPECT_EQ(target(weighted), broken.id) << "a and b at full health lose 1; broken's ratio counts 0, not NaN";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<FindTargetNode::Candidate> candidates;
  // Mixes NaN, small finite scores with many duplicates and negative infinity. NaN compares false
  // with everything, so a plain comparison would not be the strict weak order that standard
  // sorting requires. The single positive infinity goes in last and has to travel the whole way to
  // the front.
  for (uint32_t i = 0; i < 64; ++i) candidates.push_back({i, i % 3 == 0 ? nan : (i % 3 == 1 ? float(i % 5) : -inf)});
  candidates.push_back({100, inf});
  FindTargetNode::rank(candidates);
  EXPECT_EQ(candidates.front().id, 100u);
  for (size_t i = 1; i < candidates.size(); ++i) {
    // NaN ranks level with negative infinity. It is mapped to that here because EXPECT_GE fails on
    // NaN, and the two kinds may stand in any order among themselves but not ahead of a finite
    // score.
    const float before = std::isnan(candidates[i - 1].score) ? -inf : candidates[i - 1].score;
    const float now = std::isnan(candidates[i].score) ? -inf : candidates[i].score;
    EXPECT_GE(before, now) << i;
  }
}

TEST_F(Targets, StructuresAndFacing) {
  Entity& self = creature({100, 144});
  // Makes an owned structure unless told otherwise. It is added to the finder only after the
  // priority, position and owner are set, so the finder is given a finished entity.
  auto structure = [&](Vector at, CombatPriority priority, float owner = 1) -> Entity& {
    Entity& entity = creature(at);
    entity.set(std::make_unique<CombatComponent>()).priority = priority;
    entity.get<TransformComponent>().position = at;
    entity.get<StatComponent>().stats[HashString("owner")] = Stat(owner, 0);
    finder.add(entity);
    return entity;
  };
  auto& find = run(make<FindStructureNode>("FindStructureNode.new('s', {})"), self);
  EXPECT_EQ(find.tick(), S::Failure) << "an empty finder";
  Entity& orphan = structure({110, 140}, CombatPriority::Maximum, 0);
  (void)orphan;
  // With no entry setting the result goes to 'structure'. Success alone does not promise an
  // entity: the finder is no longer empty, but the id stored can be 0, which users of the entry
  // have to check for.
  EXPECT_EQ(find.tick(), S::Success);
  EXPECT_EQ(find.data.getAs<BehaviorEntity>(HashString("structure")).id, 0u) << "only an unowned one: entity 0";

  // Priority is compared before distance, so low cannot win however near it is. high and highNear
  // share the top priority and the distance decides between them; the orphan has that priority too
  // but stays out for want of an owner.
  Entity& low = structure({101, 141}, CombatPriority::Low);
  Entity& high = structure({120, 150}, CombatPriority::Maximum);
  Entity& highNear = structure({104, 144}, CombatPriority::Maximum);
  (void)low;
  (void)high;
  auto& keyed = run(make<FindStructureNode>("FindStructureNode.new('s', {entry = 'base'})"), self);
  EXPECT_EQ(keyed.tick(), S::Success);
  EXPECT_EQ(keyed.data.getAs<BehaviorEntity>(HashString("base")).id, highNear.id) << "the highest priority, then the nearest";

  Entity& above = creature({100, 40});
  auto& face = run(make<FaceEntityNode>("FaceEntityNode.new('f', {entry = 'them'})"), self);
  EXPECT_EQ(face.tick(), S::Failure);
  face.data.setAs(HashString("them"), BehaviorEntity{above.id});
  // Starts facing left with an unusual y, so the check shows both that x is turned and that y is
  // left alone.
  self.get<TransformComponent>().scale = {-1, 2};
  EXPECT_EQ(face.tick(), S::Success);
  EXPECT_EQ(self.get<TransformComponent>().scale, (Vector{1, 2})) << "level with it: right; y untouched";
  // One unit left of self's 100 is enough to turn it, while an equal x above counted as right.
  above.get<PhysicsComponent>().body.x = 99;
  EXPECT_EQ(face.tick(), S::Success);
  EXPECT_EQ(self.get<TransformComponent>().scale.x, -1.0f);
}

}  // namespace
}  // namespace torvo::test
