/*
 * Runs a behaviour leaf whose work is done in Lua: the constructor takes four functions from the
 * leaf's settings and the node's callbacks hand the creature's data to them. Initialize, abort and
 * terminate share one helper that discards the outcome, while update makes its own call because it
 * has to turn the result, or an error, into a status.
 */
#include "core/behavior/ScriptTaskNode.h"

#include "core/behavior/BehaviorData.h"
#include "core/behavior/LeafSettings.h"
#include "scripting/Sol.h"

#include <cmath>

namespace torvo {

namespace {

// The status a script returned: the 8 bits of an integral number, else Idle.
BehaviorStatus statusOf(lua_State* L, int index) {
  if (!lua_isnumber(L, index)) return BehaviorStatus::Idle;
  const double value = lua_tonumber(L, index);
  // Infinity equals its own truncation, so it needs the separate test; 2.5 fails the second test
  // and becomes Idle.
  if (!std::isfinite(value) || std::trunc(value) != value) return BehaviorStatus::Idle;
  // fmod keeps the sign of the dividend: 257 gives 1, while -1 stays -1 and needs 256 added to
  // become 255.
  const double wrapped = std::fmod(value, 256.0);
  return static_cast<BehaviorStatus>(static_cast<int>(wrapped < 0 ? wrapped + 256.0 : wrapped));
}

void call(const binding::ProtectedFunction& function, const char* context, BehaviorData& data) {
  callLua(context, function, &data);
}

}  // namespace

ScriptTaskNode::ScriptTaskNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      onInitialize(settings.function("onInitialize")),
      onAbort(settings.function("onAbort")),
      onUpdate(settings.function("onUpdate")),
      onTerminate(settings.function("onTerminate")) {}

void ScriptTaskNode::initialize(BehaviorData& data) { call(onInitialize, "ScriptTaskNode onInitialize", data); }

void ScriptTaskNode::abort(BehaviorData& data) { call(onAbort, "ScriptTaskNode onAbort", data); }

void ScriptTaskNode::terminate(BehaviorData& data) { call(onTerminate, "ScriptTaskNode onTerminate", data); }

BehaviorStatus ScriptTaskNode::update(FrameTime, BehaviorData& data) {
  if (!onUpdate.valid()) return BehaviorStatus::Failure;
  binding::CallResult result = onUpdate.call(&data);
  if (!result.valid()) {
    LOG_AT(log::Main, log::Warn) << "ScriptTaskNode onUpdate: " << mapLuaError(result);
    return BehaviorStatus::Failure;
  }
  if (result.count() == 0) return BehaviorStatus::Idle;
  return statusOf(result.lua(), result.index(0));
}

}  // namespace torvo
