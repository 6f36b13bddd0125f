// The queue of the flow graph's searches: every entry comes back once, a level at a time, in level
// order, also when it was pushed far beyond the ring's span (which no layout of the fluid tests
// brings about today: a node settled by its sole way in walks only back and into leaves).

#include "system/transport/FluidLevelQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace torvo::test {
namespace {

TEST(FluidLevelQueue, TakesEveryEntryOnceInLevelOrderHoweverFarAhead) {
  struct Case {
    uint32_t span;     // the longest step the queue is made for
    uint32_t farthest;  // how far ahead entries are pushed
  };
  // 64 lists (found by their mask), and 128 (found by a scan); pushes within the ring and far past it.
  const Case cases[] = {{10, 8}, {10, 400}, {100, 90}, {100, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "span " << c.span << ", pushed up to " << c.farthest << " ahead");
    std::mt19937 rng(c.span * 7919 + c.farthest);
    fluid::LevelQueue<uint32_t> queue(c.span);
    for (int round = 0; round < 2; ++round) {  // the second after a reset
      queue.reset();
      std::vector<uint32_t> levelOf;  // per entry: the level it was pushed at
      std::vector<int> taken;
      auto push = [&](uint32_t level) {
        queue.push(level, static_cast<uint32_t>(levelOf.size()));
        levelOf.push_back(level);
        taken.push_back(0);
      };
      for (int i = 0; i < 20; ++i) push(1 + rng() % c.farthest);
      uint32_t last = 0;
      std::vector<uint32_t> batch;
      while (!queue.empty()) {
        const uint32_t level = queue.take(batch);
        ASSERT_FALSE(batch.empty());
        EXPECT_GE(level, last);
        last = level;
        for (const uint32_t entry : batch) {
          EXPECT_EQ(levelOf[entry], level);
          ++taken[entry];
        }
        // Each entry taken pushes one or two more ahead, until there are enough.
        for (size_t i = 0; i < batch.size() && levelOf.size() < 5000; ++i) {
          for (uint32_t more = 1 + rng() % 2; more > 0; --more) push(level + 1 + rng() % c.farthest);
        }
      }
      EXPECT_GE(levelOf.size(), 5000u);
      EXPECT_EQ(std::count(taken.begin(), taken.end(), 1), static_cast<long>(taken.size()));
    }
  }
}

}  // namespace
}  // namespace torvo::test
