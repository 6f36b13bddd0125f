#pragma once

// Runs terraform actions one at a time against the world and data tables: depth first, the
// follow-ups of an action before the actions below it. Scripts step it themselves (a timed step
// per frame, with breakpoints, pause and a step interval); a WorldGenerator steps one of its own.

#include "core/terraform/ActionRunner.h"
#include "core/terraform/TerraformAction.h"

#include <cstdint>
#include <string>

namespace torvo {

class Terraformer final : public terraform::ActionRunner {
public:
  explicit Terraformer(bool flag = false) : flag_(flag) {}

  // New tables; every queued action is dropped (status and progress stay).
  void setup(binding::Table world, binding::Table data);
  // The list's first action goes on top and runs next.
  void addActions(const TerraformActions& actions);

  // One timed step: nothing while paused, before the interval has passed or with nothing queued;
  // an action with a breakpoint pauses once instead of running. Answers whether an action ran.
  bool run();
  // Runs the top action now, whatever the pause, timer and breakpoint say.
  void next();

  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  // At most one timed step per `milliseconds` of the clock.
  void setSpeed(uint32_t milliseconds);

  void setStatus(std::string status) { status_ = std::move(status); }
  const std::string& getStatus() const { return status_; }
  // The share of actions run so far among those run and those queued.
  float getProgress() const { return progress_; }
  bool isComplete() const { return actions_.empty(); }
  std::string getNextActionName() const { return actions_.empty() ? std::string() : actions_.back().name; }
  bool getFlag() const { return flag_; }

  // The timer then runs on the simulated clock instead of the game clock (a generator's own time).
  void useSimulatedClock() { simulatedTimer_ = true; }
  uint64_t& simulatedTicks() override { return simulatedTicks_; }
  // Where offloaded work goes; by default it runs at once on the calling thread.
  void setOffloader(std::function<void(terraform::Work, terraform::Finish)> offloader) { offloader_ = std::move(offloader); }
  void offload(terraform::Work work, terraform::Finish finish) override;

private:
  uint64_t now() const;

  bool flag_;
  bool paused_ = false;
  bool simulatedTimer_ = false;
  std::string status_;
  float progress_ = 0;
  uint64_t ran_ = 0;
  TerraformActions actions_;  // the back is the top
  binding::Table world_;
  binding::Table data_;
  uint64_t timerEnd_ = 0;
  uint32_t timerTotal_ = 0;
  uint64_t simulatedTicks_ = 0;
  uint64_t setups_ = 0;  // tells runAction that a callback replaced the stack under it
  std::function<void(terraform::Work, terraform::Finish)> offloader_;
};

}  // namespace torvo
