#pragma once

#include "core/animation/Animations.h"

#include <string>

namespace torvo::test {

// Registers `frames` frames showing regions first, first + 1, ... for `duration` ms each.
inline uint32_t registerAnimation(const std::string& name, int frames, uint16_t first = 100, uint16_t duration = 100) {
  Animation record;
  for (int i = 0; i < frames; ++i) {
    record.frames.push_back({static_cast<uint16_t>(first + i), duration});
    record.duration += duration;
  }
  return animation::add(HashString(name), std::move(record));
}

}  // namespace torvo::test
