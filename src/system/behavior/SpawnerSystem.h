#pragma once

#include "core/System.h"

namespace torvo {

class Entity;
struct SpawnerComponent;

// Keeps every spawner's creatures in step with the player. While a player is within SpawnRange of
// a spawner, the spawner makes one creature of its prefab per period of its timer until `total` are
// alive; each creature's blackboard learns its "spawner" and its "home". Once no player is in
// range, the spawner's creatures are destroyed at its next period. A destroyed creature leaves its
// spawner's list through a listener on its onDestroy, so the spawner replaces it later.
//
// A spawner whose step throws (a missing component, a creature prefab without a behaviour) is
// logged once per frame and skipped for that period; the others go on.
class SpawnerSystem : public EntitySystem {
public:
  static constexpr int32_t SpawnRange = 1536;  // pixels

  // The system registered under "Spawner", or null.
  static SpawnerSystem* get();

  void update(FrameTime frameTime) override;
  void updateFixed(FrameTime frameTime) override;
  // After a saved game was loaded: the spawners' lists came back, their listeners did not.
  void loaded();
  // Sets "target" on each of the spawner's living creatures that has none. The spawner must have a
  // SpawnerComponent (the lookup error otherwise).
  void callToArms(const Entity& target, const Entity& spawner);

private:
  void step(Entity& spawner, SpawnerComponent& component);
  // The destroyed creature leaves the list of spawner `spawnerId` (when that spawner still lives).
  static void listen(Entity& creature, uint32_t spawnerId);
  void report(uint32_t id, const char* what);

  std::vector<uint32_t> reported_;  // spawners whose failure this frame was logged
};

}  // namespace torvo
