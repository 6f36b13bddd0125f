/*
 * Builds a skeleton and its animation state once their shared data can be found, for clones as
 * early as the copy.
 */
#include "core/effect/SpineComponent.h"

#include "skeleton/Resources.h"

namespace torvo {

SpineComponent::SpineComponent(const SpineComponent& other) : ComponentKind(other), resource(other.resource) {
  ensureReady();
}

bool SpineComponent::ensureReady() {
  if (isReady()) return true;
  std::shared_ptr<const skeleton::SkeletonData> data = skeleton::find(resource);
  if (data == nullptr) return false;
  // Takes a copy of the pointer; the state below moves it, so this must come first.
  skeleton = std::make_unique<skeleton::Skeleton>(data);  // made in the setup pose
  state = std::make_unique<skeleton::AnimationState>(std::move(data));
  return true;
}

}  // namespace torvo
