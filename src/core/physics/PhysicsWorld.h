#pragma once

// One world of bodies (entities with a PhysicsComponent): each fixed step integrates the awake
// bodies' velocities, sweeps each body along x and then y against the solid tiles of the tile map
// and, along y, against the other bodies, walks bodies up slopes, reports new contacts through the
// component's onCollision, clamps the transforms to the world and puts still bodies to sleep.
//
//   PhysicsWorld world({0, 0.5f}, {1024, 512});
//   world.setTileMap(&map);
//   world.add(entity);
//   world.updateFixed();   // once per fixed step, from the scripts
//
// Units are pixels and pixels per step. The world owns neither the entities nor the tile map: the
// map is held by a handle that reads null once the map is gone (then no tile is ever hit), and an
// id whose entity no longer exists leaves the lists at the next step.

#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "core/render/PhysicsComponent.h"
#include "core/world/SpatialHash.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace torvo {

class Entity;
class TileMap;

class PhysicsWorld {
public:
  static constexpr int32_t HashCellSize = 256;
  static constexpr uint8_t StillStepsToSleep = 20;

  PhysicsWorld(Vector gravity, Vector size);

  void add(Entity& entity);
  void remove(Entity& entity);
  // One step. Errors of one body (a missing component, a listener that throws) are logged and
  // the step goes on with the next body.
  void updateFixed();
  // Wakes every body whose box in the hash overlaps the rectangle (or the entity's body).
  void wakeNearby(const Rect& area);
  void wakeNearby(const Entity& entity);
  void setTileMap(TileMap* map);
  TileMap* getTileMap() const { return tileMap_ ? *tileMap_ : nullptr; }

  // Probes for the movement leaves. Horizontal looks at tiles only; vertical at tiles and then at
  // the other bodies (never `self`).
  PhysicsCollision collideHorizontal(uint32_t self, const PhysicsComponent& c, const Rect& box, uint8_t code) const;
  PhysicsCollision collideVertical(uint32_t self, const PhysicsComponent& c, const Rect& box, uint8_t code) const;
  // No solid, non-passthrough tile right under the body.
  bool isOnlyOnPassthrough(const PhysicsComponent& c) const;
  // How high a jump rises that lifts by `lift` a step for at most `steps` steps up to `speed`.
  // 0 when the body's gravity does not pull it down (it would never come back).
  float calculateJumpHeight(const PhysicsComponent& c, float lift, float speed, int32_t steps) const;

  const std::vector<uint32_t>& getAwake() const { return awake_; }
  const std::vector<uint32_t>& getSleeping() const { return sleeping_; }

  Vector size;
  Vector gravity;

private:
  void probeTiles(const Rect& box, uint8_t code, bool horizontal, PhysicsCollision& result) const;
  void insert(const Entity& entity);
  void applyTileChanges();
  // Sweeps one body; true when it fell asleep (it then moved to the sleeping list).
  bool collide(Entity& entity);
  void sweepHorizontal(Entity& entity, PhysicsComponent& c, const Vector& previous);
  void sweepVertical(Entity& entity, PhysicsComponent& c, Vector previous);
  void resolveSlope(uint32_t id, PhysicsComponent& c, const Vector& previous, const PhysicsCollision& hit);

  std::vector<uint32_t> awake_;
  std::vector<uint32_t> sleeping_;
  SpatialHash spatialHash_;
  std::shared_ptr<TileMap*> tileMap_;
};

}  // namespace torvo
