/*
 * Steps a physics world over a small tile map and checks landing, sleeping, wall contacts,
 * bouncing, slopes, stacking, probes, damping and error handling. Each test places bodies with a
 * helper that builds a prototype, creates the entity, hooks up contact recording and adds it to
 * the world. The test then advances the world in fixed steps and reads positions, flags and
 * recorded contacts. Tests that need exact numbers switch gravity off first.
 */
#include "../world/TileFixture.h"

#include "core/physics/PhysicsWorld.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "support/CaptureLog.h"

#include <memory>

namespace torvo::test {
namespace {

constexpr uint8_t Awake = PhysicsFlags::AWAKE | PhysicsFlags::ENABLED | PhysicsFlags::ALLOW_SLEEP;

// A 64 × 32 map with a stone floor at row 10 (its top at y 160) and a wall at column 20.
class PhysicsTest : public TileTest {
protected:
  void SetUp() override {
    TileTest::SetUp();
    stone = defineTile("tiles.stone", "{ restitution = 0.1, friction = 0.5 }");
    map = std::make_unique<TileMap>(TileVector(64, 32), 1, 2, 3);
    map->initialize();
    for (int32_t x = 0; x < 64; ++x) map->setFast({x, 10}, stone, 0, 0);
    // The wall stands on the floor, in rows 0 to 9, and its left side is at x 320.
    for (int32_t y = 0; y < 10; ++y) map->setFast({20, y}, stone, 0, 0);
    world.setTileMap(map.get());
  }

  // A 16 × 16 dynamic body whose transform stands at `at`.
  Entity& body(Vector at, uint8_t flags = Awake) {
    const std::string name = "body" + std::to_string(++bodies);
    Entity& proto = prefab(name.c_str());
    proto.set(std::make_unique<TransformComponent>()).position = at;
    proto.set(std::make_unique<RenderComponent>()).bounds = {0, 0, 16, 16};
    PhysicsComponent& c = proto.set(std::make_unique<PhysicsComponent>());
    c.body = {0, 0, 16, 16};
    c.type = static_cast<uint8_t>(PhysicsBody::Dynamic);
    c.flags = flags;
    c.restitution = 0.0f;
    c.layer = PhysicsLayers::ITEM;
    // The filter includes the body's own layer, so bodies made here can collide with one another
    // as well as with the ground.
    c.filter = PhysicsLayers::GROUND | PhysicsLayers::ITEM;
    Entity& entity = *manager().create(proto, 0, at, false);
    // Registered before the body joins the world, so contacts of the very first step are recorded
    // too. The id is captured by value.
    entity.get<PhysicsComponent>().onCollision.listen([this, id = entity.id](Entity&, PhysicsCollision& hit) {
      contacts.push_back({id, hit.direction});
      return true;
    });
    world.add(entity);
    return entity;
  }
  static PhysicsComponent& physics(Entity& e) { return e.get<PhysicsComponent>(); }
  static Vector position(Entity& e) { return e.get<TransformComponent>().position; }
  void steps(int count) {
    for (int i = 0; i < count; ++i) world.updateFixed();
  }
  size_t contactsOf(uint32_t id, uint8_t direction) const {
    return static_cast<size_t>(std::count_if(contacts.begin(), contacts.end(), [&](const auto& c) {
      return c.first == id && c.second == direction;
    }));
  }

