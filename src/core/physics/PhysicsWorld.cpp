/*
 * Moves bodies in fixed steps and resolves their contacts with tiles and with each other. A step
 * rebuilds the spatial hash, sorts ids between the sleeping and awake lists, and moves the awake
 * boxes to where their velocity takes them. It then sweeps them one by one, comparing the moved
 * box with the transform, which still holds the old position. The probes only describe what was
 * hit; the sweeps and the slope code correct the box and velocity, and the transform is written
 * last. Collision bits from the previous step decide whether a contact is new and whether a body
 * sticks to a slope.
 */
#include "core/physics/PhysicsWorld.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileMap.h"
#include "profiler/Profiler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace torvo {

namespace {

constexpr float Far = std::numeric_limits<float>::max();
constexpr float TilePixels = 16.0f;
constexpr uint8_t Vertical = Direction::Top | Direction::Bottom;

PhysicsCollision fresh(uint8_t code) {
  PhysicsCollision result;
  result.direction = code;
  return result;
}

bool has(uint8_t bits, uint8_t bit) { return (bits & bit) != 0; }

// Positive-area overlap.
bool overlaps(const Rect& a, const Rect& b) { return a.intersects(b); }

// The box an entity has in the hash: its image's box (position less origin, render bounds size);
// a body without a render component uses its collision box.
Rect hashBox(const Entity& entity) {
  // The hash serves only to find candidates. This box can differ from the collision box, so
  // collideVertical tests the real bodies again.
  const TransformComponent* transform = entity.find<TransformComponent>();
  const RenderComponent* render = entity.find<RenderComponent>();
  if (transform != nullptr && render != nullptr) {
    return {transform->position.x - transform->origin.x, transform->position.y - transform->origin.y,
            render->bounds.width, render->bounds.height};
  }
  const PhysicsComponent* physics = entity.find<PhysicsComponent>();
  return physics != nullptr ? physics->body : Rect();
}

Entity* entityOf(uint32_t id) { return EntityManager::instance().get(id); }

// The cells under a box: first column/row and their counts (0 or less visits nothing).
struct CellSpan {
  int32_t column, row, columns, rows;
};
CellSpan cellsUnder(const Rect& box) {
  // The far edge is pulled in by 0.001, so a box from 0 to 32.0005 covers two cells and not three.
  // Values are clamped before the cast because converting an out-of-range float to an integer is
  // undefined.
  const float column = std::floor(box.x / TilePixels);
  const float row = std::floor(box.y / TilePixels);
  const auto count = [](float value) {
    return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -1.0f, 1.0e6f)) : 0;
  };
  return {count(column), count(row), count(std::ceil((box.x + box.width - 0.001f) / TilePixels) - column),
          count(std::ceil((box.y + box.height - 0.001f) / TilePixels) - row)};
}

// A listener that throws is logged; the contact is still resolved.
void fire(Entity& entity, PhysicsComponent& c, PhysicsCollision& hit, uint8_t side) {
  // A side that was already touching in the previous step is not reported again, so a resting body
  // does not call its listeners every step.
  if (has(c.previousCollision, side)) return;
  try {
    c.onCollision.invoke(entity, hit);
  } catch (const std::exception& error) {
    LOG_FAIL << "Physics contact listener of entity " << entity.id << ": " << error.what();
  }
}

// Bounces the velocity on one axis off what was hit.
void bounce(const PhysicsComponent& c, const PhysicsCollision& hit, float& velocity) {
  // The body itself must have some restitution; then the larger of the two values counts. A
  // velocity of 4 with 0.5 and 0.25 becomes -2, while speeds below 0.1 are left alone so that
  // bounces die out.
  if (c.restitution <= 0.0f) return;
  const float r = std::max(hit.restitution, c.restitution);
  if (r > 0.0f && std::fabs(velocity) >= 0.1f) velocity = -velocity * r;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Vector gravity, Vector size)
    : size(size), gravity(gravity), spatialHash_(size, HashCellSize) {}

void PhysicsWorld::setTileMap(TileMap* map) { tileMap_ = map != nullptr ? map->handle() : nullptr; }

