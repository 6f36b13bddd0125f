#pragma once

// The leaf through which scripts write behaviour: up to four Lua functions called with the
// creature's BehaviorData at the start of a run, on each tick, at the end of a run and on abort.
// The tick function's result is the node's status.

#include "binding/Binding.h"
#include "core/behavior/BehaviorNode.h"

namespace torvo {

class LeafSettings;

class ScriptTaskNode : public BehaviorNode {
public:
  ScriptTaskNode(HashedString name, const LeafSettings& settings);

  void initialize(BehaviorData& data) override;
  void abort(BehaviorData& data) override;
  // Failure without `onUpdate` or when it raised; otherwise its first result as a number with an
  // integral value, taken modulo 256 (a numeric string counts), and Idle for anything else.
  BehaviorStatus update(FrameTime frameTime, BehaviorData& data) override;
  void terminate(BehaviorData& data) override;

  binding::ProtectedFunction onInitialize;
  binding::ProtectedFunction onAbort;
  binding::ProtectedFunction onUpdate;
  binding::ProtectedFunction onTerminate;
};

}  // namespace torvo
