#pragma once

#include "binding/Binding.h"

namespace torvo {

// The machine component usertypes (consumer, fabricator, farming, research, husbandry), their
// enums and the Entity getters and prefab readers.
void exposeMachineComponents(binding::StateView state);

}  // namespace torvo
