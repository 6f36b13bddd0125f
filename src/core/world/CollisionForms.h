#pragma once

#include "binding/Binding.h"

namespace torvo {

// The `collision` table's tests over shapes, transform components and entities: check,
// contains and getCollidingTiles (the table itself and getVertices come from base/math).
void registerCollisionForms(binding::StateView state);

}  // namespace torvo
