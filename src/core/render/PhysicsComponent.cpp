/*
 * Saves a body's changing state and applies the rules for waking it and pushing it. Both setAwake
 * and applyImpulse check those rules first and then go through wake.
 */
#include "core/render/PhysicsComponent.h"

#include "base/stream/DataStream.h"

#include <ostream>

namespace torvo {

void PhysicsComponent::serialize(WriteStream& out) {
  out.append(flags);
  out.append(collision);
  out.append(velocity.x);
  out.append(velocity.y);
  out.append(damping.x);
  out.append(damping.y);
  out.append(friction);
  out.append(gravityScale);
  out.append(restitution);
}

// Must follow the order of serialize. Body, type, layers and the other unsaved fields keep what
// they held before the load.
void PhysicsComponent::deserialize(ReadStream& in) {
  flags = in.read<uint8_t>();
  collision = in.read<uint8_t>();
  velocity.x = in.read<float>();
  velocity.y = in.read<float>();
  damping.x = in.read<float>();
  damping.y = in.read<float>();
  friction = in.read<float>();
  gravityScale = in.read<float>();
  restitution = in.read<float>();
}

// Clears the velocity in both directions, so a body neither sleeps with speed left over nor wakes
// with it.
void PhysicsComponent::wake(bool awake) {
  setFlag(PhysicsFlags::AWAKE, awake);
  velocity = {};
  sleepCounter = 0;
}

void PhysicsComponent::applyImpulse(Vector impulse, bool wakeUp) {
  if (type == static_cast<uint8_t>(PhysicsBody::Static)) return;
  if (!isAwake()) {
    if (!wakeUp || !isSleepingAllowed()) return;
    // Waking comes before the addition because it zeroes the velocity: an impulse of (2, 0) leaves
    // exactly (2, 0).
    wake(true);
  }
  velocity.x += impulse.x;
  velocity.y += impulse.y;
}

void PhysicsComponent::setAwake(bool awake) {
  // Without the last test, waking a body already awake would stop it.
  if (!isSleepingAllowed() || type == static_cast<uint8_t>(PhysicsBody::Static) || isAwake() == awake) return;
  wake(awake);
}

std::ostream& operator<<(std::ostream& out, const PhysicsComponent& c) {
  return out << "Physics<\n    velocity= " << c.velocity << "\n     enabled=" << (c.isEnabled() ? 1 : 0)
             << "\n    awake=" << (c.isAwake() ? 1 : 0) << "\n>";
}

}  // namespace torvo
