/*
 * Steers a creature towards a destination on the blackboard, either on foot with jumps or flying.
 * Each tick, update resolves the target, writes the direction, checks arrival and timeout, and
 * then lets walk or fly set a push and a speed limit in the state block, which it finally applies
 * to the body. Walking plans from a terrain scan made at intervals, flying from a course held for
 * a while. When a tile is in the way or missing, the node can leave a request on the blackboard
 * and fail, so that another leaf can act on it.
 */
#include "core/behavior/leaves/MovementNodes.h"

#include "base/math/Numeric.h"
#include "base/math/Random.h"
#include "core/animation/Animator.h"
#include "core/audio/Audio.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/behavior/leaves/Realm.h"
#include "core/behavior/leaves/StateBlock.h"
#include "core/physics/PhysicsWorld.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileMap.h"
#include "system/debug/DebugRenderer.h"
#include "core/behavior/BlackboardKeys.h"

#include <cmath>
#include <cstddef>

namespace torvo {

// The state lives in a raw block of the behaviour data, so its layout is pinned: adding, resizing
// or reordering a field stops the build here.
static_assert(sizeof(MoveToNode::State) == 56);
static_assert(offsetof(MoveToNode::State, timeoutTimer) == 4 && offsetof(MoveToNode::State, stepTimer) == 12 &&
              offsetof(MoveToNode::State, phaseTimer) == 20 && offsetof(MoveToNode::State, planPosition) == 28 &&
              offsetof(MoveToNode::State, push) == 36 && offsetof(MoveToNode::State, maxSpeed) == 44 &&
              offsetof(MoveToNode::State, wasOnGround) == 52 && offsetof(MoveToNode::State, jumping) == 53);

namespace {

using blackboard::DestinationKey;
using blackboard::DirectionKey;
using blackboard::DestroyKey;
using blackboard::CreateKey;
const HashedString DetourKey = HashString("detour");
const HashedString MoveAnimation = HashString("move");
const HashedString IdleAnimation = HashString("idle");
const HashedString JumpLift = HashString("jump_lift");
const HashedString JumpHang = HashString("jump_hang");
const HashedString JumpFall = HashString("jump_fall");
const HashedString JumpLand = HashString("jump_land");

constexpr float TileSize = 16.0f;
constexpr float Pi = 3.14159265f;

using numeric::sign;
// Out-of-range and NaN coordinates give the smallest integer, never undefined behaviour.
int32_t floorTile(float v) { return numeric::truncToInt32(std::floor(v / TileSize)); }
// Rounds towards zero, which differs from floorTile for negative coordinates: -8 gives 0 here and
// -1 there.
int32_t truncTile(float v) { return numeric::truncToInt32(v / TileSize); }

// A Lua number rounded (whole-number reader), or the fallback when the key holds no number.
uint32_t roundedOr(const LeafSettings& settings, const char* key, uint32_t fallback) {
  // NaN stands for a missing number, which keeps a written 0 apart from an absent key: a jumpTime
  // of 0 stays 0 and does not become 300.
  return std::isnan(settings.numberOr(key, NAN)) ? fallback : static_cast<uint32_t>(settings.whole(key));
}

std::string luaString(const LeafSettings& settings, const char* key) {
  // The type is checked first, so a missing or non-string sound setting becomes an empty string
  // without going through the text reader.
  return settings.object<binding::Object>(key).type() == LUA_TSTRING ? settings.text(key) : std::string();
}

// Probes and paths shown while debug drawing is on.
void showBox(const Rect& box, Color color, uint32_t milliseconds) {
  DebugRenderer* debug = DebugRenderer::instance();
  if (debug != nullptr && debug->isEnabled()) debug->addRectangle(RectangleShape{.area = box, .color = color}, milliseconds, true);
}
void showLine(const Vector& from, const Vector& to, Color color, uint32_t milliseconds) {
  DebugRenderer* debug = DebugRenderer::instance();
  if (debug != nullptr && debug->isEnabled()) debug->addLine(LineShape{.start = from, .end = to, .color = color}, milliseconds, true);
}
const Color PathColor{255, 255, 0, 255};
const Color AimColor{0, 255, 255, 255};
const Color SideColor{255, 0, 0, 255};
const Color ClimbColor{255, 128, 0, 255};
const Color AheadColor{0, 255, 0, 255};
const Color LandingColor{0, 128, 255, 255};
const Color LedgeColor{255, 0, 255, 255};
const Color DigColor{255, 255, 255, 255};

// The tiles under a box: columns from floor(x / 16), rows from trunc(y / 16).
template <class Visit>
bool anyTileUnder(const Rect& box, Visit&& visit) {
  const int32_t column = floorTile(box.x);
  // For x = 10 and width 16 the far edge lies in the second column, so two columns are visited.
  // The 0.001 keeps a box that ends a hair past a boundary, at 32.0005 say, from claiming one
  // more.
  const int32_t columns = numeric::truncToInt32(std::ceil((box.x + box.width - 0.001f) / TileSize)) - column;
  const int32_t row = truncTile(box.y);
  const int32_t rows = numeric::truncToInt32(std::ceil((box.y + box.height - 0.001f) / TileSize)) - floorTile(box.y);
  for (int32_t j = 0; j < rows; ++j) {
    for (int32_t i = 0; i < columns; ++i) {
      // Stops at the first tile the visitor accepts, going row by row and left to right within a
      // row.
      if (visit(TileVector(column + i, row + j))) return true;
    }
  }
  return false;
}

bool isDiggable(const TileMap& map, const TileVector& at) {
  // Solid tiles with the support flag are never chosen for digging.
  return map.isSolid(at) && !map.get(at).getSupportFlag();
}

}  // namespace

// One tick's view of the creature: its components, its state block and, looked up on first use,
// the world of its realm.
struct MoveToNode::Step {
  Step(const MoveToNode& node, BehaviorData& data)
      : owner(requireOwner(data)), data(data), state(node, data) {}

