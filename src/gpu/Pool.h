#pragma once

#include "gpu/Gpu.h"

#include <deque>
#include <vector>

namespace torvo::gpu {

// Slots of one kind of resource. A freed index goes to the back of a queue and is handed out
// again as late as possible, so a stale handle rarely names a new resource.
template <class Data>
class Pool {
public:
  enum class State : uint8_t { Free, Alive, Dying };  // Dying: destruction asked for this frame

  uint16_t allocate() {
    uint16_t index;
    if (!free_.empty()) {
      index = free_.front();
      free_.pop_front();
    } else {
      if (data_.size() >= InvalidIndex) return InvalidIndex;
      index = static_cast<uint16_t>(data_.size());
      data_.emplace_back();
      state_.push_back(State::Free);
    }
    data_[index] = Data{};
    state_[index] = State::Alive;
    return index;
  }

  void release(uint16_t index) {
    data_[index] = Data{};
    state_[index] = State::Free;
    free_.push_back(index);
  }

  // Usable: alive, or dying but not yet destroyed.
  bool isUsable(uint16_t index) const { return index < state_.size() && state_[index] != State::Free; }
  bool isAlive(uint16_t index) const { return index < state_.size() && state_[index] == State::Alive; }
  void markDying(uint16_t index) { state_[index] = State::Dying; }

  Data& operator[](uint16_t index) { return data_[index]; }
  const Data& operator[](uint16_t index) const { return data_[index]; }
  uint16_t size() const { return static_cast<uint16_t>(data_.size()); }

  void clear() {
    data_.clear();
    state_.clear();
    free_.clear();
  }

private:
  std::vector<Data> data_;
  std::vector<State> state_;
  std::deque<uint16_t> free_;
};

}  // namespace torvo::gpu
