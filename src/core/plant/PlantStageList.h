#pragma once

// A plant's list of growth stages, which moves the plant's change count (PlantChanges) on every
// change made through it. The plant systems keep a record of what each listed plant's update does
// (the timer it counts, the stage it leads to) and trust it while that count stands. Scripts hold
// the list by reference and may write an element or append one at any later time, and the stage
// that leaves the list may be freed and its timer's slot handed to another stage: were the list a
// plain vector, a record could go on counting a timer that is no longer the plant's.
//
// So the list hands out its elements for writing only through calls that move the count (a
// mutable element, push_back, assignment); iteration and const access change nothing.

#include "core/plant/PlantChanges.h"
#include "core/plant/PlantStage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvo {

class PlantStageList {
public:
  using value_type = PlantStagePtr;
  using const_iterator = std::vector<PlantStagePtr>::const_iterator;

  // A list of no plant (one made from a script's table on its way into a plant).
  PlantStageList() = default;
  // The list of the plant that owns the PlantChanges slot.
  explicit PlantStageList(uint32_t changeSlot) : changeSlot_(changeSlot) {}
  // The same stages in a list of no plant: the slot belongs to the plant, not to its stages.
  PlantStageList(const PlantStageList& other) : stages_(other.stages_) {}
  PlantStageList& operator=(const PlantStageList& other) { return *this = other.stages_; }
  PlantStageList& operator=(std::vector<PlantStagePtr> stages) {
    stages_ = std::move(stages);
    touched();
    return *this;
  }

  size_t size() const { return stages_.size(); }
  bool empty() const { return stages_.empty(); }
  const PlantStagePtr& operator[](size_t index) const { return stages_[index]; }
  // For writing: counts as a change of the list.
  PlantStagePtr& operator[](size_t index) {
    touched();
    return stages_[index];
  }
  const_iterator begin() const { return stages_.begin(); }
  const_iterator end() const { return stages_.end(); }
  void push_back(PlantStagePtr stage) {
    touched();
    stages_.push_back(std::move(stage));
  }
  void reserve(size_t count) { stages_.reserve(count); }

  uint32_t changeSlot() const { return changeSlot_; }
  // Moves the plant's change count (nothing for a list of no plant).
  void touched() const {
    if (changeSlot_ != NoSlot) PlantChanges::touch(changeSlot_);
  }

private:
  static constexpr uint32_t NoSlot = UINT32_MAX;

  std::vector<PlantStagePtr> stages_;
  uint32_t changeSlot_ = NoSlot;
};

}  // namespace torvo
