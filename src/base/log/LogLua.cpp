#include "base/log/Log.h"
#include "scripting/LuaApi.h"

namespace torvo {

// Each function writes its text (up to a NUL) on channel Main when the level passes.
void lua_expose_usertypes_Log(binding::StateView state) {
  state.table("log")
      .fn("debug", [](const char* text) { LOG_DEBUG << text; })
      .fn("info", [](const char* text) { LOG_INFO << text; })
      .fn("warn", [](const char* text) { LOG_WARN << text; })
      .fn("fail", [](const char* text) { LOG_FAIL << text; });
}

}  // namespace torvo
