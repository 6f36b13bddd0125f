#include "core/behavior/Owner.h"

namespace torvo {

Entity& requireOwner(const BehaviorData& data) {
  Entity* owner = ownerOf(data);
  if (owner == nullptr) throwMissingComponent();
  return *owner;
}

// Neither the physics nor the render component exists in the engine yet, so no entity has a
// centre; this is the answer for an entity without both.
Vector centerOf(const Entity&) { throwMissingComponent(); }

}  // namespace torvo
