#pragma once

// Calls from the entity code into script objects (scenes, script systems, script components),
// looked up by name at every call. A method that is absent (nil) is skipped silently; a Lua error
// is logged at level 2 as the context, ": " and the mapped error text, and the caller carries on.

#include "scripting/Sol.h"

#include <optional>
#include <string_view>
#include <utility>

namespace torvo {

// object:name(args...); the first result (nil when there is none), or empty when the method is
// absent or failed.
template <class... A>
std::optional<binding::Object> callScriptMethod(std::string_view context, const binding::Object& object,
                                                const char* name, A&&... args) {
  return callLuaResult<binding::Object>(context, binding::ProtectedFunction(detail::fieldOf(object, name)), object,
                                        std::forward<A>(args)...);
}

}  // namespace torvo
