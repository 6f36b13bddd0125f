#include "system/worldgen/Terraformer.h"

#include "base/log/Log.h"
#include "base/time/Time.h"

namespace torvo {
namespace {

// data[key] = value for every pair of `from`, in its traversal order.
void copyInto(const binding::Table& from, const binding::Table& into) {
  lua_State* L = into.lua();
  const int top = lua_gettop(L);
  into.push(L);
  from.push(L);
  lua_pushnil(L);
  while (lua_next(L, top + 2)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_settable(L, top + 1);
  }
  lua_settop(L, top);
}

}  // namespace

void Terraformer::setup(binding::Table world, binding::Table data) {
  world_ = std::move(world);
  data_ = std::move(data);
  actions_.clear();
  ++setups_;
}

void Terraformer::addActions(const TerraformActions& actions) {
  actions_.insert(actions_.end(), actions.rbegin(), actions.rend());
}

void Terraformer::setSpeed(uint32_t milliseconds) {
  timerTotal_ = milliseconds;
  timerEnd_ = now() + milliseconds;
}

uint64_t Terraformer::now() const { return simulatedTimer_ ? simulatedTicks_ : GetGameTicks(); }

bool Terraformer::run() {
  if (paused_ || now() < timerEnd_ || actions_.empty()) return false;
  timerEnd_ = now() + timerTotal_;
  if (actions_.back().hasBreakpoint) {
    actions_.back().hasBreakpoint = false;
    paused_ = true;
    return false;
  }
  next();
  return true;
}

void Terraformer::next() {
  if (actions_.empty()) return;
  // A copy: the callback may add actions to this very Terraformer and move the stack.
  const TerraformAction action = actions_.back();
  const size_t position = actions_.size() - 1;
  const uint64_t setups = setups_;
  LOG_INFO << "Running TerraformAction: " << action.name;
  if (action.data.valid() && data_.valid()) copyInto(action.data, data_);

  TerraformActions followUps;
  {
    const binding::Table world = world_, data = data_;  // the callback may set this Terraformer up anew
    const terraform::RunnerScope scope(this);
    followUps = action.callback(world, data);  // an empty callback throws bad_function_call
  }

  // The action that ran leaves the stack, wherever callbacks have moved it; gone if they set up anew.
  if (setups == setups_ && position < actions_.size()) actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(position));
  addActions(followUps);
  ++ran_;
  progress_ = static_cast<float>(static_cast<double>(ran_) / static_cast<double>(ran_ + actions_.size()));
}

void Terraformer::offload(terraform::Work work, terraform::Finish finish) {
  if (offloader_) {
    offloader_(std::move(work), std::move(finish));
    return;
  }
  work(std::stop_token());
  if (finish) finish();
}

}  // namespace torvo
