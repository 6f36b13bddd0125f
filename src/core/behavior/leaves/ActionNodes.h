#pragma once

// Leaves that change the world: firing a projectile at the target, and placing or breaking the
// tile that the blackboard asks for through the realm's ground.

#include "base/math/Vector.h"
#include "binding/Binding.h"
#include "base/time/Timer.h"
#include "core/behavior/BehaviorNode.h"

#include <optional>
#include <string>

namespace torvo {

class Entity;
class TileMap;
class LeafSettings;

// Spawns `prefab` beside the creature, aimed at "target" (within `accuracyVariance` radians) at
// `speed`, with the creature's "ATK" and a life of `lifetime` ms. A tick that fails after the
// projectile was made destroys it again.
class FireProjectileNode : public BehaviorNode {
public:
  // The game scripts' projectile component.
  static constexpr uint32_t ProjectileCid = 0x0f477e9a;

  FireProjectileNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;

  std::string prefab;
  float speed;
  uint32_t lifetime;
  Vector offset;
  float accuracyVariance;
  bool rotateToDestination;

private:
  // Everything after the projectile exists; false when it cannot be armed.
  bool arm(Entity& owner, Entity& target, Entity& projectile, const Vector& origin) const;
};

// Common to CreateBlockNode and DestroyBlockNode: the request under `key` (a TileVector), retried
// every `frequency` ms until the ground takes it. State block: status, 3 bytes reserved, the retry
// Timer {total, remaining} at byte 4.
class BlockNode : public BehaviorNode {
public:
  struct State {
    uint8_t status;
    uint8_t reserved[3];
    Timer retry;
  };

  BlockNode(HashedString name, const LeafSettings& settings, HashedString key);
  uint32_t dataSize() const override { return sizeof(State); }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;

  HashedString key;
  float frequency;
  int32_t amount;

protected:
  // Whether the map already shows the request done.
  virtual bool isDone(const TileMap& map, const TileVector& position) const = 0;
  // Asks the ground: true done, false retry later, nothing when the call gave no answer.
  virtual std::optional<bool> ask(const binding::Object& ground, const TileVector& position, uint32_t owner) const = 0;
};

// Places the tile of prefab `tile` where "createBlock" says.
class CreateBlockNode : public BlockNode {
public:
  CreateBlockNode(HashedString name, const LeafSettings& settings);
  HashedString tile;

protected:
  bool isDone(const TileMap& map, const TileVector& position) const override;
  std::optional<bool> ask(const binding::Object& ground, const TileVector& position, uint32_t owner) const override;
};

// Damages the tile where "destroyBlock" says.
class DestroyBlockNode : public BlockNode {
public:
  DestroyBlockNode(HashedString name, const LeafSettings& settings);

protected:
  bool isDone(const TileMap& map, const TileVector& position) const override;
  std::optional<bool> ask(const binding::Object& ground, const TileVector& position, uint32_t owner) const override;
};

}  // namespace torvo
