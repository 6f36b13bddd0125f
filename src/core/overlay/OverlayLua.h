#pragma once

#include "binding/Binding.h"

namespace torvo {

// The overlay and indicator component usertypes, OverlayState and the Entity getters and readers.
void exposeOverlayComponents(binding::StateView state);

}  // namespace torvo
