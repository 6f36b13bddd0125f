/*
 * Runs one task at a time on threads that are kept between runs. start publishes the task under a
 * new generation and wakes the threads; each takes part if its index is below the count, and the
 * last to finish wakes wait.
 */
#include "core/entity/WorkerPool.h"

#include "base/log/Log.h"

#include <utility>

namespace torvo {

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool;
  return pool;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

WorkerPool::Run WorkerPool::start(uint32_t count, std::function<void(uint32_t)> task) {
  // Unlocked in Run::wait, which must therefore run on the thread that called start, as a
  // std::mutex requires.
  turn_.lock();
  {
    std::lock_guard lock(mutex_);
    while (threads_.size() < count) {
      threads_.emplace_back([this, index = static_cast<uint32_t>(threads_.size())] { serve(index); });
    }
    task_ = std::move(task);
    count_ = count;
    busy_ = count;
    ++generation_;
  }
  wake_.notify_all();
  return Run(this);
}

void WorkerPool::Run::wait() {
  if (pool_ == nullptr) return;
  WorkerPool& pool = *std::exchange(pool_, nullptr);
  {
    std::unique_lock lock(pool.mutex_);
    pool.done_.wait(lock, [&] { return pool.busy_ == 0; });
    pool.task_ = nullptr;
  }
  pool.turn_.unlock();
}

void WorkerPool::serve(uint32_t index) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) break;
    seen = generation_;
    if (index >= count_) continue;
    lock.unlock();
    // Called without the lock so tasks run in parallel; task_ stays unchanged until busy_ reaches
    // 0.
    task_(index);
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
  lock.unlock();
  log::releaseThreadBuffer();
}

}  // namespace torvo
