/*
 * Sends a rule's heavy work and simulated clock to the calling thread's current runner, or handles
 * both locally when there is none.
 */
#include "core/terraform/ActionRunner.h"

namespace torvo::terraform {
namespace {
thread_local ActionRunner* current = nullptr;
thread_local uint64_t looseTicks = 0;
}  // namespace

RunnerScope::RunnerScope(ActionRunner* runner) : previous_(current) { current = runner; }
RunnerScope::~RunnerScope() { current = previous_; }

void offload(Work work, Finish finish) {
  if (current) {
    current->offload(std::move(work), std::move(finish));
    return;
  }
  // A default token never requests a stop.
  work(std::stop_token());
  if (finish) finish();
}

uint64_t& simulatedTicks() { return current ? current->simulatedTicks() : looseTicks; }

}  // namespace torvo::terraform
