#pragma once

#include "binding/Binding.h"

#include <optional>

namespace torvo {

// The calling thread's Lua state, built on the thread's first call with the whole Lua API and
// kept until the thread ends. If building throws, the thread has no state and the next call
// builds anew. Engine code reaches Lua only through this state.
binding::State& luaState();

// Builds a state in `storage`: libraries, the registrations, the exception handler, the script
// search path, `_require`, the script debugger when present and the `tracy` table.
void createLuaState(std::optional<binding::State>& storage);

}  // namespace torvo
