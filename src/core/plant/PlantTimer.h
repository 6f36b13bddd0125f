#pragma once

// The countdown of a timer stage, kept in one dense pool with every other stage's. The plant
// system counts down the timer of every growing plant at each update; were each timer inside its
// stage object, a large garden would cost a cache miss per plant, spread over all the memory the
// plants take. In the pool, the timers of 50,000 plants fit in a megabyte.
//
// A PlantTimer owns its slot: a copy takes a slot of its own with the same countdown. Slots are
// never handed back to the system, so a slot's address stays valid for the whole run. Stages are
// made and freed on the game thread; the save's workers only read the timers.

#include "base/time/Timer.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace torvo {

class PlantTimer {
public:
  PlantTimer() : timer_(acquire()) {}
  PlantTimer(const PlantTimer& other) : timer_(acquire()) { *timer_ = *other.timer_; }
  PlantTimer& operator=(const PlantTimer&) = delete;
  ~PlantTimer() { release(timer_); }

  Timer& operator*() const { return *timer_; }
  Timer* operator->() const { return timer_; }
  Timer* get() const { return timer_; }

private:
  static constexpr size_t ChunkSize = 4096;

  struct Pool {
    std::vector<std::unique_ptr<Timer[]>> chunks;
    std::vector<Timer*> free;  // handed back, the last one first: the pool stays dense
    size_t used = ChunkSize;   // slots of the last chunk handed out
  };
  // Never destroyed: stages may outlive static destruction (the scripts' last references).
  static Pool& pool() {
    static Pool& instance = *new Pool;
    return instance;
  }
  static Timer* acquire() {
    Pool& slots = pool();
    if (!slots.free.empty()) {
      Timer* slot = slots.free.back();
      slots.free.pop_back();
      *slot = Timer();
      return slot;
    }
    if (slots.used == ChunkSize) {
      slots.chunks.push_back(std::make_unique<Timer[]>(ChunkSize));
      slots.used = 0;
    }
    return &slots.chunks.back()[slots.used++];
  }
  static void release(Timer* slot) { pool().free.push_back(slot); }

  Timer* timer_;
};

}  // namespace torvo
