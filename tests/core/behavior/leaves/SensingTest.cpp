/*
 * Ticks the sensing leaves and the health-band test against hand-placed creatures. Nodes are built
 * from Lua expressions, bound to a creature with run() and judged by the status that tick()
 * returns; most instances are kept and ticked again after the world has changed around them.
 * Positions are set on the physics body, whose centre lies 8 right of and 8 below the corner given
 * to creature(). Blackboard entries are written straight into the instance's data, while players
 * and player nearness come from the Lua realm table and the hour from the fixture's clock.
 */
#include "CreatureFixture.h"

#include "core/behavior/leaves/HealthTest.h"
#include "core/behavior/leaves/SensingNodes.h"
#include "system/render/Renderer.h"

namespace torvo::test {
namespace {

using S = BehaviorStatus;
using H = HealthStateType;

class Sensing : public CreatureTest {};

// Each row lists only the bands that pass, and the loop below expects all others to fail, so both
// edges of a band are pinned: 80 of 100 is High while 79 is Medium, and 100 of 100 is Full but no
// longer High.
TEST_F(Sensing, HealthBands) {
  struct Case {
    float current, maximum;
    std::vector<H> pass;  // every other band fails
  };
  const Case cases[] = {
      {79, 100, {H::Alive, H::HighOrBelow, H::MediumOrAbove, H::Medium, H::MediumOrBelow, H::LowOrAbove, H::CriticalOrAbove}},
      {100, 100, {H::Alive, H::Full, H::HighOrAbove, H::MediumOrAbove, H::LowOrAbove, H::CriticalOrAbove}},
      {80, 100, {H::Alive, H::HighOrAbove, H::High, H::HighOrBelow, H::MediumOrAbove, H::LowOrAbove, H::CriticalOrAbove}},
      {20, 100, {H::Alive, H::HighOrBelow, H::MediumOrBelow, H::LowOrAbove, H::Low, H::LowOrBelow, H::CriticalOrAbove}},
      {5, 100, {H::Alive, H::HighOrBelow, H::MediumOrBelow, H::LowOrBelow, H::CriticalOrAbove, H::Critical, H::CriticalOrBelow}},
      // 0.5 truncates to 0: dead.
      {0.5f, 10, {H::HighOrBelow, H::MediumOrBelow, H::LowOrBelow, H::CriticalOrBelow, H::Dead}},
      // A maximum of 0: r is infinite while alive, NaN when dead (every comparison false).
      {3, 0, {H::Alive, H::HighOrAbove, H::High, H::HighOrBelow, H::MediumOrAbove, H::LowOrAbove, H::CriticalOrAbove}},
      {0, 0, {H::Full, H::Dead}},
  };
  for (const Case& test : cases) {
    StatComponent stats;
    stats.stats[HashString("HP")] = Stat(test.maximum, 0, test.current);
    // Casts each value from 0 to 14 to a band, so the bound has to grow with the enum or a new
    // band goes unchecked.
    for (uint8_t band = 0; band <= 14; ++band) {
      const bool expected = std::find(test.pass.begin(), test.pass.end(), static_cast<H>(band)) != test.pass.end();
      EXPECT_EQ(passesHealthTest(stats, band), expected) << test.current << " of " << test.maximum << ", band " << int(band);
    }
    // Values past the last band pass as long as the HP stat exists; without it, as checked below,
    // even these fail.
    EXPECT_TRUE(passesHealthTest(stats, 15));
    EXPECT_TRUE(passesHealthTest(stats, 255));
  }
  StatComponent none;
  EXPECT_FALSE(passesHealthTest(none, 15)) << "no HP stat: the test fails";

  // The first row's numbers again, this time through the Lua-built node: 79 of 100 is Medium and
  // below HighOrAbove.
  Entity& creature = this->creature({0, 144}, 79, 100);
  EXPECT_EQ(run(make<HealthStateNode>("HealthStateNode.new('h', {state = HealthStateType.Medium})"), creature).tick(), S::Success);
  EXPECT_EQ(run(make<HealthStateNode>("HealthStateNode.new('h', {state = HealthStateType.HighOrAbove})"), creature).tick(), S::Failure);
}

TEST_F(Sensing, AreaRangeAndPlayers) {
  Entity& creature = this->creature({100, 144});  // centre (108, 152)
  Entity& other = this->creature({76, 144});      // centre (84, 152)
  const HashedString key = HashString("them");

  // Facing left, the area {0, -16, 32, 32} spans x 76 (inclusive) to 108 (exclusive).
  auto& area = run(make<IsEntityWithinAreaNode>("IsEntityWithinAreaNode.new('a', {entry = 'them', area = Rect.new(0, -16, 32, 32)})"), creature);
  EXPECT_EQ(area.tick(), S::Failure) << "no entry";
  // The entry holds an id, so the moves of `other` below reach the next tick without writing it
  // again.
  area.data.setAs(key, BehaviorEntity{other.id});
  EXPECT_EQ(area.tick(), S::Failure) << "facing right the area is x 108 to 140";
  // The sign of scale.x is the facing. Turning left mirrors the rectangle about the centre, 108 -
  // 32 = 76, and the other centre at 84 falls inside.
  creature.get<TransformComponent>().scale.x = -1;
  EXPECT_EQ(area.tick(), S::Success);
  other.get<PhysicsComponent>().body.x = 68;  // centre x 76: the left edge is inside
  EXPECT_EQ(area.tick(), S::Success);
  other.get<PhysicsComponent>().body.x = 100;  // centre x 108: the right edge is not
  EXPECT_EQ(area.tick(), S::Failure);

  // No range is given, so it is 0 and only coinciding centres succeed. The blackboard belongs to
  // the instance, which is why the entry is set again for this one.
  auto& range = run(make<IsEntityWithinRangeNode>("IsEntityWithinRangeNode.new('r', {entry = 'them'})"), creature);
  range.data.setAs(key, BehaviorEntity{other.id});
  other.get<PhysicsComponent>().body.x = 100.5f;
  EXPECT_EQ(range.tick(), S::Failure) << "range 0 and half a pixel apart";
  other.get<PhysicsComponent>().body = creature.get<PhysicsComponent>().body;
  EXPECT_EQ(range.tick(), S::Success) << "range 0 with the centres together";
  range.data.setAs(key, Vector(1, 1));
  EXPECT_EQ(range.tick(), S::Failure) << "not an entity";

  auto& players = run(make<IsPlayerWithinRangeNode>("IsPlayerWithinRangeNode.new('p', {range = 50})"), creature);
  EXPECT_EQ(players.tick(), S::Failure) << "no players";
  // The body was copied from the creature above, so y is equal and the x difference is the whole
  // distance. 200 - 100 = 100 is too far for a range of 50, while 150 - 100 = 50 still counts: the
  // limit is inclusive.
  other.get<PhysicsComponent>().body.x = 200;  // 100 away
  lua("realm.players = { " + std::to_string(other.id) + " }");
  EXPECT_EQ(players.tick(), S::Failure);
  other.get<PhysicsComponent>().body.x = 150;  // 50 away
  EXPECT_EQ(players.tick(), S::Success);
  // A list object with its own length.
  lua("realm.players = setmetatable({}, { __len = function() return 1 end, __index = function() return " +
      std::to_string(other.id) + " end })");
  // The table has no raw elements, so this succeeds only if the list is read through __len and
  // __index and not by raw access.
  EXPECT_EQ(players.tick(), S::Success);
}

TEST_F(Sensing, DaytimeAndIdling) {
  Entity& creature = this->creature({100, 144});
  // Day runs from hour 7 inclusive to hour 18 exclusive; the same instance follows the clock from
  // tick to tick.
  auto& day = run(make<IsDaytimeNode>("IsDaytimeNode.new('d')"), creature);
  time.setHour(6);
  EXPECT_EQ(day.tick(), S::Failure);
  time.setHour(7);
  EXPECT_EQ(day.tick(), S::Success);
  time.setHour(17);
  EXPECT_EQ(day.tick(), S::Success);
  time.setHour(18);
  EXPECT_EQ(day.tick(), S::Failure);

  auto& idle = run(make<CanIdleNode>("CanIdleNode.new('i')"), creature);
  EXPECT_EQ(idle.tick(), S::Success) << "nobody near, nothing targeted";
  idle.data.setAs(HashString("target"), BehaviorEntity{0xFF000123});
  EXPECT_EQ(idle.tick(), S::Failure) << "any target, even a gone one";
  idle.data.setAs(HashString("target"), int32_t{5});
  EXPECT_EQ(idle.tick(), S::Success) << "a target of another type does not count";
  lua("realm.playerNear = true");
  EXPECT_EQ(idle.tick(), S::Failure);
  // Player nearness is reset first, so the missing world is the only thing left that can cause the
  // Failure.
  lua("realm.playerNear = false World.worlds[1] = nil");
  EXPECT_EQ(idle.tick(), S::Failure) << "no world to ask";
}

// A creature in the main viewport may not idle. The rows show a half-open rectangle: x 0 and y 0
// count as seen, x 100 and y 100 do not.
TEST_F(Sensing, IdlingIsSeenByTheMainCamera) {
  Renderer::create();
  Renderer& renderer = *Renderer::instance();
  renderer.getViewport(RenderPassTypes::Main) = Rect(0, 0, 100, 100);
  struct Case {
    Vector at;
    S result;
  } cases[] = {{{0, 50}, S::Failure}, {{50, 0}, S::Failure}, {{100, 50}, S::Success}, {{50, 100}, S::Success}};
  for (const Case& test : cases) {
    Entity& creature = this->creature(test.at);
    // The body and the transform hold separate positions; writing the transform as well puts both
    // at the same point.
    creature.get<TransformComponent>().position = test.at;
    EXPECT_EQ(run(make<CanIdleNode>("CanIdleNode.new('i')"), creature).tick(), test.result) << test.at.x << ", " << test.at.y;
  }
  // Undoes create() above so that no viewport carries over into another test. A failed EXPECT does
  // not leave the function, so this line is still reached.
  Renderer::destroy();
}

}  // namespace
}  // namespace torvo::test
