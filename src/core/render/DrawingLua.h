#pragma once

#include "binding/Binding.h"

namespace torvo {

// The usertypes of the transform, render, physics, occlusion, light and illumination kinds, the
// PhysicsLayers table, and the Entity getters and prefab readers (addTransform, ...) of the kinds.
void registerDrawingComponents(binding::StateView state);

}  // namespace torvo