  uint8_t stone = 0;
  int bodies = 0;
  // Declared before the world, so at the end of a test the world is destroyed first, while its map
  // still exists.
  std::unique_ptr<TileMap> map;
  PhysicsWorld world{{0.0f, 0.5f}, {1024.0f, 512.0f}};
  std::vector<std::pair<uint32_t, uint8_t>> contacts;
};

TEST_F(PhysicsTest, AFallingBodyLandsOnTheFloorAndSleepsAfterTwentyStillSteps) {
  Entity& crate = body({40, 100});
  int landedAt = 0;
  // Stops at the first step with ground contact, so the still steps below are counted from the
  // landing.
  for (int step = 1; step <= 100 && landedAt == 0; ++step) {
    world.updateFixed();
    if (physics(crate).isTouchingGround()) landedAt = step;
  }
  ASSERT_GT(landedAt, 0);
  EXPECT_EQ(position(crate), (Vector{40, 144})) << "its bottom on the floor's top";
  EXPECT_EQ(physics(crate).velocity.y, 0.0f);
  EXPECT_EQ(contactsOf(crate.id, Direction::Bottom), 1u);
  // The landing step does not count as still: 19 further steps leave the crate awake and one more
  // puts it to sleep.
  steps(19);
  EXPECT_TRUE(physics(crate).isAwake()) << "19 still steps";
  world.updateFixed();
  EXPECT_FALSE(physics(crate).isAwake()) << "the 20th";
  EXPECT_EQ(world.getSleeping(), std::vector<uint32_t>{crate.id});
  EXPECT_TRUE(world.getAwake().empty());
  EXPECT_EQ(contactsOf(crate.id, Direction::Bottom), 1u) << "resting fires no more contacts";

  // Woken by the area around it, it is simulated again and falls asleep anew.
  world.wakeNearby(Rect(30, 130, 40, 40));
  EXPECT_TRUE(physics(crate).isAwake());
  world.updateFixed();
  EXPECT_EQ(world.getAwake(), std::vector<uint32_t>{crate.id});
  EXPECT_EQ(position(crate), (Vector{40, 144}));
}

TEST_F(PhysicsTest, PressingAgainstAWallFiresOnceAndKeepsTheContact) {
  Entity& crate = body({300, 144});
  // The right edge starts at 316, 4 short of the wall, so the second step of 3 reaches it. The
  // speed is set anew before each step to keep the crate pressing after the wall has stopped it.
  for (int step = 0; step < 20; ++step) {
    physics(crate).velocity.x = 3;
    world.updateFixed();
  }
  EXPECT_EQ(position(crate).x, 320 - 16) << "stopped at the wall's left side";
  EXPECT_TRUE(physics(crate).collision & Direction::Right);
  // The component's own flag names the body's side, Right, while this contact is reported as Left.
  EXPECT_EQ(contactsOf(crate.id, Direction::Left), 1u) << "the wall's side, probed once";
}

TEST_F(PhysicsTest, RestitutionBouncesOnlyBodiesThatHaveIt) {
  world.gravity = {0, 0};
  struct Case {
    // A speed of 4 with restitution 0.5 returns as -2. With restitution 0 the body stops, although
    // the floor itself has 0.1. A speed of 0.05 would return as 0.025, but so small a bounce is
    // dropped to 0.
    float restitution, velocity, after;
  } cases[] = {{0.5f, 4.0f, -2.0f}, {0.0f, 4.0f, 0.0f}, {0.5f, 0.05f, 0.0f}};
  for (const Case& c : cases) {
    // Without gravity a single step ends at 144.5, half a pixel inside the floor, whatever the
    // speed: 140.5 + 4 in the first case.
    Entity& crate = body({100, 144 - c.velocity + 0.5f});
    physics(crate).restitution = c.restitution;
    physics(crate).velocity.y = c.velocity;
    world.updateFixed();
    EXPECT_TRUE(physics(crate).isTouchingGround()) << c.restitution << " " << c.velocity;
    EXPECT_FLOAT_EQ(physics(crate).velocity.y, c.after) << c.restitution << " " << c.velocity;
    // The next case starts at the same place and must not meet this body.
    world.remove(crate);
  }
}

TEST_F(PhysicsTest, ASlopeLiftsABodyWalkingOntoIt) {
  world.gravity = {0, 0};
  // A copy of a floor tile, placed one row above the floor at x 80 to 96, becomes a slope through
  // its extra data.
  map->tiles[map->indexOf(5, 9)] = map->get({0, 10});
  map->tiles[map->indexOf(5, 9)].extra = TileExtraData::SLOPE_TOP_LEFT;
  Entity& walker = body({60, 144});
  physics(walker).velocity.x = 2;
  // The right edge goes from 76 to 80 and only touches the slope's side, so nothing is lifted
  // before the third step.
  steps(2);
  EXPECT_EQ(position(walker), (Vector{64, 144})) << "not on the slope yet";
  world.updateFixed();
  // Right edge 82 on the tile at x 80: the surface is 144 + (80 - 82 + 16).
  EXPECT_EQ(position(walker), (Vector{66, 158 - 16}));
  EXPECT_TRUE(physics(walker).collision & Direction::Bottom);
}

TEST_F(PhysicsTest, ASlopeReplacedByASolidTileLiftsAndWakesTheBodyOnIt) {
  Tile slope = map->get({0, 10});
  slope.extra = TileExtraData::SLOPE_TOP_LEFT;
  map->tiles[map->indexOf(8, 10)] = slope;
  // The bottom is at 166, which is 6 below the top of row 10. That is possible only while the tile
  // there is a slope.
  Entity& crate = body({128, 150}, Awake);
  physics(crate).setAwake(false);
  world.updateFixed();  // asleep: in the hash, not moved
  map->set({8, 10}, stone, 0);
  map->cleanup();  // the change is read one frame later
  world.updateFixed();
  EXPECT_TRUE(physics(crate).isAwake());
  EXPECT_EQ(physics(crate).body.y + 16, 160) << "its bottom lifted onto the tile's top";
}

TEST_F(PhysicsTest, AFallingBodyLandsOnAnotherBody) {
  // Bodies that may not sleep: only awake bodies carry others.
  constexpr uint8_t Restless = PhysicsFlags::AWAKE | PhysicsFlags::ENABLED;
  // The lower body already stands on the floor at 144. The upper one falls from 90 until its
  // bottom meets 144, so it stops at 128.
  Entity& below = body({200, 144}, Restless);
  Entity& above = body({200, 90}, Restless);
  steps(60);
  EXPECT_EQ(position(below), (Vector{200, 144}));
  EXPECT_EQ(position(above), (Vector{200, 128}));
  EXPECT_EQ(contactsOf(above.id, Direction::Bottom), 1u);
}

TEST_F(PhysicsTest, JumpHeightAndPassthroughProbes) {
  Entity& crate = body({40, 144});
  PhysicsComponent& c = physics(crate);
  world.gravity = {0, 1};
  EXPECT_EQ(world.calculateJumpHeight(c, 2, 3, 4), 12.0f);
  world.gravity = {0, 0};
  EXPECT_EQ(world.calculateJumpHeight(c, 2, 3, 4), 0.0f) << "no pull down: no loop, no height";
  world.gravity = {0, -1};
  EXPECT_EQ(world.calculateJumpHeight(c, 2, 3, 4), 0.0f);

  // The probe reads this rectangle directly in world coordinates, so no step is needed between the
  // checks.
  c.body = {40, 144, 16, 16};
  EXPECT_FALSE(world.isOnlyOnPassthrough(c)) << "on stone";
  c.body.y = 100;
  EXPECT_TRUE(world.isOnlyOnPassthrough(c)) << "in the air";
  // Columns 2 and 3 cover x 32 to 64. The next body spans 32 to 48 and therefore has nothing but
  // passthrough tiles beneath it.
  for (int32_t x = 2; x < 4; ++x) map->tiles[map->indexOf(x, 10)].extra = TileExtraData::PASSTHROUGH;
  c.body = {32, 144, 16, 16};
  EXPECT_TRUE(world.isOnlyOnPassthrough(c));
  c.body = {100, 512 - 16, 16, 16};
  EXPECT_FALSE(world.isOnlyOnPassthrough(c)) << "the boundary below the map";
}

TEST_F(PhysicsTest, AMapThatGoesLeavesNoTilesBehind) {
  Entity& crate = body({40, 140});
  // The world is not told through setTileMap, yet it must stop using the map once it is destroyed.
  map.reset();
  EXPECT_EQ(world.getTileMap(), nullptr);
  steps(30);
  EXPECT_GT(position(crate).y, 160) << "nothing to land on";
}

TEST_F(PhysicsTest, AnErrorOfOneBodyIsLoggedAndTheStepGoesOn) {
  CaptureLog log;
  Entity& broken = body({40, 100});
  Entity& crate = body({80, 100});
  // Taken away after the body was added, so the world meets a body without a transform during its
  // step.
  manager().removeComponent(broken.id, TransformComponent::Cid);
  // The exception leaves the listener in the middle of the landing, but the crate must still end
  // up on the floor.
  physics(crate).onCollision.listen([](Entity&, PhysicsCollision&) -> bool { throw std::runtime_error("listener failed"); });
  steps(40);
  EXPECT_TRUE(log.mentions("Physics step of entity " + std::to_string(broken.id)));
  EXPECT_TRUE(log.mentions("listener failed"));
  EXPECT_EQ(position(crate), (Vector{80, 144})) << "it went on landing";
}

TEST_F(PhysicsTest, DampingOfMinusOneLeavesTheAxisUndamped) {
  world.gravity = {0, 0};
  Entity& crate = body({40, 100});
  physics(crate).damping = {-1, 1};
  physics(crate).velocity = {2, 2};
  // Damping applies before the move: y slows from 2 to 1 and the body then moves by 1, while x
  // keeps its full 2.
  world.updateFixed();
  EXPECT_EQ(physics(crate).velocity, (Vector{2, 1}));
  EXPECT_EQ(position(crate), (Vector{42, 101}));
}

}  // namespace
}  // namespace torvo::test
