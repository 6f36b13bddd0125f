#include "profiler/FrameStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

// Allocations made by the current thread while `countAllocations` is set. Every replaceable
// form but the aligned ones is replaced, so each allocation and its release meet (the aligned
// forms stay the runtime's, in pairs).
namespace {
thread_local bool countAllocations = false;
thread_local int allocations = 0;

void* allocate(std::size_t size) noexcept {
  if (countAllocations) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* allocateOrThrow(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace torvo::profiler {
namespace {

// Every thread keeps its own fake time, so zones on several threads stay exact.
thread_local uint64_t now = 0;
FrameStats::Clock fakeClock() {
  return [] { return now; };
}

// A zone that lasts `nanoseconds` of fake time.
void zone(FrameStats& stats, std::string_view name, uint64_t nanoseconds) {
  stats.zoneBegin(name, {}, 0);
  now += nanoseconds;
  stats.zoneEnd();
}

const FrameStats::Zone* find(const FrameStats::Summary& summary, std::string_view name, std::string_view thread = "main") {
  for (const FrameStats::Zone& zone : summary.zones) {
    if (zone.name == name && zone.thread == thread) return &zone;
  }
  return nullptr;
}

struct FrameCase {
  const char* what;
  std::vector<uint64_t> frames;
  double median;
  uint64_t p99;
  uint64_t max;
};

std::vector<uint64_t> oneTo(uint64_t n) {
  std::vector<uint64_t> frames(n);
  std::iota(frames.begin(), frames.end(), 1);
  std::shuffle(frames.begin(), frames.end(), std::mt19937(7));
  return frames;
}

TEST(FrameStats, FrameFiguresAreExact) {
  const FrameCase cases[] = {
      {"one frame", {7}, 7, 7, 7},
      {"even count: the middle two averaged", {4, 1, 3, 2}, 2.5, 4, 4},
      {"odd count", {5, 9, 1}, 5, 9, 9},
      {"100 frames: p99 is the 99th", oneTo(100), 50.5, 99, 100},
      {"101 frames: p99 is the 100th", oneTo(101), 51, 100, 101},
      {"1000 frames: p99 is the 990th", oneTo(1000), 500.5, 990, 1000},
      {"a spike above p99", {10, 10, 10, 10, 10, 10, 10, 10, 10, 500}, 10, 500, 500},
  };
  for (const FrameCase& c : cases) {
    now = 1000;
    FrameStats stats(0, fakeClock());
    for (uint64_t frame : c.frames) {
      now += frame;
      stats.frameMark();
    }
    const FrameStats::Summary summary = stats.summary();
    EXPECT_EQ(summary.frames, c.frames.size()) << c.what;
    EXPECT_DOUBLE_EQ(summary.medianNanoseconds, c.median) << c.what;
    EXPECT_EQ(summary.p99Nanoseconds, c.p99) << c.what;
    EXPECT_EQ(summary.maxNanoseconds, c.max) << c.what;
    EXPECT_DOUBLE_EQ(summary.meanNanoseconds,
                     static_cast<double>(std::accumulate(c.frames.begin(), c.frames.end(), uint64_t{0})) / c.frames.size())
        << c.what;
  }
  FrameStats none(0, fakeClock());
  EXPECT_EQ(none.summary().frames, 0u);
  EXPECT_EQ(none.summary().p99Nanoseconds, 0u);
}

// Two frames of 100: Frame{ Update{ Script{ Update{} } } Render{} }, one with an unnamed zone.
TEST(FrameStats, ZonesAreInclusiveAndRecursionCountsOnce) {
  now = 0;
  FrameStats stats(0, fakeClock());
  for (int frame = 0; frame < 2; ++frame) {
    stats.zoneBegin("Update", {}, 0);
    now += 10;
    stats.zoneBegin("Script", {}, 0);
    now += 5;
    zone(stats, "Update", 20);  // nested in an Update: adds nothing of its own
    now += 5;
    stats.zoneEnd();  // Script: 30
    now += 10;
    stats.zoneEnd();  // Update: 50
    zone(stats, "Render", 40);
    stats.zoneBegin({}, "scripts/game.lua:12", 0);  // known by where it begins
    now += 10;
    stats.zoneEnd();
    stats.frameMark();
  }
  stats.zoneEnd();  // a stray end is ignored
  zone(stats, "After", 5);  // after the last mark, before stop(): counted

  const FrameStats::Summary summary = stats.summary();
  ASSERT_EQ(summary.frames, 2u);
  EXPECT_DOUBLE_EQ(summary.medianNanoseconds, 100);
  struct Expected {
    const char* name;
    uint64_t total;
    uint64_t calls;
  };
  const Expected expected[] = {{"Update", 100, 4}, {"Render", 80, 2}, {"Script", 60, 2}, {"scripts/game.lua:12", 20, 2}, {"After", 5, 1}};
  ASSERT_EQ(summary.zones.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const FrameStats::Zone& zone = summary.zones[i];  // most time first
    EXPECT_EQ(zone.name, expected[i].name);
    EXPECT_EQ(zone.thread, "main");
    EXPECT_EQ(zone.totalNanoseconds, expected[i].total) << zone.name;
    EXPECT_EQ(zone.calls, expected[i].calls) << zone.name;
    EXPECT_DOUBLE_EQ(zone.nanosecondsPerFrame, expected[i].total / 2.0) << zone.name;
    EXPECT_DOUBLE_EQ(zone.share, expected[i].total / 200.0) << zone.name;
  }
}

TEST(FrameStats, ARenamedZoneCountsUnderItsNewName) {
  now = 0;
  FrameStats stats(0, fakeClock());
  stats.zoneBegin("Outer", {}, 0);
  stats.zoneBegin({}, "a.lua:1", 0);
  now += 10;
  stats.zoneName("Outer");  // now nested in an Outer: adds nothing of its own
  now += 10;
  stats.zoneEnd();
  stats.zoneBegin("Inner", {}, 0);
  stats.zoneName("Named");
  now += 7;
  stats.zoneEnd();
  stats.zoneEnd();
  stats.frameMark();
  const FrameStats::Summary summary = stats.summary();
  ASSERT_NE(find(summary, "Outer"), nullptr);
  EXPECT_EQ(find(summary, "Outer")->totalNanoseconds, 27u);
  EXPECT_EQ(find(summary, "Outer")->calls, 2u);
  ASSERT_NE(find(summary, "Named"), nullptr);
  EXPECT_EQ(find(summary, "Named")->totalNanoseconds, 7u);
  EXPECT_EQ(find(summary, "a.lua:1"), nullptr);
  EXPECT_EQ(find(summary, "Inner"), nullptr);
}

// Each thread keeps its own stack and totals: a zone of one name on two threads is two rows, and
// nesting on one thread says nothing about another.
TEST(FrameStats, ThreadsKeepTheirOwnZones) {
  now = 0;
  FrameStats stats(0, fakeClock());
  stats.zoneBegin("Save", {}, 0);
  auto worker = [&stats](uint64_t batches) {
    now = 0;
    for (uint64_t i = 0; i < batches; ++i) {
      stats.zoneBegin("Batch", {}, 0);
      zone(stats, "Save", 3);  // not nested in the main thread's Save
      now += 7;
      stats.zoneEnd();
    }
  };
  std::thread(worker, 2).join();  // "worker 1"
  std::thread(worker, 5).join();  // "worker 2"
  zone(stats, "Batch", 4);
  now += 96;
  stats.zoneEnd();
  stats.frameMark();

  const FrameStats::Summary summary = stats.summary();
  struct Expected {
    const char* name;
    const char* thread;
    uint64_t total;
  };
  for (const Expected& e : std::initializer_list<Expected>{{"Save", "main", 100},
                                                          {"Batch", "main", 4},
                                                          {"Batch", "worker 1", 20},
                                                          {"Save", "worker 1", 6},
                                                          {"Batch", "worker 2", 50},
                                                          {"Save", "worker 2", 15}}) {
    const FrameStats::Zone* zone = find(summary, e.name, e.thread);
    ASSERT_NE(zone, nullptr) << e.name << " on " << e.thread;
    EXPECT_EQ(zone->totalNanoseconds, e.total) << e.name << " on " << e.thread;
  }
  EXPECT_EQ(summary.zones.size(), 6u);
  EXPECT_EQ(summary.zones.front().name, "Save");
  EXPECT_EQ(summary.zones[1].thread, "worker 2");
}

// Skipped frames and whatever began in them stay out; after stop() nothing is added.
TEST(FrameStats, SkippedFramesAndTimeAfterStopAreLeftOut) {
  now = 0;
  FrameStats stats(3, fakeClock());
  for (int frame = 0; frame < 3; ++frame) {
    zone(stats, "Loading", 500);
    stats.frameMark();
  }
  zone(stats, "First", 10);
  stats.frameMark();
  now += 20;
  stats.frameMark();
  stats.stop();
  zone(stats, "Exit", 1000);
  stats.frameMark();

  const FrameStats::Summary summary = stats.summary();
  EXPECT_EQ(summary.frames, 2u);
  EXPECT_EQ(summary.skippedFrames, 3u);
  EXPECT_EQ(summary.maxNanoseconds, 20u);
  EXPECT_EQ(find(summary, "Loading"), nullptr);
  EXPECT_EQ(find(summary, "Exit"), nullptr);
  ASSERT_NE(find(summary, "First"), nullptr);
  EXPECT_EQ(find(summary, "First")->totalNanoseconds, 10u);

  // A zone open when recording starts is not counted, its nested zones that begin later are.
  now = 0;
  FrameStats late(1, fakeClock());
  late.zoneBegin("Open", {}, 0);
  now += 5;
  late.frameMark();
  zone(late, "Inside", 5);
  late.zoneEnd();
  late.frameMark();
  const FrameStats::Summary lateSummary = late.summary();
  EXPECT_EQ(find(lateSummary, "Open"), nullptr);
  ASSERT_NE(find(lateSummary, "Inside"), nullptr);
  EXPECT_EQ(find(lateSummary, "Inside")->totalNanoseconds, 5u);
}

TEST(FrameStats, SteadyFramesAllocateNothing) {
  FrameStats stats;
  const std::string dynamicName = "Lua zone";  // a name whose text lives elsewhere each frame
  auto frame = [&] {
    for (int i = 0; i < 50; ++i) {
      stats.zoneBegin("Update", {}, 0);
      stats.zoneBegin(std::string_view(dynamicName), {}, 0);
      stats.zoneBegin({}, "scripts/a.lua:3", 0);
      stats.zoneEnd();
      stats.zoneEnd();
      stats.zoneEnd();
    }
    stats.frameMark();
  };
  frame();  // every name seen once
  countAllocations = true;
  allocations = 0;
  int* volatile probe = new int(1);  // the count works
  delete probe;
  ASSERT_EQ(allocations, 1);
  allocations = 0;
  for (int i = 0; i < 100; ++i) frame();
  countAllocations = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(stats.summary().frames, 101u);
}

TEST(FrameStats, TheReportListsFramesThenZones) {
  now = 0;
  FrameStats stats(1, fakeClock());
  stats.frameMark();
  for (int frame = 0; frame < 4; ++frame) {
    zone(stats, "Render", 6'000'000);
    now += 2'000'000 + frame * 1'000'000;
    stats.frameMark();
  }
  EXPECT_EQ(FrameStats::format(stats.summary()),
            "frames 4 (after 1 skipped)\n"
            "frame time ms: median 9.500, p99 11.000, max 11.000, mean 9.500\n"
            "zones (inclusive time, most first; share of all frame time):\n"
            "  ms/frame   share  calls/frame thread    zone\n"
            "     6.000   63.2%         1.00 main      Render\n");
}

}  // namespace
}  // namespace torvo::profiler
