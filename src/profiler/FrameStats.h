#pragma once

#include "base/time/Time.h"
#include "profiler/Profiler.h"

#include <absl/container/flat_hash_map.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A profiler that keeps figures instead of a trace: the duration of every frame (between frame
// marks) and, per thread and zone name, the time spent inside the zone. Zone time is inclusive
// (a zone's time holds its nested zones'); a zone nested in one of the same name on the same
// thread adds nothing of its own, so recursion is not counted twice. A zone without a name is
// known by its location.
//
// Cheap while it records: a zone is two clock reads, a lookup of its name in the thread's own
// table and an add; nothing is allocated once every name has been seen on its thread.
//
// Frames are marked on one thread (the game's main thread); stop() and summary() run there too.
// Zones may begin and end on any thread.
namespace torvo::profiler {

class FrameStats final : public Sink {
public:
  // Steady nanoseconds; tests give a clock of their own.
  using Clock = std::function<uint64_t()>;

  // The first `skipFrames` frames (up to that many frame marks) are left out of the figures:
  // with 0 the first frame runs from construction to the first mark.
  explicit FrameStats(uint32_t skipFrames = 0, Clock clock = steadyNanoseconds);
  ~FrameStats() override;

  // Ends the figures at the last frame mark: zones that end from now on add nothing.
  void stop();

  struct Zone {
    std::string name;
    std::string thread;  // "main" (the thread that marks frames), else "worker N" in order of first use
    uint64_t totalNanoseconds = 0;
    uint64_t calls = 0;
    double nanosecondsPerFrame = 0;
    double share = 0;  // of all frame time, 0..1 (for the main thread)
  };
  struct Summary {
    uint64_t frames = 0;
    uint32_t skippedFrames = 0;
    double medianNanoseconds = 0;  // the mean of the two middle frames for an even count
    uint64_t p99Nanoseconds = 0;   // nearest rank: the smallest frame time no lower than 99% of frames
    uint64_t maxNanoseconds = 0;
    double meanNanoseconds = 0;
    std::vector<Zone> zones;  // most time first; zones never begun while recording are left out
  };
  Summary summary() const;

  // A plain-text report of a summary: the frame figures, then one line per zone.
  static std::string format(const Summary& summary);

  void zoneBegin(std::string_view name, std::string_view location, int depth) override;
  void zoneEnd() override;
  void zoneText(std::string_view) override {}
  void zoneName(std::string_view name) override;
  void message(std::string_view) override {}
  void frameMark() override;

private:
  struct ZoneTotals {
    // Written by the owning thread only; atomics so that a summary may read them meanwhile.
    std::atomic<uint64_t> nanoseconds{0};
    std::atomic<uint64_t> calls{0};
    uint32_t open = 0;  // how many zones of this name are open on the thread
  };
  struct OpenZone {
    uint32_t zone;
    bool recorded;  // begun while recording
    bool counted;   // and the outermost of its name
    uint64_t start;
  };
  struct Thread {
    absl::flat_hash_map<std::string, uint32_t> names;  // name -> index into `zones` and `names_`
    std::vector<OpenZone> stack;
    std::deque<ZoneTotals> zones;  // grows under `growth`, never moves
    std::mutex growth;
  };

  Thread& thread();
  uint32_t zoneIndex(Thread& thread, std::string_view name);
  void open(Thread& thread, OpenZone& zone, uint32_t index);

  const uint64_t serial_;
  const uint32_t skipFrames_;
  Clock clock_;

  std::atomic<bool> recording_;
  uint32_t marksSkipped_ = 0;
  bool stopped_ = false;
  uint64_t lastMark_ = 0;
  std::vector<uint64_t> frames_;
  std::atomic<const Thread*> markingThread_{nullptr};

  mutable std::mutex mutex_;  // guards threads_, names_ and nameIndex_
  std::vector<std::unique_ptr<Thread>> threads_;
  std::vector<std::string> names_;
  absl::flat_hash_map<std::string, uint32_t> nameIndex_;
};

}  // namespace torvo::profiler