void PhysicsWorld::insert(const Entity& entity) { spatialHash_.add(entity.id, hashBox(entity)); }

// Needs both a physics and a transform component. The collision box is placed from the transform
// here; later steps move the box first and derive the transform from it.
void PhysicsWorld::add(Entity& entity) {
  PhysicsComponent& c = entity.get<PhysicsComponent>();
  const TransformComponent& t = entity.get<TransformComponent>();
  c.body.x = t.position.x + c.offset.x;
  c.body.y = t.position.y + c.offset.y;
  insert(entity);
  (c.type == static_cast<uint8_t>(PhysicsBody::Static) ? sleeping_ : awake_).push_back(entity.id);
}

void PhysicsWorld::remove(Entity& entity) {
  spatialHash_.remove(entity.id, hashBox(entity));
  if (auto it = std::find(sleeping_.begin(), sleeping_.end(), entity.id); it != sleeping_.end()) {
    sleeping_.erase(it);
  } else if (auto at = std::find(awake_.begin(), awake_.end(), entity.id); at != awake_.end()) {
    awake_.erase(at);
  }
}

// Only sets the awake flag. The ids change lists at the start of the next updateFixed.
void PhysicsWorld::wakeNearby(const Rect& area) {
  for (uint32_t id : spatialHash_.queryCulled(area)) {
    if (Entity* entity = entityOf(id)) {
      if (PhysicsComponent* c = entity->find<PhysicsComponent>()) c->setAwake(true);
    }
  }
}

void PhysicsWorld::wakeNearby(const Entity& entity) { wakeNearby(entity.get<PhysicsComponent>().body); }

// -------------------------------------------------------------------------------------------------
// Probes

void PhysicsWorld::probeTiles(const Rect& box, uint8_t code, bool horizontal, PhysicsCollision& r) const {
  r.body.width = TilePixels;
  r.body.height = TilePixels;
  const TileMap* map = getTileMap();
  if (map == nullptr) return;
  const CellSpan span = cellsUnder(box);
  for (int32_t row = span.row; row < span.row + span.rows; ++row) {
    for (int32_t column = span.column; column < span.column + span.columns; ++column) {
      const Tile& tile = map->get({column, row});
      const float left = static_cast<float>(column) * TilePixels;
      const float top = static_cast<float>(row) * TilePixels;
      // A passthrough tile blocks only a downward probe, and only when its top is not above the
      // probe box. With the feet starting at 30, a tile top at 32 holds the body and one at 16
      // does not.
      const bool passable = tile.isPassthrough() && !(code == Direction::Bottom && top >= box.y);
      if (tile.isEmpty() || !tile.isSolid() || passable) continue;
      bool take = false;
      bool slope = false;
      if (horizontal) {
        take = code == Direction::Left ? left >= r.body.x : (left < r.body.x || !r.active);
        // Sideways, a slope counts only in the tile at foot level. With the box bottom at 48, a
        // tile top at 32 qualifies (49 >= 48) and one at 16 does not, so it acts as a wall.
        slope = top + 17.0f >= box.y + box.height;
      } else if (code == Direction::Bottom) {
        // Going down, the highest top wins, as it is the first surface met.
        take = top < r.body.y;
        slope = true;
      } else {
        take = r.body.y > top || !r.active;
      }
      if (!take) continue;
      const TileData& type = tile.data();
      r.restitution = type.restitution;
      r.friction = type.friction;
      r.body.x = left;
      r.body.y = top;
      if (slope) r.slope = tile.getSlope();
      // A slope is reported as inactive with its slope set. The sweeps rely on this pair to choose
      // resolveSlope over a straight push out.
      r.active = r.slope == 0;
    }
  }
}

PhysicsCollision PhysicsWorld::collideHorizontal(uint32_t, const PhysicsComponent& c, const Rect& box, uint8_t code) const {
  PhysicsCollision r = fresh(code);
  // The start value has to suit the comparison in probeTiles: 0 where larger left edges replace
  // it, Far where smaller ones do.
  r.body.x = code == Direction::Left ? 0.0f : Far;
  if (has(c.filter, PhysicsLayers::GROUND)) probeTiles(box, code, true, r);
  return r;
}

