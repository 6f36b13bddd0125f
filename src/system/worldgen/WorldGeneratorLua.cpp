/*
 * Exposes the world generation classes to Lua and turns script functions into the C++ callbacks
 * that actions hold. A script builds actions, hands them to a Terraformer or a WorldGenerator, and
 * follows the run through the details. When an action's callback runs, control goes back into Lua,
 * and the list the script answers returns as TerraformActions. A script error leaves the callback
 * as a C++ exception.
 */
#include "scripting/LuaApi.h"
#include "scripting/Sol.h"
#include "system/worldgen/WorldGenerator.h"

namespace torvo {
namespace {

// A script callback answers a list of actions; nothing (or nil) means none follow.
TerraformCallback callbackFrom(const binding::Object& value) {
  // An object that is not valid gives an empty callback, so an action can exist without a script
  // function.
  if (!value.valid()) return {};
  binding::ProtectedFunction function(value);
  // The function is captured by value, so the callback does not depend on `value` once this
  // returns.
  return [function](const binding::Table& world, const binding::Table& data) -> TerraformActions {
    binding::CallResult result = function.call(world, data);
    if (!result.valid()) throw binding::Error(mapLuaError(result));
    // The count is tested first, since without results there is no slot 0 to look at.
    if (result.count() == 0 || lua_isnil(result.lua(), result.index(0))) return {};
    return result.get<TerraformActions>(0);
  };
}

TerraformAction makeAction(std::string name, const binding::Object& callback, bool hasBreakpoint, binding::Table data) {
  return TerraformAction(std::move(name), callbackFrom(callback), hasBreakpoint, std::move(data));
}

}  // namespace

void lua_expose_usertypes_WorldGenerator(binding::StateView state) {
  // The three-argument form passes an empty table handle as the data. Assigning `callback` later
  // goes through callbackFrom, so the function is wrapped just as at construction.
  state.usertype<TerraformAction>("TerraformAction")
      .factory([] { return TerraformAction(); },
               [](std::string name, const binding::Object& callback, bool hasBreakpoint) {
                 return makeAction(std::move(name), callback, hasBreakpoint, {});
               },
               &makeAction)
      .field("name", &TerraformAction::name)
      .property("callback", [](const TerraformAction& action) { return action.callback; },
                [](TerraformAction& action, const binding::Object& callback) { action.callback = callbackFrom(callback); })
      .field("hasBreakpoint", &TerraformAction::hasBreakpoint)
      .field("data", &TerraformAction::data);

  state.usertype<Terraformer>("Terraformer")
      .constructors<Terraformer(bool)>()
      .fn("setup", &Terraformer::setup)
      .fn("addActions", &Terraformer::addActions)
      .fn("run", [](Terraformer& terraformer) { terraformer.run(); })
      .fn("next", &Terraformer::next)
      .fn("pause", &Terraformer::pause)
      .fn("resume", &Terraformer::resume)
      .fn("setSpeed", &Terraformer::setSpeed)
      .fn("setStatus", &Terraformer::setStatus)
      .fn("getStatus", [](const Terraformer& terraformer) { return terraformer.getStatus(); })
      .fn("getProgress", &Terraformer::getProgress)
      .fn("isComplete", &Terraformer::isComplete)
      .fn("getNextActionName", &Terraformer::getNextActionName);

  state.usertype<WorldGeneratorDetails>("WorldGeneratorDetails")
      .field("status", &WorldGeneratorDetails::status)
      .field("progress", &WorldGeneratorDetails::progress)
      .field("isCompleted", &WorldGeneratorDetails::isCompleted)
      .field("failed", &WorldGeneratorDetails::failed)
      .field("error", &WorldGeneratorDetails::error);

  // Stepping is not bound here: scripts create, inspect, finalize and resume. getDetails returns a
  // copy, so a script must call it again to see newer progress.
  state.usertype<WorldGenerator>("WorldGenerator")
      .factory([](binding::Table world, binding::Table data) { return WorldGenerator::create(std::move(world), std::move(data)); },
               [](binding::Table world, binding::Table data, const TerraformActions& actions) {
                 return WorldGenerator::create(std::move(world), std::move(data), actions);
               })
      .fn("getDetails", [](const WorldGenerator& generator) { return generator.getDetails(); })
      .fn("finalize", &WorldGenerator::finalize)
      .fn("resume", &WorldGenerator::resume);
}

}  // namespace torvo
