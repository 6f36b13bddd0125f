#pragma once

// One named step of a world generation. The callback receives the world table and the shared data
// table and answers the actions that must run next; engine rules and script functions share that
// shape, so a script can put either into an action.

#include "binding/Binding.h"

#include <functional>
#include <string>
#include <vector>

namespace torvo {

struct TerraformAction;
using TerraformActions = std::vector<TerraformAction>;
using TerraformCallback = std::function<TerraformActions(const binding::Table& world, const binding::Table& data)>;

struct TerraformAction {
  std::string name;
  TerraformCallback callback;
  bool hasBreakpoint = false;
  // Copied key by key into the data table just before the callback runs; empty for none.
  binding::Table data;

  TerraformAction() = default;
  TerraformAction(std::string name, TerraformCallback callback, bool hasBreakpoint = false, binding::Table data = {})
      : name(std::move(name)), callback(std::move(callback)), hasBreakpoint(hasBreakpoint), data(std::move(data)) {}
};

}  // namespace torvo
