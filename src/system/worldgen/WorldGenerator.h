#pragma once

// Runs a generation while the game goes on drawing frames. Every action runs on the main thread,
// between frames, for a slice of each frame: script callbacks use the one Lua state there, and
// rules create entities straight in the main entity store. The heavy pure C++ passes of the rules
// (terraform::offload) run on the generator's worker thread; the generator waits for them, without
// blocking frames, before it runs the next action. Time the generation simulates runs on the
// Terraformer's own clock, never on the game clock.

#include "system/worldgen/Terraformer.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace torvo {

struct WorldGeneratorDetails {
  std::string status;  // the name of the action that runs next
  float progress = 0;
  bool isCompleted = false;  // every action ran
  bool failed = false;       // an action raised: `error` says which and why; nothing more runs
  std::string error;
};

class WorldGenerator : public std::enable_shared_from_this<WorldGenerator> {
public:
  using Clock = std::chrono::steady_clock;

  // Queues `actions` (the first runs first) and starts the worker. The generator steps in
  // updateAll until it completes, fails or is destroyed.
  static std::shared_ptr<WorldGenerator> create(binding::Table world, binding::Table data, const TerraformActions& actions = {});
  // Stops the worker (work in progress sees its stop request) and joins it.
  ~WorldGenerator();
  WorldGenerator(const WorldGenerator&) = delete;
  WorldGenerator& operator=(const WorldGenerator&) = delete;

  const WorldGeneratorDetails& getDetails() const { return details_; }
  // Drops the references to the world and data tables once the generation has ended; the
  // entities it made are in the entity store already.
  void finalize();
  // Goes on after a breakpoint paused the generation.
  void resume() { terraformer_.resume(); }
  bool isPaused() const { return terraformer_.isPaused(); }

  // Main loop, once per frame: steps every live generator until `deadline`.
  static void updateAll(Clock::time_point deadline);
  // Steps this generator until the deadline, a breakpoint, the end or a failure.
  void update(Clock::time_point deadline);

private:
  WorldGenerator(binding::Table world, binding::Table data, const TerraformActions& actions);

  void workerMain(std::stop_token stop);
  void offload(terraform::Work work, terraform::Finish finish);
  // Waits for offloaded work until the deadline; false while it is still running.
  bool awaitWork(Clock::time_point deadline);
  void snapshot();
  void fail(const std::string& action, const std::string& error);

  Terraformer terraformer_;
  WorldGeneratorDetails details_;

  std::mutex mutex_;  // guards the work hand-over below
  std::condition_variable_any wake_;
  terraform::Work work_;
  terraform::Work spent_;  // done, waiting to be let go on the main thread
  bool working_ = false;  // work handed over and not yet done
  std::exception_ptr workError_;
  terraform::Finish finish_;  // main thread only
  bool waiting_ = false;      // main thread only: finish_ is due once the work is done
  std::string waitingFor_;    // the action whose work is out

  std::jthread worker_;  // last: joined before anything above goes
};

}  // namespace torvo
