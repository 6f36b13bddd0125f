/*
 * Finds a tree's owner, raising the lookup error instead of returning null, and entity centres.
 */
#include "core/behavior/Owner.h"

namespace torvo {

Entity& requireOwner(const BehaviorData& data) {
  Entity* owner = ownerOf(data);
  if (owner == nullptr) throwMissingComponent();
  return *owner;
}

Vector centerOf(const Entity& entity) { return entity.getCenter(); }

}  // namespace torvo