PhysicsCollision PhysicsWorld::collideVertical(uint32_t self, const PhysicsComponent& c, const Rect& box, uint8_t code) const {
  PhysicsCollision r = fresh(code);
  r.body.y = Far;
  // The result of the tile probe stays in `r`, so a body found below has to beat the tile to
  // replace it. A slope left in `r` then does no harm, because sweepVertical tests `active` first.
  if (has(c.filter, PhysicsLayers::GROUND)) probeTiles(box, code == Direction::Bottom ? Direction::Bottom : Direction::Top, false, r);
  if (code != Direction::Top && code != Direction::Bottom) return r;
  for (uint32_t id : spatialHash_.query(box)) {
    if (id == self) continue;
    const Entity* entity = entityOf(id);
    const PhysicsComponent* o = entity != nullptr ? entity->find<PhysicsComponent>() : nullptr;
    if (o == nullptr || !o->isAwake() || !o->isEnabled()) continue;
    // The filter must contain every layer bit of the other body: layers 6 against filter 2 fails.
    // Both bodies must also collide on their top or bottom.
    if ((o->layer & c.filter) != o->layer || !has(c.collides, Vertical) || !has(o->collides, Vertical)) continue;
    if (!overlaps(o->body, box)) continue;
    const bool take = code == Direction::Top ? r.body.y + r.body.height > o->body.y + o->body.height : o->body.y < r.body.y;
    if (!take) continue;
    r.active = true;
    r.body = o->body;
    r.type = o->type;
    r.restitution = o->restitution;
    r.friction = o->friction;
    r.entityID = id;
  }
  return r;
}

bool PhysicsWorld::isOnlyOnPassthrough(const PhysicsComponent& c) const {
  const TileMap* map = getTileMap();
  if (map == nullptr) return true;
  // Looks at a strip one pixel high under the feet. With the feet at 32 that is tile row 2 alone.
  // Empty ground gives true as well, so the result does not prove that the body stands on
  // something.
  const CellSpan span = cellsUnder({c.body.x, c.body.y + c.body.height, c.body.width, 1.0f});
  for (int32_t row = span.row; row < span.row + span.rows; ++row) {
    for (int32_t column = span.column; column < span.column + span.columns; ++column) {
      const Tile& tile = map->get({column, row});
      if (!tile.isEmpty() && tile.isSolid() && !tile.isPassthrough()) return false;
    }
  }
  return true;
}

float PhysicsWorld::calculateJumpHeight(const PhysicsComponent& c, float lift, float speed, int32_t steps) const {
  const float g = c.gravityScale * gravity.y;
  // Without a downward pull the fall below never ends.
  if (!(g > 0.0f)) return 0.0f;
  // Adds up the rise step by step: speeding up, holding the top speed for the steps left, then
  // slowing under gravity. With a pull of 1, lift 3, speed 4 and 3 steps, the velocities 2 and 4
  // give 6, the remaining step adds 4, and the slowdown adds 3, 2, 1 and 0, for 16 in total.
  const float a = lift - g;
  float v = 0.0f;
  float sum = 0.0f;
  if (speed > 0.0f) {
    while (steps > 0) {
      v += a;
      --steps;
      sum += v;
      if (v >= speed) break;
    }
  }
  sum += static_cast<float>(steps) * speed;
  if (speed > 0.0f) {
    do {
      speed -= g;
      sum += speed;
    } while (speed > 0.0f);
  }
  return sum;
}

