#pragma once

#include "core/System.h"

#include <absl/container/flat_hash_set.h>

namespace torvo {

// Ticks the behaviour tree of every creature with an active BehaviorComponent once per fixed
// step. A tick that throws (a leaf missing a component, a bad blackboard read) fails that
// creature's tree for the step and is logged once per creature and frame; the others go on.
class BehaviorSystem : public EntitySystem {
public:
  void update(FrameTime frameTime) override;
  void updateFixed(FrameTime frameTime) override;

private:
  void report(uint32_t id, const char* what);

  absl::flat_hash_set<uint32_t> reported_;  // creatures whose failure this frame was logged
};

}  // namespace torvo
