#pragma once

#include "base/math/Vector.h"
#include "core/Component.h"

#include <iosfwd>

namespace torvo {

// Where an entity is: its position, drawing scale, pivot and rotation.
struct TransformComponent : ComponentKind<TransformComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "transform";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&TransformComponent::position, &TransformComponent::scale, &TransformComponent::origin,
                      &TransformComponent::center, &TransformComponent::angle};
  }

  // 28 bytes: position, scale, origin, angle. `center` keeps the prototype's value.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  Vector position;
  Vector scale{1.0f, 1.0f};
  Vector origin;  // the point of the image that sits at `position`
  Vector center;  // kept for scripts; neither saved nor drawn
  float angle = 0.0f;  // degrees
};

std::ostream& operator<<(std::ostream& out, const TransformComponent& component);

}  // namespace torvo
