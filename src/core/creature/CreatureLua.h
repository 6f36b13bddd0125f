#pragma once

#include "binding/Binding.h"

namespace torvo {

// The creature and combat component usertypes, their enums, and the Entity getters and adders of
// these kinds (Entity must be registered first).
void exposeCreatureComponents(binding::StateView state);

}  // namespace torvo
