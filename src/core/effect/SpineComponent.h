#pragma once

// A skeletal animation on an entity. The prototype made by a prefab holds only the resource; each
// entity's clone gets its own skeleton and animation state once the skeleton data has arrived.
// Until then it waits: the SpineAnimationSystem steps nothing, and builds both (in the setup pose)
// on the first step that finds the data.

#include "base/ResourceHandle.h"
#include "core/Component.h"
#include "skeleton/Skeleton.h"

#include <memory>

namespace torvo {

struct SpineComponent : ComponentKind<SpineComponent, Saved::No> {
  static constexpr std::string_view TypeName = "spine";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&SpineComponent::resource}; }

  SpineComponent() = default;
  explicit SpineComponent(ResourceHandle resource) : resource(resource) {}
  // The clone: the same resource, with a skeleton and state of its own when the data is there.
  SpineComponent(const SpineComponent& other);
  SpineComponent& operator=(const SpineComponent&) = delete;

  // Builds the skeleton (in its setup pose) and state when they are missing and the data has
  // arrived; whether the component has both.
  bool ensureReady();
  bool isReady() const { return skeleton != nullptr && state != nullptr; }

  ResourceHandle resource;
  std::unique_ptr<skeleton::Skeleton> skeleton;
  std::unique_ptr<skeleton::AnimationState> state;
};

}  // namespace torvo