// -------------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::updateFixed() {
  profiler::Zone zone("Physics Fixed Update");
  // The hash is rebuilt in each step: the first loop below inserts the bodies that stay asleep,
  // the second one the rest, including those just woken.
  spatialHash_.clear();
  // Ids whose entity is gone leave the lists; they cannot be simulated or probed.
  const auto live = [](uint32_t id) { return entityOf(id) != nullptr && entityOf(id)->has<PhysicsComponent>(); };
  // The two loops that follow dereference entityOf(id) without a check and depend on this
  // clean-up.
  std::erase_if(sleeping_, [&](uint32_t id) { return !live(id); });
  std::erase_if(awake_, [&](uint32_t id) { return !live(id); });

  std::vector<uint32_t> stillSleeping;
  stillSleeping.reserve(sleeping_.size());
  for (uint32_t id : sleeping_) {
    const Entity& entity = *entityOf(id);
    const PhysicsComponent& c = entity.get<PhysicsComponent>();
    if (c.isAwake() && c.isEnabled()) {
      awake_.push_back(id);
    } else {
      insert(entity);
      stillSleeping.push_back(id);
    }
  }
  sleeping_ = std::move(stillSleeping);

  std::vector<uint32_t> moving;
  moving.reserve(awake_.size());
  for (uint32_t id : awake_) {
    const Entity& entity = *entityOf(id);
    PhysicsComponent& c = entity.get<PhysicsComponent>();
    // Inserted before the move, so the hash holds the boxes from the start of the step. This also
    // comes before the sleep test, so that bodies leaving the awake list can still be found.
    insert(entity);
    if (!c.isAwake() || !c.isEnabled() || c.type == static_cast<uint8_t>(PhysicsBody::Static)) {
      sleeping_.push_back(id);
      continue;
    }
    // Velocity is updated before position, and damping divides: a velocity of 10 with damping 0.25
    // becomes 8.
    c.velocity = c.velocity + gravity * c.gravityScale;
    // A damping of -1 or less would divide by zero or flip the velocity: such an axis is undamped.
    if (c.damping.x > -1.0f) c.velocity.x /= c.damping.x + 1.0f;
    if (c.damping.y > -1.0f) c.velocity.y /= c.damping.y + 1.0f;
    // The absolute value keeps the lower bound of the clamp from exceeding the upper one when a
    // terminal velocity is negative. A terminal velocity of 0 holds the axis still.
    c.velocity.x = std::clamp(c.velocity.x, -std::fabs(c.terminalVelocity.x), std::fabs(c.terminalVelocity.x));
    c.velocity.y = std::clamp(c.velocity.y, -std::fabs(c.terminalVelocity.y), std::fabs(c.terminalVelocity.y));
    c.body.x += c.velocity.x;
    c.body.y += c.velocity.y;
    // Saved before clearing, because fire and resolveSlope compare against the contacts of the
    // previous step.
    c.previousCollision = c.collision;
    c.collision = 0;
    moving.push_back(id);
  }
  awake_ = std::move(moving);

  // Comes after the move and before the sweeps, so the sweeps start from the lifted boxes.
  applyTileChanges();

  // When a body falls asleep, collide erases its id from awake_ and the next id slides into slot
  // `i`. The index therefore advances only when nothing was erased; otherwise a body would be
  // skipped.
  for (size_t i = 0; i < awake_.size();) {
    const uint32_t id = awake_[i];
    bool slept = false;
    try {
      if (Entity* entity = entityOf(id)) slept = collide(*entity);
    } catch (const std::exception& error) {
      LOG_FAIL << "Physics step of entity " << id << ": " << error.what();
    }
    if (!slept) ++i;
  }
}

void PhysicsWorld::applyTileChanges() {
  const TileMap* map = getTileMap();
  if (map == nullptr) return;
  for (const ChangedTile& change : map->getChanged()) {
    if (change.tile.getSlope() == 0 || !map->get(change.position).isSolid()) continue;
    const float top = static_cast<float>(change.position.y) * TilePixels;
    const Rect square(static_cast<float>(change.position.x) * TilePixels, top, TilePixels, TilePixels);
    for (uint32_t id : spatialHash_.queryCulled(square)) {
      Entity* entity = entityOf(id);
      PhysicsComponent* c = entity != nullptr ? entity->find<PhysicsComponent>() : nullptr;
      if (c == nullptr) continue;
      // How far the feet are below the tile's top. Feet at 37 over a top at 32 give 5 and the body
      // is raised by 5; a body more than one tile deep is left where it is.
      const float d = c->body.y + c->body.height - top;
      if (d <= TilePixels) {
        c->body.y -= d;
        c->setAwake(true);
      }
    }
  }
}

