#pragma once

// Change counts of plants, kept apart from the plants so that the plant system can tell whether a
// listed plant's growth changed since it last looked without reading the plant itself. Every plant
// component owns a slot. Its count moves when the plant's stage, stage list or growth rate change
// (setStage, loading a record, a prototype patch, the scripts' writes, any change made through the
// stage list: see PlantStageList); the shared epoch moves when a stage's own way on (nextStage) is
// written, since a stage does not know its plant.

#include <cstdint>
#include <vector>

namespace torvo {

class PlantChanges {
public:
  // A slot for a new plant component, and its release when the component goes. Both move the
  // slot's count, so a record taken of the slot's previous owner never matches again.
  static uint32_t acquire() {
    if (free_.empty()) {
      counts_.push_back(0);
      return static_cast<uint32_t>(counts_.size() - 1);
    }
    const uint32_t slot = free_.back();
    free_.pop_back();
    touch(slot);
    return slot;
  }
  static void release(uint32_t slot) {
    touch(slot);
    free_.push_back(slot);
  }

  static uint32_t count(uint32_t slot) { return counts_[slot]; }
  static void touch(uint32_t slot) { ++counts_[slot]; }
  static uint32_t epoch() { return epoch_; }
  static void touchAll() { ++epoch_; }

private:
  static inline std::vector<uint32_t> counts_;
  static inline std::vector<uint32_t> free_;
  static inline uint32_t epoch_ = 0;
};

}  // namespace torvo
