#pragma once

// What a running terraform rule may ask of whatever steps it (a Terraformer on the main thread, or
// a world generator): a place for heavy work that touches no Lua and no entity store, and a clock
// of its own for time the generation simulates.

#include <cstdint>
#include <functional>
#include <stop_token>

namespace torvo::terraform {

// Pure C++ work: it may read and write the tile maps and values it captured, nothing else. It
// should return early once stop is requested (the generator is being destroyed).
using Work = std::function<void(std::stop_token)>;
// Runs on the main thread after the work, before the next action: hands results to the tables.
using Finish = std::function<void()>;

class ActionRunner {
public:
  virtual void offload(Work work, Finish finish) = 0;
  // Milliseconds the generation has simulated so far; rules that fast-forward time move this,
  // never the game clock.
  virtual uint64_t& simulatedTicks() = 0;

protected:
  ~ActionRunner() = default;
};

// Makes `runner` the one the calling thread's rules see while the scope lives.
class RunnerScope {
public:
  explicit RunnerScope(ActionRunner* runner);
  ~RunnerScope();
  RunnerScope(const RunnerScope&) = delete;
  RunnerScope& operator=(const RunnerScope&) = delete;

private:
  ActionRunner* previous_;
};

// Under a world generator `work` runs on its worker while frames go on, and `finish` follows on the
// main thread; under a plain Terraformer, or outside any action, both run here at once.
void offload(Work work, Finish finish);

// The running generation's simulated clock; a clock of the thread's own outside any action.
uint64_t& simulatedTicks();

}  // namespace torvo::terraform