bool PhysicsWorld::collide(Entity& entity) {
  PhysicsComponent& c = entity.get<PhysicsComponent>();
  TransformComponent& t = entity.get<TransformComponent>();
  const Vector before = t.position;
  // Where the box stood before this step's move; the sweeps get the distance travelled from it.
  const Vector previous = t.position + c.offset;

  if (has(c.filter, PhysicsLayers::GROUND)) sweepHorizontal(entity, c, previous);
  sweepVertical(entity, c, previous);

  t.position.x = std::clamp(c.body.x - c.offset.x, 0.0f, size.x);
  t.position.y = std::clamp(c.body.y - c.offset.y, 0.0f, size.y);

  constexpr float Still = 1.1920929e-07f;
  if (!c.isSleepingAllowed() || std::fabs(t.position.x - before.x) >= Still || std::fabs(t.position.y - before.y) >= Still) {
    return false;
  }
  // Reached only when the clamped position did not change on either axis. The body is put to sleep
  // once the counter reaches StillStepsToSleep.
  c.sleepCounter = static_cast<uint8_t>(c.sleepCounter + 1);
  if (c.sleepCounter < StillStepsToSleep) return false;
  c.setAwake(false);
  std::erase(awake_, entity.id);
  sleeping_.push_back(entity.id);
  return true;
}

void PhysicsWorld::sweepHorizontal(Entity& entity, PhysicsComponent& c, const Vector& previous) {
  const float dx = c.body.x - previous.x;
  const bool right = dx > 0.0f;
  // Probes only the strip newly covered by the leading edge. A body 12 wide moving from x 10 to 13
  // probes 22 to 25; moving from 10 to 7 it probes 7 to 10.
  const Rect box(right ? previous.x + c.body.width : c.body.x, previous.y, std::fabs(dx), c.body.height);
  // The code names the side of the obstacle that is struck, while `side` below names the side of
  // the moving body. sweepVertical differs: its one code names the body's own side.
  const uint8_t code = right ? Direction::Left : Direction::Right;
  PhysicsCollision r = collideHorizontal(entity.id, c, box, code);
  const uint8_t side = right ? Direction::Right : Direction::Left;
  if (r.active) {
    // Reported before the tests below, so a listener can hear of a contact that does not move the
    // body.
    fire(entity, c, r, side);
    const Rect test(c.body.x - std::max(dx, 0.0f), previous.y, std::fabs(dx) + c.body.width, c.body.height);
    if (!overlaps(test, r.body)) return;
    float e = 0.0f;
    if (right) {
      // Overlap depth, signed so that subtracting it moves the body out: a right edge at 25
      // against a tile at 24 gives 1, a left edge at 15 against a tile ending at 16 gives -1. An
      // overlap deeper than this step's travel plus one pixel is left alone.
      e = c.body.x + c.body.width - r.body.x;
      if (!(std::fabs(dx) + 1.0f >= e) || !(has(c.collides, Direction::Left) || has(r.direction, Direction::Right))) return;
    } else {
      e = c.body.x - (r.body.x + r.body.width);
      if (!(std::fabs(dx) + 1.0f >= -e) || !(has(c.collides, Direction::Right) || has(r.direction, Direction::Left))) return;
    }
    c.collision |= side;
    if (e != 0.0f) {
      c.body.x -= e;
      // Friction acts along the surface, so a wall slows the vertical velocity and a floor or
      // ceiling the horizontal one.
      if (c.isUsingFriction()) c.velocity.y *= r.friction * c.friction;
      bounce(c, r, c.velocity.x);
    }
  } else if (r.slope != 0) {
    fire(entity, c, r, side);
    resolveSlope(entity.id, c, previous, r);
  }
}

