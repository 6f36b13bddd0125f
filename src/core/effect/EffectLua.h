#pragma once

#include "binding/Binding.h"

namespace torvo {

// The usertypes of the animation, attachment, spine, particle and emitter kinds and of
// AttachmentPoint, and the Entity getters and prefab readers (addAnimation, ...) of the kinds.
void registerEffectComponents(binding::StateView state);

}  // namespace torvo
