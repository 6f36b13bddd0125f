#include "core/entity/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace torvo::test {
namespace {

// Each run calls the task once per index, each on a thread of its own; runs of different sizes
// reuse the pool's threads; the calling thread goes on while the run works.
TEST(WorkerPool, RunsEachIndexOnceOnItsOwnThread) {
  WorkerPool pool;
  for (uint32_t count : {3u, 1u, 5u, 0u, 2u}) {
    std::vector<std::atomic<int>> calls(count);
    std::vector<std::thread::id> threads(count);
    std::atomic<bool> released{false};
    {
      WorkerPool::Run run = pool.start(count, [&](uint32_t t) {
        released.wait(false);
        ++calls[t];
        threads[t] = std::this_thread::get_id();
      });
      released = true;  // the tasks waited for this: start returned before they ended
      released.notify_all();
      run.wait();
    }
    std::set<std::thread::id> distinct(threads.begin(), threads.end());
    EXPECT_EQ(distinct.size(), count);
    EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
    for (auto& c : calls) EXPECT_EQ(c.load(), 1);
  }
}

// Two threads starting runs at once take turns: a run never sees the other's task.
TEST(WorkerPool, RunsFromTwoThreadsTakeTurns) {
  WorkerPool pool;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> total{0};
  auto caller = [&] {
    for (int i = 0; i < 50; ++i) {
      WorkerPool::Run run = pool.start(4, [&](uint32_t) {
        if (++inside > 4) ++overlaps;
        ++total;
        --inside;
      });
    }
  };
  std::thread a(caller), b(caller);
  a.join();
  b.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(total.load(), 2 * 50 * 4);
}

}  // namespace
}  // namespace torvo::test