void PhysicsWorld::sweepVertical(Entity& entity, PhysicsComponent& c, Vector previous) {
  // `previous` is a copy, so its x can take the value corrected by sweepHorizontal. The vertical
  // strip then lies under the body's final column and does not catch the wall just resolved.
  previous.x = c.body.x;
  const float dy = c.body.y - previous.y;
  const bool down = dy > 0.0f;
  const uint8_t code = down ? Direction::Bottom : Direction::Top;
  const Rect box(c.body.x, down ? previous.y + c.body.height : c.body.y, c.body.width, std::fabs(dy));
  PhysicsCollision r = collideVertical(entity.id, c, box, code);
  if (r.active) {
    fire(entity, c, r, code);
    const Rect test(c.body.x, c.body.y - std::max(dy, 0.0f), c.body.width, std::fabs(dy) + c.body.height);
    if (overlaps(test, r.body)) {
      float e = 0.0f;
      bool holds = false;
      if (down) {
        e = c.body.y + c.body.height - r.body.y;
        holds = std::fabs(dy) + 1.0f >= e && (has(c.collides, Direction::Bottom) || has(r.direction, Direction::Top));
      } else {
        e = c.body.y - (r.body.y + r.body.height);
        holds = std::fabs(dy) + 1.0f >= -e && (has(c.collides, Direction::Top) || has(r.direction, Direction::Bottom));
      }
      if (holds) {
        c.collision |= code;
        if (e != 0.0f) {
          c.body.y -= e;
          if (c.isUsingFriction()) c.velocity.x *= r.friction * c.friction;
          bounce(c, r, c.velocity.y);
        }
      }
    }
  } else if (r.slope != 0) {
    fire(entity, c, r, code);
    resolveSlope(entity.id, c, previous, r);
  } else {
    return;
  }
  // Stops gravity from building up while the body stands. A bounce has already turned the velocity
  // upward, so it survives this.
  if (c.isTouchingGround() && c.velocity.y > 0.0f) c.velocity.y = 0.0f;
}

void PhysicsWorld::resolveSlope(uint32_t id, PhysicsComponent& c, const Vector& previous, const PhysicsCollision& hit) {
  const Rect& tile = hit.body;
  float surface = 0.0f;
  // This slope rises to the right and follows the body's right edge: for a tile at (32, 64), a
  // right edge at 40 gives a surface of 72. The next one mirrors it with the left edge, where 36
  // gives 68. The last case climbs only the lower 8 pixels, from whichever side the body is on.
  if (hit.slope == TileExtraData::SLOPE_TOP_LEFT) {
    surface = tile.y + std::clamp(tile.x - (c.body.x + c.body.width) + 16.0f, 0.0f, 16.0f);
  } else if (hit.slope == TileExtraData::SLOPE_TOP_RIGHT) {
    surface = tile.y + std::clamp(c.body.x - (tile.x + tile.width) + 16.0f, 0.0f, 16.0f);
  } else {
    const float d = tile.x + tile.width * 0.5f > c.body.x ? tile.x - (c.body.x + c.body.width) + 8.0f
                                                           : c.body.x - (tile.width + tile.x) + 8.0f;
    surface = tile.y + 8.0f + std::clamp(d, 0.0f, 8.0f);
  }
  // A body above the surface keeps falling freely, unless it stood on something in the previous
  // step. It is then pulled down to the surface, so walking downhill does not turn into small
  // hops.
  if (!(c.body.y + c.body.height > surface) && !has(c.previousCollision, Direction::Bottom)) return;
  c.body.y = surface - c.body.height;
  c.collision |= Direction::Bottom;

  const PhysicsCollision ceiling =
      collideVertical(id, c, {previous.x, c.body.y, c.body.width, std::fabs(c.body.y - previous.y)}, Direction::Top);
  // The upward probe does not read slopes, so the ramp itself can come back as a ceiling and has
  // to be excluded by its position.
  if (ceiling.active && !(ceiling.body.x == tile.x && ceiling.body.y == tile.y)) {
    // A ceiling ending at 48 over a body top at 45 gives 3: the body goes down by 3 and back by 3
    // against its direction, which keeps it from being squeezed between ramp and ceiling.
    const float lift = ceiling.body.y + ceiling.body.height - c.body.y;
    c.body.x += c.velocity.x > 0.0f ? -lift : lift;
    c.body.y += lift;
    c.collision |= Direction::Top;
  }
}

}  // namespace torvo
