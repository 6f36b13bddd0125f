#pragma once

// A leaf's state block read as a plain record. The block sits unaligned in the instance's state
// buffer (and is saved raw with it), so the record is copied in when the leaf starts its work and
// copied back when it is done, also when the work ends in an exception.

#include "core/behavior/BehaviorNode.h"

#include <cstring>
#include <type_traits>

namespace torvo {

template <class Record>
class StateBlock {
  static_assert(std::is_trivially_copyable_v<Record>);

public:
  StateBlock(const BehaviorNode& node, const BehaviorData& data) : bytes_(node.state(data)) {
    std::memcpy(static_cast<void*>(&record_), bytes_, sizeof(Record));
  }
  ~StateBlock() { std::memcpy(bytes_, static_cast<const void*>(&record_), sizeof(Record)); }
  StateBlock(const StateBlock&) = delete;
  StateBlock& operator=(const StateBlock&) = delete;

  Record* operator->() { return &record_; }
  Record& operator*() { return record_; }

private:
  uint8_t* bytes_;
  Record record_;
};

}  // namespace torvo
