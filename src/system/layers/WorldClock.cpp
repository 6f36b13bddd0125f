#include "system/layers/WorldClock.h"

#include "scripting/Sol.h"

namespace torvo {

int32_t ScriptWorldClock::getHour() const { return callLuaMethod<int32_t>(clock_, "getHour").value_or(0); }

int32_t ScriptWorldClock::getMinute() const { return callLuaMethod<int32_t>(clock_, "getMinute").value_or(0); }

}  // namespace torvo
