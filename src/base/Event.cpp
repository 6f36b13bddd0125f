#include "base/Event.h"

#include "base/Log.h"
#include "core/ScriptCall.h"

namespace torvo::detail {

void logCallbackError(const binding::CallResult& result) {
  LOG_WARN << "Callback error: " << scriptErrorText(result);
}

}  // namespace torvo::detail
