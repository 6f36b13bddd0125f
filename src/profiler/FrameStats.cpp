/*
 * Gathers frame durations and per-thread zone times while the program runs, then condenses them
 * into a summary and a text table. zoneBegin finds the calling thread's record, turns the name
 * into an index shared by all threads and pushes an open zone; zoneEnd pops it and adds the
 * elapsed time to that thread's totals. frameMark stores durations and switches recording on once
 * the skipped frames have passed. Zones take no lock once their thread has met the name.
 */
#include "profiler/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>

namespace torvo::profiler {
namespace {

// Starts at 1 because an empty ThreadRecord has serial 0, which must match no sink.
std::atomic<uint64_t> nextSerial{1};

// Each thread's records, by sink serial; the last one used is checked first. Serials are never
// reused, so the entries of sinks gone are never matched again.
struct ThreadRecord {
  uint64_t serial = 0;
  void* thread = nullptr;
};
thread_local ThreadRecord lastRecord;
thread_local std::vector<ThreadRecord> records;

// Only the owning thread writes a total, so a plain add (no locked instruction) is enough.
void add(std::atomic<uint64_t>& total, uint64_t amount) {
  total.store(total.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// This abseil has a string_view of its own for lookups by text.
absl::string_view key(std::string_view text) { return {text.data(), text.size()}; }

double milliseconds(double nanoseconds) { return nanoseconds / 1e6; }

}  // namespace

FrameStats::FrameStats(uint32_t skipFrames, Clock clock)
    : serial_(nextSerial.fetch_add(1)), skipFrames_(skipFrames), clock_(std::move(clock)), recording_(skipFrames == 0) {
  lastMark_ = clock_();
  frames_.reserve(4096);
}

FrameStats::~FrameStats() = default;

FrameStats::Thread& FrameStats::thread() {
  if (lastRecord.serial == serial_) return *static_cast<Thread*>(lastRecord.thread);
  auto known = std::find_if(records.begin(), records.end(), [this](const ThreadRecord& record) { return record.serial == serial_; });
  if (known == records.end()) {
    // A thread new to this sink; a thread's record is never handed to another thread.
    auto thread = std::make_unique<Thread>();
    thread->stack.reserve(64);
    // The raw pointer stays valid after the move below, since moving a unique_ptr leaves the
    // Thread where it is.
    known = records.insert(records.end(), {serial_, thread.get()});
    std::lock_guard lock(mutex_);
    threads_.push_back(std::move(thread));
  }
  lastRecord = *known;
  return *static_cast<Thread*>(lastRecord.thread);
}

uint32_t FrameStats::zoneIndex(Thread& thread, std::string_view name) {
  if (auto known = thread.names.find(key(name)); known != thread.names.end()) return known->second;
  // A name new to this thread: its index is the same on every thread.
  uint32_t index;
  {
    std::lock_guard lock(mutex_);
    // The next index is the current size of names_, so both containers must grow together under
    // this lock.
    auto [entry, added] = nameIndex_.try_emplace(key(name), static_cast<uint32_t>(names_.size()));
    if (added) names_.emplace_back(name);
    index = entry->second;
  }
  thread.names.emplace(key(name), index);
  // Other threads may have taken lower indexes: if a thread's first name has index 5, six totals
  // are made and the first five stay at zero. The lock is for summary(), which walks the deque
  // from another thread; the owner reads it without locking.
  if (index >= thread.zones.size()) {
    std::lock_guard lock(thread.growth);
    while (thread.zones.size() <= index) thread.zones.emplace_back();
  }
  return index;
}

void FrameStats::open(Thread& thread, OpenZone& zone, uint32_t index) {
  ZoneTotals& totals = thread.zones[index];
  zone.zone = index;
  // The open count rises even when not recording, because zoneEnd lowers it without checking. If A
  // runs from 100 to 900 with an inner A from 200 to 500, the inner one sees a count of 2 and only
  // the outer adds its 800.
  zone.counted = ++totals.open == 1 && zone.recorded;
  if (zone.recorded) add(totals.calls, 1);
}

void FrameStats::zoneBegin(std::string_view name, std::string_view location, int) {
  Thread& current = thread();
  const uint32_t index = zoneIndex(current, name.empty() ? location : name);
  OpenZone& zone = current.stack.emplace_back();
  zone.recorded = recording_.load(std::memory_order_relaxed);
  open(current, zone, index);
  // Read last, as zoneEnd reads the clock first, to keep the bookkeeping out of the zone's own
  // time.
  zone.start = clock_();
}

void FrameStats::zoneName(std::string_view name) {
  Thread& current = thread();
  if (current.stack.empty()) return;
  OpenZone& zone = current.stack.back();
  const uint32_t index = zoneIndex(current, name);
  if (index == zone.zone) return;
  // The call moves to the new name.
  ZoneTotals& old = current.zones[zone.zone];
  --old.open;
  // Adding the largest uint64_t wraps around and so subtracts one. The start time is kept, so the
  // whole duration goes to the new name.
  if (zone.recorded) add(old.calls, static_cast<uint64_t>(-1));
  open(current, zone, index);
}

void FrameStats::zoneEnd() {
  const uint64_t now = clock_();
  Thread& current = thread();
  // An end without a begin (a script's stray ZoneEnd) is ignored.
  if (current.stack.empty()) return;
  // Copied, because pop_back destroys the element.
  const OpenZone zone = current.stack.back();
  current.stack.pop_back();
  ZoneTotals& totals = current.zones[zone.zone];
  --totals.open;
  if (zone.counted && recording_.load(std::memory_order_relaxed)) add(totals.nanoseconds, now - zone.start);
}

void FrameStats::frameMark() {
  const uint64_t now = clock_();
  markingThread_.store(&thread(), std::memory_order_relaxed);
  // Without this check a mark after stop() would take the branch below and could switch recording
  // on again.
  if (stopped_) return;
  if (!recording_.load(std::memory_order_relaxed)) {
    // With skipFrames 2, the first mark returns here and the second starts recording; the third
    // stores the first frame.
    if (++marksSkipped_ < skipFrames_) return;
    lastMark_ = now;
    recording_.store(true, std::memory_order_relaxed);
    return;
  }
  frames_.push_back(now - lastMark_);
  lastMark_ = now;
}

void FrameStats::stop() {
  stopped_ = true;
  recording_.store(false, std::memory_order_relaxed);
}

FrameStats::Summary FrameStats::summary() const {
  Summary summary;
  summary.frames = frames_.size();
  summary.skippedFrames = marksSkipped_;
  uint64_t frameTime = 0;
  if (!frames_.empty()) {
    // Sorts a copy, so frames_ keeps its order and later marks can go on appending.
    std::vector<uint64_t> sorted = frames_;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    summary.medianNanoseconds = n % 2 == 1 ? static_cast<double>(sorted[n / 2])
                                           : (static_cast<double>(sorted[n / 2 - 1]) + static_cast<double>(sorted[n / 2])) / 2;
    // Nearest rank: ceil(0.99 n), counted from 1.
    summary.p99Nanoseconds = sorted[(n * 99 + 99) / 100 - 1];
    summary.maxNanoseconds = sorted.back();
    for (uint64_t frame : sorted) frameTime += frame;
    summary.meanNanoseconds = static_cast<double>(frameTime) / static_cast<double>(n);
  }

  // Taken before each thread's growth lock. zoneIndex never holds both, so the two cannot
  // deadlock.
  std::lock_guard lock(mutex_);
  const Thread* marking = markingThread_.load(std::memory_order_relaxed);
  int workers = 0;
  for (const auto& thread : threads_) {
    // Before any frame mark the marking thread is null and every thread is labelled a worker.
    const std::string label = thread.get() == marking ? "main" : fmt::format("worker {}", ++workers);
    std::lock_guard growth(thread->growth);
    for (size_t index = 0; index < thread->zones.size(); ++index) {
      const ZoneTotals& totals = thread->zones[index];
      const uint64_t nanoseconds = totals.nanoseconds.load(std::memory_order_relaxed);
      const uint64_t calls = totals.calls.load(std::memory_order_relaxed);
      // Skips the gaps left by other threads' names and zones whose calls all moved to another
      // name.
      if (calls == 0) continue;
      Zone& zone = summary.zones.emplace_back();
      zone.name = names_[index];
      zone.thread = label;
      zone.totalNanoseconds = nanoseconds;
      zone.calls = calls;
      // With no frames, or frames of zero length, the ratios keep their default of 0 instead of
      // dividing by zero.
      if (summary.frames > 0) zone.nanosecondsPerFrame = static_cast<double>(nanoseconds) / static_cast<double>(summary.frames);
      if (frameTime > 0) zone.share = static_cast<double>(nanoseconds) / static_cast<double>(frameTime);
    }
  }
  // Stable, so zones with equal times stay in thread order, then index order.
  std::stable_sort(summary.zones.begin(), summary.zones.end(),
                   [](const Zone& a, const Zone& b) { return a.totalNanoseconds > b.totalNanoseconds; });
  return summary;
}

std::string FrameStats::format(const Summary& summary) {
  std::string text = fmt::format("frames {} (after {} skipped)\n", summary.frames, summary.skippedFrames);
  text += fmt::format("frame time ms: median {:.3f}, p99 {:.3f}, max {:.3f}, mean {:.3f}\n",
                      milliseconds(summary.medianNanoseconds), milliseconds(static_cast<double>(summary.p99Nanoseconds)),
                      milliseconds(static_cast<double>(summary.maxNanoseconds)), milliseconds(summary.meanNanoseconds));
  text += "zones (inclusive time, most first; share of all frame time):\n";
  text += fmt::format("{:>10} {:>7} {:>12} {:<9} {}\n", "ms/frame", "share", "calls/frame", "thread", "zone");
  // With no frames the divisor is 1, so the calls column shows plain totals.
  const double frames = summary.frames > 0 ? static_cast<double>(summary.frames) : 1.0;
  for (const Zone& zone : summary.zones) {
    text += fmt::format("{:>10.3f} {:>6.1f}% {:>12.2f} {:<9} {}\n", milliseconds(zone.nanosecondsPerFrame), zone.share * 100,
                        static_cast<double>(zone.calls) / frames, zone.thread, zone.name);
  }
  return text;
}

}  // namespace torvo::profiler
