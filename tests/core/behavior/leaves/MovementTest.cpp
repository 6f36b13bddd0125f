#include "CreatureFixture.h"

#include "core/animation/Animator.h"
#include "core/behavior/leaves/MovementNodes.h"

#include <cmath>
#include <cstring>

namespace torvo::test {
namespace {

using S = BehaviorStatus;

const HashedString Destination = HashString("destination");
const HashedString Direction_ = HashString("direction");
const HashedString DestroyBlock = HashString("destroyBlock");
const HashedString CreateBlock = HashString("createBlock");

// The animation a creature shows, by name ("-" for none).
std::string showing(Entity& entity) {
  for (const char* name : {"move", "idle", "jump_lift", "jump_hang", "jump_fall", "jump_land"}) {
    if (animator::isCurrentlyPlaying(entity, HashString(name))) return name;
  }
  return "-";
}

class Movement : public CreatureTest {
protected:
  // A walker heading right for (600, 152) along the floor.
  TreeInstance& walker(Entity& entity, const std::string& settings) {
    auto& tree = run(make<MoveToNode>("MoveToNode.new('move', {acceleration = Vector.new(1, 1.5), "
                                      "speed = Vector.new(2, 6), " + settings + "})"),
                     entity);
    tree.data.setAs(Destination, Vector(600, 152));
    return tree;
  }
  void wall(int32_t column, int32_t top) {
    for (int32_t y = top; y < 10; ++y) map->setFast({column, y}, stone, 0, 0);
  }
};

// What a step shows: its number, the status, where the creature stands and what it plays.
struct Row {
  int step;
  S status;
  Vector at;
  const char* animation;
};

TEST_F(Movement, AWalkerJumpsThroughLiftRiseFallAndLanding) {
  Entity& creature = this->creature({100, 144});
  auto& tree = walker(creature, "movement = MovementType.WalkJump, jumpOnly = true, liftTime = 48");
  const Row rows[] = {
      {1, S::Running, {100, 144}, "idle"},        // a fresh block has not been on the ground: it lands
      {2, S::Running, {100, 144}, "jump_land"},   // and waits for the landing to finish
      {8, S::Running, {100, 144}, "-"},
      {9, S::Running, {101, 144}, "jump_lift"},   // the re-plan: jump (jumpOnly), push 1 a step
      {11, S::Running, {105, 144}, "jump_lift"},  // 2 pixels a step at most
      {12, S::Running, {107, 143}, "jump_lift"},  // the wind-up is over: lift -1.5 against gravity 0.5
      {16, S::Running, {115, 129}, "jump_lift"},
      {17, S::Running, {117, 123.5f}, "jump_lift"},  // clamped to -6, then gravity
      {33, S::Running, {149, 38.5f}, "jump_hang"},   // the push ended after 300 ms; the hang plays
      {41, S::Running, {165, 24.5f}, "jump_hang"},   // the top
      {42, S::Running, {167, 25}, "jump_fall"},      // falling
      {65, S::Running, {213, 141.5f}, "jump_fall"},
      {66, S::Running, {215, 144}, "-"},             // on the floor again
      {67, S::Running, {217, 144}, "jump_land"},
      {74, S::Running, {231, 144}, "jump_lift"},     // and the next jump winds up
  };
  int at = 0;
  for (const Row& row : rows) {
    S status = S::Idle;
    while (at < row.step) {
      status = step(tree);
      ++at;
    }
    EXPECT_EQ(status, row.status) << "step " << row.step;
    EXPECT_EQ(position(creature), row.at) << "step " << row.step;
    EXPECT_EQ(showing(creature), row.animation) << "step " << row.step;
  }
  auto& node = static_cast<MoveToNode&>(*tree.tree->getRoot());
  // The jump rises 132 pixels by the physics world's reckoning: 8 tiles, one kept in reserve.
  EXPECT_EQ(node.jumpTiles, 7);
}

// The turn lasts the tick of the re-plan: the next tick heads for the destination again, so a walker
// that can neither climb nor dig stays at the wall until its timeout ends the run.
TEST_F(Movement, AWalkerThatCannotDigTurnsAtAWall) {
  wall(20, 8);  // two tiles high, its left side at x 320
  Entity& creature = this->creature({260, 144});
  auto& tree = walker(creature, "movement = MovementType.Walk, timeout = 2000");
  int turnedAt = 0;
  for (int i = 1; i <= 60 && turnedAt == 0; ++i) {
    EXPECT_EQ(tree.tick(), S::Running);
    if (tree.data.getAs<PixelVector>(Direction_).x == -1) turnedAt = i;
    physics.updateFixed();
    animations.update(Step);
  }
  // The first re-plan whose 8-pixel probe ahead reaches x 320 turns it (from x 301); the push that
  // tick is backwards, so it ends the tick 1 pixel further.
  ASSERT_GT(turnedAt, 0);
  EXPECT_EQ(position(creature), (Vector{302, 144}));
  EXPECT_FALSE(tree.data.contains(DestroyBlock));
  S status = S::Running;
  int steps = turnedAt;
  while (status == S::Running && steps < 200) {
    status = step(tree);
    ++steps;
    EXPECT_LE(position(creature).x, 304) << "never inside the wall";
  }
  EXPECT_EQ(status, S::Failure) << "the timeout's result";
  EXPECT_EQ(steps, 125) << "2000 ms of 16 ms steps";
}

TEST_F(Movement, ADiggerAsksForTheBlockInItsWay) {
  wall(20, 8);
  Entity& creature = this->creature({260, 144});
  auto& tree = walker(creature, "movement = MovementType.Walk, canDestroyBlocks = true");
  S status = S::Running;
  for (int i = 0; i < 60 && status == S::Running; ++i) status = step(tree);
  EXPECT_EQ(status, S::Failure) << "the tree must dig";
  EXPECT_EQ(tree.data.getAs<TileVector>(DestroyBlock), TileVector(20, 9)) << "the wall's tile at the feet";
  EXPECT_EQ(tree.data.getAs<PixelVector>(Direction_).x, 1) << "still facing the wall";
}

// A wall that only holds up other tiles (support flag set) offers nothing to dig: the search fails,
// nothing is asked for, and the tree hears of it by the failure.
TEST_F(Movement, AFailedDigSearchAsksForNothing) {
  wall(20, 8);
  for (int32_t y = 8; y < 10; ++y) map->tiles[map->indexOf(20, y)].setSupportFlag(true);
  Entity& creature = this->creature({260, 144});
  auto& tree = walker(creature, "movement = MovementType.Walk, canDestroyBlocks = true");
  S status = S::Running;
  for (int i = 0; i < 60 && status == S::Running; ++i) status = step(tree);
  EXPECT_EQ(status, S::Failure);
  EXPECT_FALSE(tree.data.contains(DestroyBlock)) << "no request for the unrelated tile (0, 0)";
}

TEST_F(Movement, ABuilderAsksForABlockOverAHole) {
  for (int32_t x = 22; x < 40; ++x) map->setFast({x, 10}, Tile::Empty, 0, 0);  // the floor ends at x 352
  Entity& creature = this->creature({300, 144});
  auto& tree = walker(creature, "movement = MovementType.Walk, canCreateBlocks = true");
  S status = S::Running;
  for (int i = 0; i < 60 && status == S::Running; ++i) status = step(tree);
  EXPECT_EQ(status, S::Failure);
  EXPECT_EQ(tree.data.getAs<TileVector>(CreateBlock), TileVector(22, 10)) << "the first tile of the hole";
}

TEST_F(Movement, ArrivalAndTimeout) {
  Entity& creature = this->creature({100, 144});
  // Exactly at the centre with radius 0: arrived.
  auto& there = run(make<MoveToNode>("MoveToNode.new('m', {movement = MovementType.Walk})"), creature);
  there.data.setAs(Destination, Vector(108, 152));
  EXPECT_EQ(there.tick(), S::Success);

  // Far above, horizontally within reach: arrived, looking level.
  auto& level = run(make<MoveToNode>("MoveToNode.new('m', {horizontalOnly = true, acceptableRadius = 4})"), creature);
  level.data.setAs(Destination, Vector(110, -500));
  EXPECT_EQ(level.tick(), S::Success);
  EXPECT_EQ(level.data.getAs<PixelVector>(Direction_), PixelVector(1, 0));

  // Without movement a fresh creature is held still until its timeout, which gives timeoutResult.
  auto& held = run(make<MoveToNode>("MoveToNode.new('m', {timeout = 100, timeoutResult = 3})"), creature);
  held.data.setAs(Destination, Vector(300, 152));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(step(held), S::Running) << i;
  EXPECT_EQ(step(held), S::Success);
  EXPECT_EQ(position(creature), (Vector{100, 144}));

  // No destination, a gone entity, a wrong type.
  auto& lost = run(make<MoveToNode>("MoveToNode.new('m', {})"), creature);
  EXPECT_EQ(lost.tick(), S::Failure);
  lost.data.setAs(Destination, BehaviorEntity{0xFF000123});
  EXPECT_EQ(lost.tick(), S::Failure);
  lost.data.setAs(Destination, int32_t{4});
  EXPECT_THROW(lost.tick(), std::bad_cast);
}

// A flyer aims its centre at the destination, the point its arrival is measured from: a 16 x 16
// flyer heading up and to the right, where its corner is 11 pixels off the centre's line, arrives
// within a radius of 8 instead of passing by and turning back forever.
TEST_F(Movement, AFlyerArrivesWithItsCentre) {
  Entity& flyer = this->creature({100, 100});  // centre (108, 108)
  flyer.get<PhysicsComponent>().gravityScale = 0;
  auto& tree = run(make<MoveToNode>("MoveToNode.new('fly', {movement = MovementType.Fly, acceptableRadius = 8, "
                                    "acceleration = Vector.new(0.5, 0.5), speed = Vector.new(4, 4)})"),
                   flyer);
  const Vector destination(268, -52 + 108);  // 160 right and 52 up of the centre
  tree.data.setAs(Destination, destination);
  S status = S::Running;
  int steps = 0;
  while (status == S::Running && steps < 300) {
    status = step(tree);
    ++steps;
  }
  const Vector center = position(flyer) + Vector(8, 8);
  EXPECT_EQ(status, S::Success) << "after " << steps << " steps, " << std::hypot(center.x - destination.x, center.y - destination.y)
                                << " pixels away";
  EXPECT_LE(std::hypot(center.x - destination.x, center.y - destination.y), 8.5f);
}

TEST_F(Movement, PathLeavesSetDestinationAndDirection) {
  Entity& creature = this->creature({100, 144});  // centre (108, 152)
  Entity& other = this->creature({40, 144});

  auto& to = run(make<PathToNode>("PathToNode.new('p', {entry = 'goal'})"), creature);
  EXPECT_EQ(to.tick(), S::Failure) << "nothing to go to";
  to.data.setAs(HashString("goal"), BehaviorEntity{other.id});
  EXPECT_EQ(to.tick(), S::Success);
  EXPECT_EQ(to.data.get(Destination), BehaviorValue(BehaviorEntity{other.id})) << "followed as the entity";
  EXPECT_EQ(to.data.getAs<PixelVector>(Direction_), PixelVector(-1, 0));

  auto& away = run(make<PathAwayNode>("PathAwayNode.new('p', {entry = 'goal'})"), creature);
  away.data.setAs(HashString("goal"), Vector(200, 100));
  away.data.setAs(Destination, Vector(1, 1));
  EXPECT_EQ(away.tick(), S::Success);
  EXPECT_EQ(away.data.getAs<PixelVector>(Direction_), PixelVector(-1, 1));
  EXPECT_FALSE(away.data.contains(Destination));

  // Roaming walkers keep within 45 degrees of the horizontal; flyers go anywhere.
  for (const char* kind : {"Walk", "Fly"}) {
    auto& roam = run(make<PathRoamNode>(std::string("PathRoamNode.new('r', {movement = MovementType.") + kind +
                                        ", distance = FloatRange.new(100, 200)})"),
                     creature);
    float steepest = 0;
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(roam.tick(), S::Success);
      const Vector d = roam.data.getAs<Vector>(Destination) - Vector(108, 152);
      const float length = std::hypot(d.x, d.y);
      EXPECT_GE(length, 99.99f);
      EXPECT_LE(length, 200.01f);
      steepest = std::max(steepest, std::fabs(d.y) / length);
    }
    if (std::string(kind) == "Walk") EXPECT_LE(steepest, 0.7072f);
    else EXPECT_GT(steepest, 0.9f);
  }
  auto& far = run(make<PathRoamNode>("PathRoamNode.new('r', {entry = 'home'})"), creature);
  far.data.setAs(HashString("home"), Vector(0, 0));
  EXPECT_EQ(far.tick(), S::Success);
  const Vector d = far.data.getAs<Vector>(Destination);
  EXPECT_NEAR(std::hypot(d.x, d.y), 3072.0f, 0.01f) << "around the home, 3072 pixels away";
  far.data.setAs(HashString("home"), BehaviorEntity{0xFF000123});
  EXPECT_EQ(far.tick(), S::Failure);
}

}  // namespace
}  // namespace torvo::test
