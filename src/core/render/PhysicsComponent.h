#pragma once

// An entity's collision box, velocity and contact state. The physics world adds, steps and probes
// the body; this kind holds its state and the rules of waking and impulses.

#include "base/Event.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "core/Component.h"

#include <iosfwd>

namespace torvo {

class Entity;

enum class PhysicsBody : uint8_t { Static = 0, Kinematic = 1, Dynamic = 2 };

namespace PhysicsFlags {
inline constexpr uint8_t NONE = 0, AWAKE = 1, ALLOW_SLEEP = 2, ENABLED = 4, BULLET = 8, USE_FRICTION = 16;
}
namespace PhysicsLayers {
inline constexpr uint8_t NONE = 0, PLAYER = 1, GROUND = 2, ITEM = 4, MONSTER = 8;
}
namespace Direction {
inline constexpr uint8_t NoDirection = 0, Top = 1, Right = 2, Bottom = 4, Left = 8, All = 255;
}

// What one collision probe of the physics world found.
struct PhysicsCollision {
  Rect body;  // the box of what was hit
  uint8_t type = 0;  // PhysicsBody of the other body
  uint8_t direction = 0;  // the side probed
  float restitution = 0.0f;
  float friction = 1.0f;
  bool active = false;  // a solid contact; false when only a slope was touched
  uint32_t entityID = 0;
  uint8_t slope = 0;  // slope bits of the tile touched

  // A solid contact, or a top slope (bits 1 and 2).
  bool exists() const { return active || (slope & 3) != 0; }
};

using EventCollision = Event<Entity&, PhysicsCollision&>;

struct PhysicsComponent : ComponentKind<PhysicsComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "physics";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&PhysicsComponent::body,     &PhysicsComponent::offset,        &PhysicsComponent::type,
                      &PhysicsComponent::layer,    &PhysicsComponent::filter,        &PhysicsComponent::collides,
                      &PhysicsComponent::collision, &PhysicsComponent::previousCollision, &PhysicsComponent::velocity,
                      &PhysicsComponent::terminalVelocity, &PhysicsComponent::damping, &PhysicsComponent::friction,
                      &PhysicsComponent::gravityScale, &PhysicsComponent::restitution, &PhysicsComponent::flags,
                      &PhysicsComponent::sleepCounter};
  }

  // 30 bytes: flags, collision, velocity, damping, friction, gravityScale, restitution.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  // Static bodies take nothing; a sleeping body takes it only when woken (`wake` and sleep allowed).
  void applyImpulse(Vector impulse, bool wake);
  // Only for non-static bodies that may sleep, and only when the state changes.
  void setAwake(bool awake);
  void setEnabled(bool enabled) { setFlag(PhysicsFlags::ENABLED, enabled); }
  void setUseFriction(bool use) { setFlag(PhysicsFlags::USE_FRICTION, use); }
  void stopTouchingGround() { collision &= static_cast<uint8_t>(~Direction::Bottom); }
  bool isAwake() const { return (flags & PhysicsFlags::AWAKE) != 0; }
  bool isBullet() const { return (flags & PhysicsFlags::BULLET) != 0; }
  bool isEnabled() const { return (flags & PhysicsFlags::ENABLED) != 0; }
  bool isSleepingAllowed() const { return (flags & PhysicsFlags::ALLOW_SLEEP) != 0; }
  bool isTouchingGround() const { return (collision & Direction::Bottom) != 0; }
  bool isUsingFriction() const { return (flags & PhysicsFlags::USE_FRICTION) != 0; }

  Rect body;  // collision box in world pixels
  Vector offset;  // of the box from the transform position
  uint8_t type = static_cast<uint8_t>(PhysicsBody::Kinematic);
  uint8_t layer = PhysicsLayers::NONE;
  uint8_t filter = PhysicsLayers::GROUND;
  uint8_t collides = Direction::All;
  uint8_t collision = 0;
  uint8_t previousCollision = 0;
  EventCollision onCollision;
  Vector velocity;  // pixels per fixed step
  Vector terminalVelocity{15.0f, 15.0f};
  Vector damping;
  float friction = 1.0f;
  float gravityScale = 1.0f;
  float restitution = 1.0f;
  uint8_t flags = PhysicsFlags::USE_FRICTION;
  uint8_t sleepCounter = 0;

private:
  void setFlag(uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & static_cast<uint8_t>(~bit)); }
  void wake(bool awake);
};

std::ostream& operator<<(std::ostream& out, const PhysicsComponent& component);

}  // namespace torvo
