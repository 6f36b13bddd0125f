#pragma once

// How creatures move. PathToNode, PathAwayNode and PathRoamNode only decide where to go: they write
// "destination" and "direction" and end at once. MoveToNode does the moving: every fixed step it
// pushes the creature's body toward "destination" until it is close enough, its timeout expires,
// or it needs the tree's help ("destroyBlock", "createBlock", "detour").
//
// Walkers go left or right along the ground and look at the terrain ahead only at re-plans (once a
// second, or after moving 8 pixels): walk on, jump, turn, dig, build or drop. A jump runs through
// lift, rising, falling and landing, each with its animation. Flyers steer straight at the
// destination, re-aim once a second and bounce off what they touch.

#include "base/math/Range.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "base/time/Timer.h"
#include "binding/Binding.h"
#include "core/behavior/BehaviorNode.h"
#include "core/behavior/LeafTypes.h"

#include <optional>
#include <string>

namespace torvo {

class Entity;
class LeafSettings;
class PhysicsWorld;
class TileMap;
struct PhysicsComponent;

// What a walker's look ahead found.
struct TerrainScan {
  Vector digTarget;  // pixels; valid when digFound
  Vector dropPoint;  // pixels
  bool wallAhead = false;
  bool canClimb = false;
  bool gapAhead = false;
  bool landingBelow = false;
  bool ledgeAhead = false;
  bool digFound = false;  // the dig search found a tile to break
};

class MoveToNode : public BehaviorNode {
public:
  static constexpr float PlanDistance = 8.0f;
  static constexpr float PlanPeriod = 1000.0f;

  // The state block (56 bytes, saved raw with the instance).
  struct State {
    uint8_t status;
    uint8_t reserved[3];
    Timer timeoutTimer;
    Timer stepTimer;   // walkers: re-plan period; flyers: move-sound period
    Timer phaseTimer;  // walkers: lift and jump phases; flyers: re-aim period
    Vector planPosition;
    Vector push;      // impulse applied every tick
    Vector maxSpeed;  // velocity limits
    uint8_t wasOnGround;
    uint8_t jumping;
    uint8_t reserved2[2];
  };

  MoveToNode(HashedString name, const LeafSettings& settings);
  uint32_t dataSize() const override { return sizeof(State); }
  void initialize(BehaviorData& data) override;
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  void terminate(BehaviorData& data) override;

  MovementType movement;
  Vector acceleration;
  Vector speed;
  float acceptableRadius;
  uint32_t timeout;
  BehaviorStatus timeoutResult;
  uint32_t liftTime;
  uint32_t jumpTime;
  bool jumpOnly;
  int32_t fallIntoHoleChance;
  bool horizontalOnly;
  bool canDestroyBlocks;
  bool canCreateBlocks;
  std::string moveSfx;
  std::string jumpSfx;
  std::string landSfx;
  HashedString animation;
  // The jump height in whole tiles: -1 until the first walk with jumping computes it, then kept
  // for every creature that runs this tree.
  int32_t jumpTiles = -1;

private:
  struct Step;
  std::optional<BehaviorStatus> walk(Step& step, bool jumpingAllowed, const Vector& target);
  TerrainScan scanTerrain(Step& step, const Vector& target) const;
  // Aims from `center`, the point arrival is measured from: aiming the body's corner at the target
  // would carry the centre past it.
  std::optional<BehaviorStatus> fly(Step& step, const Vector& center, const Vector& target) const;
  bool tryDetour(Step& step, const TileMap& map, float offset) const;
};

// "destination" = the entity or point under `entry`; "direction" toward it.
class PathToNode : public BehaviorNode {
public:
  PathToNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
};

// "direction" away from the entity or point under `entry`; "destination" erased.
class PathAwayNode : public BehaviorNode {
public:
  PathAwayNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  HashedString entry;
};

// A random "destination" around the creature (or the entity or point under `entry`): any direction
// for flyers, within 45 degrees of the horizontal for the others; `distance` pixels away (3072
// without a range).
class PathRoamNode : public BehaviorNode {
public:
  static constexpr float DefaultDistance = 3072.0f;
  PathRoamNode(HashedString name, const LeafSettings& settings);
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  MovementType movement;
  HashedString entry;
  FloatRange distance;
};

}  // namespace torvo
