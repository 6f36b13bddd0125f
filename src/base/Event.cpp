/*
 * Keeps logging and Lua error mapping out of the Event template's header.
 */
#include "base/Event.h"

#include "base/log/Log.h"
#include "scripting/Sol.h"

namespace torvo::detail {

void logCallbackError(const binding::CallResult& result) {
  LOG_WARN << "Callback error: " << mapLuaError(result);
}

}  // namespace torvo::detail