  PhysicsComponent& body() { return owner.get<PhysicsComponent>(); }
  TransformComponent& transform() { return owner.get<TransformComponent>(); }
  // Read from the blackboard on each call, so a turn made during the tick is seen by whoever asks
  // afterwards.
  PixelVector direction() const { return data.getAs<PixelVector>(DirectionKey); }

  // Null when the realm's world cannot be had (the call helper has logged why).
  const binding::Object* world() {
    // The flag records the attempt, not its success, so a failed lookup is not repeated, or logged
    // again, within the tick.
    if (!worldLooked_) {
      world_ = realm::worldOf(owner);
      worldLooked_ = true;
    }
    return world_ ? &*world_ : nullptr;
  }
  PhysicsWorld* physics() { return world() != nullptr ? realm::physicsOf(*world()) : nullptr; }
  TileMap* map() { return world() != nullptr ? realm::mapOf(*world()) : nullptr; }

  Entity& owner;
  BehaviorData& data;
  StateBlock<State> state;

private:
  std::optional<binding::Object> world_;
  bool worldLooked_ = false;
};

MoveToNode::MoveToNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      movement(static_cast<MovementType>(settings.small("movement"))),
      acceleration(settings.object<Vector>("acceleration")),
      speed(settings.object<Vector>("speed")),
      acceptableRadius(settings.numberOr("acceptableRadius", 0)),
      timeout(roundedOr(settings, "timeout", 0)),
      timeoutResult(static_cast<BehaviorStatus>(settings.smallOr("timeoutResult", static_cast<uint8_t>(BehaviorStatus::Failure)))),
      liftTime(roundedOr(settings, "liftTime", 200)),
      jumpTime(roundedOr(settings, "jumpTime", 300)),
      jumpOnly(settings.flagOr("jumpOnly", false)),
      fallIntoHoleChance(static_cast<int32_t>(roundedOr(settings, "fallIntoHoleChance", 10))),
      horizontalOnly(settings.flagOr("horizontalOnly", false)),
      canDestroyBlocks(settings.flagOr("canDestroyBlocks", false)),
      canCreateBlocks(settings.flagOr("canCreateBlocks", false)),
      moveSfx(luaString(settings, "moveSfx")),
      jumpSfx(luaString(settings, "jumpSfx")),
      landSfx(luaString(settings, "landSfx")),
      animation(settings.name("animation")) {
  if (animation == HashedString()) animation = MoveAnimation;
}

void MoveToNode::initialize(BehaviorData& data) {
  Entity& owner = requireOwner(data);
  // Horizontal damping stays off while the node drives the body; terminate sets it to a fixed 0.5,
  // not to the value found here.
  owner.get<PhysicsComponent>().damping.x = 0;
  if (timeout == 0) return;
  StateBlock<State> state(*this, data);
  state->timeoutTimer = Timer(static_cast<float>(timeout));
  state->wasOnGround = 1;
  state->phaseTimer = Timer();
  state->push = Vector();
}

void MoveToNode::terminate(BehaviorData& data) {
  PhysicsComponent& body = requireOwner(data).get<PhysicsComponent>();
  body.damping.x = 0.5f;
  body.velocity = Vector();
  StateBlock<State> state(*this, data);
  // A run may end in mid-jump. Cleared here so that the next run does not start in walk's jumping
  // branch with a leftover push.
  state->jumping = 0;
  state->phaseTimer = Timer();
  state->push = Vector();
}

BehaviorStatus MoveToNode::update(FrameTime frameTime, BehaviorData& data) {
  if (!data.contains(DestinationKey)) return BehaviorStatus::Failure;
  Step step(*this, data);
  const Vector c = centerOf(step.owner);
  Vector target;
  // The destination may be an entity, followed by looking up its current centre each tick, or a
  // fixed point. A followed entity that is gone ends the move.
  if (const BehaviorEntity* followed = data.tryGet<BehaviorEntity>(DestinationKey)) {
    Entity* entity = EntityManager::instance().get(followed->id);
    if (entity == nullptr) return BehaviorStatus::Failure;
    target = centerOf(*entity);
  } else {
    target = data.getAs<Vector>(DestinationKey);
  }
  // Levelling the target makes the vertical direction 0 and the arrival test below purely
  // horizontal.
  if (horizontalOnly) target.y = c.y;
  // For a target 40 to the left and 10 lower this stores (-1, 1), since y grows downwards. It must
  // precede walk, fly and the scan, which read it back.
  data.setAs(DirectionKey, PixelVector(sign(target.x - c.x), sign(target.y - c.y)));

  PhysicsComponent& body = step.body();
  if (std::hypot(target.x - c.x, target.y - c.y) <= acceptableRadius) {
    body.velocity = Vector();
    return BehaviorStatus::Success;
  }

  State& state = *step.state;
  state.timeoutTimer.update(frameTime);
  state.stepTimer.update(frameTime);
  state.phaseTimer.update(frameTime);
  // A timeout does not cut a jump short: a walker must have been on the ground in the previous
  // tick and not be jumping, while a flyer can stop anywhere.
  const bool mayStop = movement == MovementType::Fly || (state.wasOnGround != 0 && state.jumping == 0);
  if (timeout != 0 && mayStop && state.timeoutTimer.expired()) {
    body.velocity = Vector();
    return timeoutResult;
  }

  // An empty result means carry on and apply the push; a status ends the tick before any impulse
  // is given.
  std::optional<BehaviorStatus> yielded;
  switch (movement) {
    case MovementType::WalkJump: yielded = walk(step, true, target); break;
    case MovementType::Walk: yielded = walk(step, false, target); break;
    case MovementType::Fly: yielded = fly(step, c, target); break;
    case MovementType::None: break;
  }
  if (yielded) return *yielded;

  // Read only now, because walk may have reversed the direction and the impulse has to follow the
  // new one.
  const int32_t dx = step.direction().x;
  // Stored after walk has run, so that walk sees the previous tick's value and can recognise a
  // landing.
  state.wasOnGround = body.isTouchingGround() ? 1 : 0;
  if (state.jumping != 0) {
    PhysicsWorld* physics = step.physics();
    if (physics == nullptr) return BehaviorStatus::Failure;
    const Rect& box = body.body;
    // A strip 2 wide beside the body, on the side it is heading for. Touching a wall in mid-jump
    // removes the sideways push so that the creature does not press against it; once clear, the
    // push returns.
    const Rect strip = dx == 1 ? Rect(box.x + box.width, box.y, 2, box.height) : Rect(box.x - 2, box.y, 2, box.height);
    if (physics->collideVertical(step.owner.id, body, strip, dx == 1 ? Direction::Left : Direction::Right).active) {
      state.push.x = 0;
      body.velocity.x = 0;
    } else {
      state.push.x = acceleration.x;
    }
  }
  if (movement == MovementType::Fly) {
    // In flight the push is already a signed vector. On foot push.x is only a strength, which the
    // direction must sign below.
    body.applyImpulse(state.push, true);
    step.transform().scale.x = state.push.x > 0 ? 1.0f : -1.0f;
  } else {
    body.applyImpulse(Vector(static_cast<float>(dx) * state.push.x, state.push.y), true);
  }
  // Clamped after the impulse so that the limit holds for the resulting velocity. std::clamp needs
  // limits that are not negative.
  body.velocity.x = std::clamp(body.velocity.x, -state.maxSpeed.x, state.maxSpeed.x);
  body.velocity.y = std::clamp(body.velocity.y, -state.maxSpeed.y, state.maxSpeed.y);
  return BehaviorStatus::Running;
}

std::optional<BehaviorStatus> MoveToNode::walk(Step& step, bool jumpingAllowed, const Vector& target) {
  Entity& owner = step.owner;
  // The landing animation holds back new decisions; update still applies the push left in the
  // state.
  if (animator::isCurrentlyPlaying(owner, JumpLand)) return std::nullopt;
  State& state = *step.state;
  TransformComponent& transform = step.transform();
  PhysicsComponent& body = step.body();
  state.maxSpeed = speed;

  // -1 means not worked out yet. The result is kept in the node and not in the state block, so the
  // first body measured settles it for later ticks.
  if (jumpTiles == -1 && jumpTime != 0 && jumpingAllowed) {
    PhysicsWorld* physics = step.physics();
    if (physics == nullptr) return BehaviorStatus::Failure;
    const float h = physics->calculateJumpHeight(body, acceleration.y, speed.y,
                                                 numeric::truncToInt32(std::ceil(static_cast<float>(jumpTime) / 16.0f)));
    // A height of 70 is 4 whole tiles, less one gives 3; the lower bound keeps very small jumps at
    // 0.
    jumpTiles = std::max(0, numeric::truncToInt32(std::fabs(h) / TileSize) - 1);
  }

  if (state.jumping != 0) {
    // The upward push lasts for jumpTime; after that the creature rises on its remaining speed
    // alone.
    if (state.phaseTimer.expired()) state.push.y = 0;
    // Upward speed is negative, so 0 or more means the rise is over: the jump ends here and the
    // fall begins, even if the push had time left.
    if (body.velocity.y >= 0) {
      state.phaseTimer = Timer();
      state.jumping = 0;
      state.push.y = 0;
      animator::play(owner, JumpFall, true, false);
    }
    return std::nullopt;
  }

  const PixelVector direction = step.direction();
  transform.scale.x = direction.x == 1 ? 1.0f : -1.0f;

  if (body.isTouchingGround()) {
    // On the ground now but not in the previous tick means just landed; planning waits for a later
    // tick.
    if (state.wasOnGround == 0) {
      animator::tryPlay(owner, JumpLand, false);
      audio::start(landSfx, transform.position);
      return std::nullopt;
    }
    // Second half of a jump begun further down: the lift animation has had its liftTime and the
    // creature now leaves the ground.
    if (animator::isCurrentlyPlaying(owner, JumpLift) && state.phaseTimer.expired()) {
      animator::queue(owner, JumpHang, false);
      audio::start(jumpSfx, transform.position);
      state.phaseTimer = Timer(static_cast<float>(jumpTime));
      body.velocity.y = 0;
      // Makes update record the creature as airborne in this same tick, so that touching the
      // ground later counts as a landing.
      body.stopTouchingGround();
      state.jumping = 1;
      state.push.y = -acceleration.y;
    } else if (state.stepTimer.expired() || std::fabs(transform.position.x - state.planPosition.x) >= PlanDistance ||
               std::fabs(transform.position.y - state.planPosition.y) >= PlanDistance) {
      // A scan is costly in probes, so its plan is kept until the step timer runs out or the
      // creature has moved PlanDistance on either axis.
      const TerrainScan scan = scanTerrain(step, target);
      // Without a world the scan comes back empty, which would read as open, level ground; this
      // stops walk from acting on it.
      if (step.world() == nullptr) return BehaviorStatus::Failure;
      bool turn = false;
      if (scan.wallAhead && !scan.canClimb) {
        if (canDestroyBlocks) {
          // A search that found nothing asks for nothing: digging a tile elsewhere would not help.
          if (scan.digFound) {
            // digTarget is a tile's corner in pixels, so (48, 32) turns back into tile (3, 2).
            // DestroyBlockNode takes the request from this key, and Failure gives the tree the
            // chance to run it.
            step.data.setAs(DestroyKey, TileVector(floorTile(scan.digTarget.x), truncTile(scan.digTarget.y)));
          }
          return BehaviorStatus::Failure;
        }
        turn = true;
      } else if (scan.gapAhead && !scan.ledgeAhead && !scan.landingBelow) {
        if (canCreateBlocks) {
          // Asks for a tile just past the edge, below foot level; CreateBlockNode reads this key.
          step.data.setAs(CreateKey, TileVector(floorTile(scan.dropPoint.x), truncTile(scan.dropPoint.y)));
          return BehaviorStatus::Failure;
        }
        // A successful draw means walking on into the hole, otherwise the creature turns round.
        turn = !Generator::instance().chance(fallIntoHoleChance);
      }
      Generator& random = Generator::instance();
      if (turn) {
        step.data.setAs(DirectionKey, PixelVector(-direction.x, direction.y));
      } else if (jumpingAllowed && (jumpOnly || scan.wallAhead || scan.ledgeAhead || (scan.canClimb && random.getBool()))) {
        // Only starts the lift animation and its timer. The take-off happens on a later tick, in
        // the branch above that tests for this animation.
        animator::tryPlay(owner, JumpLift, false);
        state.phaseTimer = Timer(static_cast<float>(liftTime));
      } else {
        animator::play(owner, animation, true, false);
        if (random.chance(10)) audio::start(moveSfx, transform.position);
      }
      state.planPosition = transform.position;
      state.stepTimer = Timer(PlanPeriod);
      state.push.x = acceleration.x;
    }
  }

  if (body.velocity.x == 0 && state.push.x == 0 && state.push.y == 0) animator::tryPlay(owner, IdleAnimation, true);
  return std::nullopt;
}

TerrainScan MoveToNode::scanTerrain(Step& step, const Vector& target) const {
  TerrainScan scan;
  PhysicsWorld* physics = step.physics();
  if (physics == nullptr) return scan;
  const PhysicsComponent& body = step.body();
  const uint32_t self = step.owner.id;
  const float x = body.body.x, y = body.body.y, w = body.body.width, h = body.body.height;
  const float b = y + h;
  const PixelVector direction = step.direction();
  const int32_t dx = direction.x;
  // Heading right meets the left face of an obstacle, heading left the right face.
  const uint8_t code = dx == 1 ? Direction::Left : Direction::Right;
  const Vector c = centerOf(step.owner);
  showLine(c, target, PathColor, 2000);

  auto slopeAhead = [dx](const PhysicsCollision& hit) {
    // A slope counts only if its bit matches the walking direction: 1 for right, 2 for left.
    return ((hit.slope & 1) != 0 && dx == 1) || ((hit.slope & 2) != 0 && dx == -1);
  };
  PhysicsCollision hit = physics->collideVertical(self, body, Rect(x, b, w, 1), Direction::Top);
  const float f = dx == 1 ? x + w : x - 8;
  // On a slope the probe spans the full height and stands on the ground found underfoot. On level
  // ground it covers the upper half only: a body 32 high at y = 100 is probed from 100 to 116, so
  // lower obstacles are not walls.
  Rect probe = slopeAhead(hit) ? Rect(f, hit.body.y - h, 8, h) : Rect(f, y, 8, h / 2);
  showBox(probe, SideColor, 4000);
  hit = physics->collideHorizontal(self, body, probe, code);
  const bool onSlope = slopeAhead(hit);

  if (hit.active && !onSlope) {
    scan.wallAhead = true;
    // Together with the first 16 in the loop this raises the probe by 64, so that i is the number
    // of tiles above its starting place.
    probe.y -= 48;
    for (int32_t i = 4; i < jumpTiles; ++i) {
      probe.y -= 16;
      showBox(probe, ClimbColor, 3000);
      if (physics->collideHorizontal(self, body, probe, code).active) continue;
      const float gapTop = probe.y;
      const float height = TileSize * static_cast<float>(i);
      // The first free height decides. Climbing needs room both above the obstacle and above the
      // creature itself; if either is blocked, greater heights are not tried.
      if (!physics->collideVertical(self, body, Rect(f, gapTop, w, height), Direction::Bottom).active) {
        scan.canClimb = !physics->collideVertical(self, body, Rect(x, gapTop - h, w, height), Direction::Top).active;
      }
      break;
    }
    if (!scan.canClimb && canDestroyBlocks) {
      const TileMap* map = step.map();
      if (map == nullptr) return scan;
      // Compares the target's height difference with half its horizontal distance, at most 256. At
      // 200 across and 40 up, 100 exceeds 40 and the digging goes straight ahead; at 60 across, 30
      // does not and it goes up.
      const float lim = std::min(std::fabs(target.x - c.x) / 2, 256.0f);
      // The column to dig lies 8 beyond the body on either side, at the outer edge of the probe.
      const float front = dx == 1 ? f + 8 : f;
      const int32_t feet = truncTile(b - 8);
      const int32_t column = truncTile(front);
      // The row just above the body when it stands on a tile boundary: for a height of 32 it is
      // feet - 2, and since the end row is left out, digging ahead tries feet and feet - 1.
      const int32_t head = feet - numeric::truncToInt32(std::ceil(h / TileSize));
      auto test = [&](const TileVector& at) {
        showBox(Rect(at.x * TileSize, at.y * TileSize, TileSize, TileSize), DigColor, 5000);
        if (!isDiggable(*map, at)) return false;
        scan.digTarget = Vector(TileSize * static_cast<float>(at.x), TileSize * static_cast<float>(at.y));
        scan.digFound = true;
        return true;
      };
      // Rows r0, r0 - k, r0 - 2k, ... up to r1 (left out).
      auto rows = [&](int32_t r0, int32_t r1, int32_t k) {
        for (int32_t r = r0; k > 0 ? r > r1 : r < r1; r -= k) {
          if (test(TileVector(column, r))) return;
        }
      };
      if (lim > std::fabs(target.y - c.y)) {
        rows(feet, head, 1);
      } else if (direction.y == -1) {
        const int32_t across = numeric::truncToInt32(std::ceil(w / TileSize)) - 1;
        // Going up, the tiles over the creature's own head come first, then the column ahead from
        // above the head downwards. A width of 32 gives one tile overhead to test, a width of 16
        // none.
        for (int32_t k = 1; k <= across && !scan.digFound; ++k) test(TileVector(column - k * dx, head));
        if (!scan.digFound) rows(head - 1, feet, -1);
      } else if (direction.y == 1) {
        // Going down starts one row below the feet and works upwards.
        rows(feet + 1, head, 1);
      }
    }
  } else if (!onSlope) {
    // One tile deep plus 1, so ground exactly 16 lower still overlaps the box by 1: a single step
    // down is not a gap.
    const Rect ahead(f, b, 8, 17);
    showBox(ahead, AheadColor, 5000);
    if (physics->collideVertical(self, body, ahead, Direction::Top).exists()) return scan;
    scan.gapAhead = true;
    // The centre of the box just probed, 8 wide and 17 high.
    scan.dropPoint = Vector(f + 4, b + 8.5f);
    const float reach = TileSize * static_cast<float>(jumpTiles);
    // Looks for ground up to jumpTiles tiles below that first step; with 3 tiles the box is 49
    // high. Finding some lets walk go over the edge.
    const Rect landing(f, b + 16, 8, reach + 1);
    showBox(landing, LandingColor, 5000);
    scan.landingBelow = physics->collideVertical(self, body, landing, Direction::Top).exists();
    // Searches five tiles forward for a face to jump to. For a height of 32 and 3 jump tiles the
    // box runs from 64 above the body's top to 1 below it.
    const Rect ledge(dx == 1 ? f : x - 80, y - (h + 32), 80, reach + 17);
    showBox(ledge, LedgeColor, 5000);
    scan.ledgeAhead = physics->collideHorizontal(self, body, ledge, code).exists();
  }
  return scan;
}

std::optional<BehaviorStatus> MoveToNode::fly(Step& step, const Vector& center, const Vector& target) const {
  Entity& owner = step.owner;
  State& state = *step.state;
  TransformComponent& transform = step.transform();
  PhysicsComponent& body = step.body();
  const Vector p = transform.position;
  transform.scale.x = step.direction().x == 1 ? 1.0f : -1.0f;
  animator::play(owner, animation, true, false);

  Generator& random = Generator::instance();
  // In flight this timer only paces the sound: one draw every 2000 ms.
  if (state.stepTimer.expired()) {
    state.stepTimer = Timer(2000);
    if (random.chance(15)) audio::start(moveSfx, p);
  }
  // Between course changes the earlier push and speed limit stay in force.
  if (!state.phaseTimer.expired()) return std::nullopt;

  const float a = std::atan2(target.y - center.y, target.x - center.x);
  // The axes are scaled separately: at 45 degrees an acceleration of (2, 1) gives a push of about
  // (1.41, 0.71).
  state.push = Vector(std::cos(a) * acceleration.x, std::sin(a) * acceleration.y);
  showLine(center, target, AimColor, 1000);
  if (body.collision != 0 && canDestroyBlocks) {
    if (step.world() == nullptr) return BehaviorStatus::Failure;
    const TileMap* map = step.map();
    if (map != nullptr) {
      Rect moved = body.body;
      // Looks ahead by five times the push to find the tile the creature is being driven into.
      moved.x += 5 * state.push.x;
      moved.y += 5 * state.push.y;
      std::optional<TileVector> blocking;
      anyTileUnder(moved, [&](const TileVector& at) {
        const Tile& tile = map->get(at);
        if (tile.isEmpty() || !map->isSolid(at) || tile.getSupportFlag()) return false;
        blocking = at;
        return true;
      });
      if (blocking) {
        // Tries a way round at 45 degrees to one side, then the other, and asks for digging only
        // if both are blocked. All outcomes fail, leaving the tree to act on the key that was set.
        if (!tryDetour(step, *map, Pi / 4) && !tryDetour(step, *map, -Pi / 4)) step.data.setAs(DestroyKey, *blocking);
        return BehaviorStatus::Failure;
      }
    }
  }
  if ((body.collision & (Direction::Left | Direction::Right)) != 0) {
    state.push.x = -state.push.x;
  } else if ((body.collision & (Direction::Top | Direction::Bottom)) != 0) {
    state.push.y = -state.push.y;
    // A bounce off floor or ceiling is held for 4000 ms before aiming again, against 1000 ms for a
    // free course.
    state.phaseTimer = Timer(4000);
  } else {
    state.phaseTimer = Timer(1000);
  }
  // The limit follows the course: a push of (1.5, -0.5) with speed (2, 2) allows (3, 1). The
  // absolute values keep both limits usable for the clamp in update.
  state.maxSpeed = Vector(std::fabs(state.push.x) * speed.x, std::fabs(state.push.y) * speed.y);
  return std::nullopt;
}

bool MoveToNode::tryDetour(Step& step, const TileMap& map, float offset) const {
  const State& state = *step.state;
  const Rect& box = step.body().body;
  const float a = std::atan2(state.push.y, state.push.x) + offset;
  Rect moved = box;
  moved.x += 5 * std::cos(a);
  moved.y += 5 * std::sin(a);
  // Stricter than the search for a tile to dig: solid tiles with the support flag block a detour
  // too.
  const bool blocked = anyTileUnder(moved, [&](const TileVector& at) { return !map.get(at).isEmpty() && map.isSolid(at); });
  if (blocked) return false;
  // The detour point lies 128, or eight tiles, from the body's centre along the tested angle; the
  // test itself covers a shift of only 5.
  step.data.setAs(DetourKey, Vector(box.x + box.width / 2 + 128 * std::cos(a), box.y + box.height / 2 + 128 * std::sin(a)));
  return true;
}

}  // namespace torvo
