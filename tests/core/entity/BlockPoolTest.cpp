#include "core/entity/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace torvo::test {
namespace {

struct Block {
  void* at;
  std::size_t size;
  uint8_t fill;
};

// Every live block is aligned, lies apart from every other and keeps what was written into it.
void expectSound(const std::vector<Block>& blocks) {
  std::vector<std::pair<uintptr_t, uintptr_t>> spans;
  for (const Block& block : blocks) {
    const auto start = reinterpret_cast<uintptr_t>(block.at);
    EXPECT_EQ(start % 16, 0u) << block.size;
    spans.emplace_back(start, start + block.size);
    const auto* bytes = static_cast<const uint8_t*>(block.at);
    EXPECT_TRUE(std::all_of(bytes, bytes + block.size, [&](uint8_t b) { return b == block.fill; })) << block.size;
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
}

Block allocateFilled(std::size_t size, uint8_t fill) {
  Block block{blockpool::allocate(size), size, fill};
  std::memset(block.at, fill, size);
  return block;
}

// Blocks of every size class and above it, freed on other threads than the ones that made them
// (also on threads that have ended since), are handed out again without overlapping live ones.
TEST(BlockPool, BlocksStayApartAcrossThreadsAndReuse) {
  const std::size_t sizes[] = {1, 8, 16, 17, 40, 100, 255, 256, 257, 1000};
  std::vector<Block> live;
  std::vector<Block> madeElsewhere;
  std::thread maker([&] {
    for (int round = 0; round < 300; ++round) {
      for (std::size_t size : sizes) madeElsewhere.push_back(allocateFilled(size, static_cast<uint8_t>(round)));
    }
    // Half go back on the thread that made them: they stay in its lists until it ends.
    for (size_t i = 0; i < madeElsewhere.size(); i += 2) blockpool::release(madeElsewhere[i].at, madeElsewhere[i].size);
  });
  maker.join();
  for (size_t i = 1; i < madeElsewhere.size(); i += 2) live.push_back(madeElsewhere[i]);

  for (int round = 0; round < 300; ++round) {
    for (std::size_t size : sizes) live.push_back(allocateFilled(size, static_cast<uint8_t>(round + 7)));
  }
  expectSound(live);

  // The blocks made elsewhere go back here; a second thread draws on what the ended one left.
  std::vector<Block> kept;
  for (size_t i = 0; i < live.size(); ++i) {
    if (i % 3 == 0) {
      blockpool::release(live[i].at, live[i].size);
    } else {
      kept.push_back(live[i]);
    }
  }
  std::thread other([&] {
    for (int round = 0; round < 300; ++round) {
      for (std::size_t size : sizes) kept.push_back(allocateFilled(size, static_cast<uint8_t>(round + 13)));
    }
  });
  other.join();
  for (int round = 0; round < 100; ++round) {
    for (std::size_t size : sizes) kept.push_back(allocateFilled(size, static_cast<uint8_t>(round + 19)));
  }
  expectSound(kept);
  for (const Block& block : kept) blockpool::release(block.at, block.size);
}

}  // namespace
}  // namespace torvo::test
