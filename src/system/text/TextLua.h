#pragma once

#include "binding/Binding.h"

namespace torvo {

// The Text usertype, registered with the other drawable value types (the shapes' registration);
// the renderer's `draw` overloads that take it are registered with the renderer.
void exposeText(binding::StateView state);

}  // namespace torvo
