#pragma once

// Threads kept for the whole process to run the parallel stages of the entity store's saves.
// Starting a thread per save and joining it again (its stack mapped and unmapped each time) cost
// the saving thread more than the records it waited for.
//
//   WorkerPool::Run run = WorkerPool::shared().start(4, [&](uint32_t t) { work(t); });
//   ...the calling thread does its own part meanwhile...
//   run.wait();  // also when `run` goes out of scope

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace torvo {

class WorkerPool {
public:
  // The process's pool; its threads are made as runs first need them.
  static WorkerPool& shared();

  WorkerPool() = default;
  // Lets the threads end and joins them.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // One run of a task on `count` threads. Runs of a pool take turns: the pool is held from start
  // until the run has been waited for.
  class Run {
  public:
    Run(Run&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() { wait(); }
    // Returns once task(t) has returned on every thread of the run.
    void wait();

  private:
    friend class WorkerPool;
    explicit Run(WorkerPool* pool) : pool_(pool) {}
    WorkerPool* pool_;
  };

  // Calls task(t) for t in [0, count), each on a thread of its own, and returns at once. The task
  // must not throw.
  [[nodiscard]] Run start(uint32_t count, std::function<void(uint32_t)> task);

private:
  void serve(uint32_t index);

  std::mutex turn_;  // held by the run in progress
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  std::function<void(uint32_t)> task_;
  uint64_t generation_ = 0;  // counts the runs started
  uint32_t count_ = 0;
  uint32_t busy_ = 0;  // threads of the current run that have not finished
  bool stopping_ = false;
};

}  // namespace torvo
