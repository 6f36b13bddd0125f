#pragma once

#include "core/Component.h"
#include "core/world/PlacementAxis.h"

#include <string>
#include <vector>

namespace torvo {

// A Lua value held by a component, equal to another reference to the same value.
struct LuaReference {
  binding::Object value;
  friend bool operator==(const LuaReference& a, const LuaReference& b);
};

// How a structure is placed: the axes it can be placed on, the axis in use, its features and
// support. Saved: the axis, then drop, direction and features.
struct PlacementComponent : ComponentKind<PlacementComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "placement";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&PlacementComponent::drop,         &PlacementComponent::created,     &PlacementComponent::axisType,
                      &PlacementComponent::features,     &PlacementComponent::axes,        &PlacementComponent::axis,
                      &PlacementComponent::supportTags,  &PlacementComponent::direction,   &PlacementComponent::displaceTime,
                      &PlacementComponent::overlayFilter};
  }

  // The first axis of that type, or null.
  const PlacementAxis* getAxis(PlacementAxisType type) const;
  bool canOverlap() const { return (features & PlacementFeatures::Overlapable) != 0; }
  bool isIndestructible() const { return (features & PlacementFeatures::Indestructible) != 0; }

  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint32_t drop = 0;
  HashedString created;
  PlacementAxisType axisType = PlacementAxisType::None;
  uint16_t features = PlacementFeatures::Default;
  std::vector<PlacementAxis> axes;
  PlacementAxis axis;
  std::vector<std::string> supportTags;
  uint8_t direction = 1;  // FacingDirection Right
  uint16_t displaceTime = 300;
  LuaReference overlayFilter;
};

bool operator==(const PlacementDirection& a, const PlacementDirection& b);
bool operator==(const PlacementAxis& a, const PlacementAxis& b);

}  // namespace torvo
