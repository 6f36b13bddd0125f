#pragma once

// An entity's part in the lighting: the tiles where it blocks light, the light it gives, and a
// light value of its own.

#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "core/Component.h"

#include <iosfwd>

namespace torvo {

struct OcclusionComponent : ComponentKind<OcclusionComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "occlusion";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&OcclusionComponent::area, &OcclusionComponent::opacity, &OcclusionComponent::obstructs};
  }

  // 16 bytes: the area's x, y, width, height; the rest keeps the prototype's values.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  TileRect area;
  uint8_t opacity = 0;
  bool obstructs = true;
};

struct LightComponent : ComponentKind<LightComponent, Saved::No> {
  static constexpr std::string_view TypeName = "light";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&LightComponent::intensity, &LightComponent::brightness, &LightComponent::color,
                      &LightComponent::needsExploration};
  }

  uint8_t intensity = 0;
  uint8_t brightness = 0;
  Color color{255, 255, 255, 255};
  bool needsExploration = true;  // shows only once its cell is explored
};

struct IlluminationComponent : ComponentKind<IlluminationComponent, Saved::No> {
  static constexpr std::string_view TypeName = "illumination";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&IlluminationComponent::value}; }

  float value = 0.0f;
};

std::ostream& operator<<(std::ostream& out, const OcclusionComponent& component);
std::ostream& operator<<(std::ostream& out, const LightComponent& component);
std::ostream& operator<<(std::ostream& out, const IlluminationComponent& component);

}  // namespace torvo
