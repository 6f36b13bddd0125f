#pragma once

#include "binding/Binding.h"

namespace torvo {

// LuaComponent and ScriptComponentData; part of the component registration.
void registerScriptComponents(binding::StateView state);

}  // namespace torvo
