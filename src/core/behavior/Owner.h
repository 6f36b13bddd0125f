#pragma once

// How leaves reach the creature that runs them and the entities it keeps on its blackboard.

#include "base/math/Vector.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/behavior/BehaviorData.h"

namespace torvo {

// The instance's owner, or null when its id is stale.
inline Entity* ownerOf(const BehaviorData& data) { return EntityManager::instance().get(data.owner); }
// The owner, which the leaf requires: the component lookup error when its id is stale.
Entity& requireOwner(const BehaviorData& data);

// The centre of an entity's body (physics) or drawing (render); the lookup error with neither.
Vector centerOf(const Entity& entity);

}  // namespace torvo
