/*
 * Saves and loads a transform as seven floats, and prints it. center is left out of all three.
 */
#include "core/render/TransformComponent.h"

#include "base/stream/DataStream.h"

#include <ostream>

namespace torvo {

namespace {
void writeVector(WriteStream& out, const Vector& v) {
  out.append(v.x);
  out.append(v.y);
}
Vector readVector(ReadStream& in) {
  // x is read in a statement of its own before y, the order writeVector wrote them in.
  const float x = in.read<float>();
  return {x, in.read<float>()};
}
}  // namespace

void TransformComponent::serialize(WriteStream& out) {
  writeVector(out, position);
  writeVector(out, scale);
  writeVector(out, origin);
  out.append(angle);
}

// Scale comes before origin, as in serialize; swapped, both would load without an error but with
// each other's values.
void TransformComponent::deserialize(ReadStream& in) {
  position = readVector(in);
  scale = readVector(in);
  origin = readVector(in);
  angle = in.read<float>();
}

std::ostream& operator<<(std::ostream& out, const TransformComponent& c) {
  return out << "Transform<\n    position=" << c.position << "\n    origin=" << c.origin << "\n    scale=" << c.scale
             << "\n    angle=" << c.angle << "\n>";
}

}  // namespace torvo
