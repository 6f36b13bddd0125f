/*
 * Steps world generation on the main thread up to a deadline, while offloaded work runs on one
 * worker thread per generator. An action hands work over through offload, which sets waiting_; the
 * worker runs it and leaves its error and spent captures under mutex_. A later update collects
 * these, runs the finish step on the main thread and goes on with the next action. A failure or
 * completion ends the stepping, and finalize then releases the tables.
 */
#include "system/worldgen/WorldGenerator.h"

#include "base/log/Log.h"

#include <algorithm>
#include <vector>

namespace torvo {
namespace {

// Main thread only: the generators that step each frame.
std::vector<std::weak_ptr<WorldGenerator>>& liveGenerators() {
  // Weak pointers, so being listed does not keep a generator alive; updateAll removes the expired
  // ones.
  static std::vector<std::weak_ptr<WorldGenerator>> generators;
  return generators;
}

// The pointer must not be null: rethrowing a null exception_ptr is undefined.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::shared_ptr<WorldGenerator> WorldGenerator::create(binding::Table world, binding::Table data, const TerraformActions& actions) {
  std::shared_ptr<WorldGenerator> generator(new WorldGenerator(std::move(world), std::move(data), actions));
  liveGenerators().push_back(generator);
  return generator;
}

WorldGenerator::WorldGenerator(binding::Table world, binding::Table data, const TerraformActions& actions) {
  terraformer_.setup(std::move(world), std::move(data));
  terraformer_.addActions(actions);
  terraformer_.useSimulatedClock();
  terraformer_.setOffloader([this](terraform::Work work, terraform::Finish finish) { offload(std::move(work), std::move(finish)); });
  snapshot();
  // Started after the setup and first snapshot, so neither runs beside the worker.
  worker_ = std::jthread([this](std::stop_token stop) { workerMain(stop); });
}

WorldGenerator::~WorldGenerator() {
  // The stop request ends an idle wait and is visible to running work through its token. Work that
  // ignores the token holds the destructor at the join until it returns.
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void WorldGenerator::workerMain(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // On a stop request the wait returns the predicate's value, so work already queued is still
  // taken and run with a stopped token.
  while (wake_.wait(lock, stop, [this] { return static_cast<bool>(work_); })) {
    terraform::Work work = std::move(work_);
    // A moved-from function has no definite state; null makes the wait condition false again.
    work_ = nullptr;
    lock.unlock();
    std::exception_ptr error;
    try {
      work(stop);
    } catch (...) {
      // Carried to the main thread, since an exception leaving a thread's function would end the
      // program.
      error = std::current_exception();
    }
    lock.lock();
    // Its captures (tile maps among them) are let go on the main thread, which may own the last
    // reference to a map whose drawing state only that thread may free.
    spent_ = std::move(work);
    workError_ = error;
    working_ = false;
    wake_.notify_all();
  }
}

void WorldGenerator::offload(terraform::Work work, terraform::Finish finish) {
  // One piece of work at a time: a rule that hands over a second waits for the first.
  if (waiting_) {
    // This wait has no deadline, so a second offload in one action can hold up the frame. An error
    // from the first piece is thrown into the running action and reaches update as that action's
    // failure.
    awaitWork(Clock::time_point::max());
    waiting_ = false;
    spent_ = nullptr;
    if (std::exception_ptr error = std::exchange(workError_, nullptr)) std::rethrow_exception(error);
    if (terraform::Finish previous = std::exchange(finish_, nullptr)) previous();
  }
  {
    const std::lock_guard lock(mutex_);
    work_ = std::move(work);
    // Set here and not by the worker; otherwise awaitWork could see false before the worker had
    // woken and take the work for done.
    working_ = true;
  }
  wake_.notify_all();
  finish_ = std::move(finish);
  waiting_ = true;
}

bool WorldGenerator::awaitWork(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (deadline == Clock::time_point::max()) wake_.wait(lock, [this] { return !working_; });
  else wake_.wait_until(lock, deadline, [this] { return !working_; });
  return !working_;
}

void WorldGenerator::update(Clock::time_point deadline) {
  while (!details_.isCompleted && !details_.failed) {
    if (waiting_) {
      // On a timeout waiting_ stays true, so the next update resumes at this point.
      if (!awaitWork(deadline)) return;
      waiting_ = false;
      std::exception_ptr error;
      // Declared outside the lock, so the captures are destroyed without holding mutex_.
      terraform::Work spent;
      {
        const std::lock_guard lock(mutex_);
        error = std::exchange(workError_, nullptr);
        spent = std::move(spent_);
      }
      terraform::Finish finish = std::exchange(finish_, nullptr);
      // After an error the finish step is dropped unrun.
      if (error) return fail(waitingFor_, describe(error));
      try {
        if (finish) finish();
      } catch (const std::exception& e) {
        return fail(waitingFor_, e.what());
      }
      snapshot();
      continue;
    }
    if (terraformer_.isComplete() || terraformer_.isPaused()) return snapshot();

    // Read before the step, because an action that has run is no longer on the stack.
    const std::string name = terraformer_.getNextActionName();
    try {
      terraformer_.run();
    } catch (const std::exception& e) {
      return fail(name, e.what());
    }
    if (waiting_) waitingFor_ = name;
    snapshot();
    // Tested after the step, so even an update that starts past its deadline runs one action if
    // nothing is being waited for.
    if (Clock::now() >= deadline) return;
  }
}

void WorldGenerator::updateAll(Clock::time_point deadline) {
  std::vector<std::weak_ptr<WorldGenerator>>& generators = liveGenerators();
  std::erase_if(generators, [](const std::weak_ptr<WorldGenerator>& g) { return g.expired(); });
  // Held here while they step: a script dropping its generator mid-action frees it afterwards.
  std::vector<std::shared_ptr<WorldGenerator>> stepping;
  for (const std::weak_ptr<WorldGenerator>& g : generators)
    if (std::shared_ptr<WorldGenerator> generator = g.lock()) stepping.push_back(std::move(generator));
  for (const std::shared_ptr<WorldGenerator>& generator : stepping) generator->update(deadline);
}

void WorldGenerator::snapshot() {
  details_.status = terraformer_.getNextActionName();
  details_.progress = terraformer_.getProgress();
  // When the last action offloads work the stack is already empty, yet generation is complete only
  // once that work is collected and its finish step has run.
  details_.isCompleted = !details_.failed && !waiting_ && terraformer_.isComplete();
}

void WorldGenerator::fail(const std::string& action, const std::string& error) {
  details_.failed = true;
  details_.isCompleted = false;
  details_.error = "\"" + action + "\": " + error;
  LOG_WARN << "World generation stopped in action \"" << action << "\": " << error;
}

void WorldGenerator::finalize() {
  if (!details_.isCompleted && !details_.failed) {
    LOG_WARN << "WorldGenerator.finalize: the generation is still running";
    return;
  }
  // Empty tables replace the held ones and any actions left after a failure are dropped; details_
  // keeps the outcome.
  terraformer_.setup({}, {});
}

}  // namespace torvo
