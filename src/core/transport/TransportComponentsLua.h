#pragma once

#include "binding/Binding.h"

namespace torvo {

// The transport and fluid component usertypes, their enums and the Entity prefab readers.
void exposeTransportComponents(binding::StateView state);

}  // namespace torvo
