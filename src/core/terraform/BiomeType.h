#pragma once

#include <cstdint>

namespace torvo {

// The biomes of the world's regions, as bits: a level of a point of interest names the set of
// biomes it may be placed in.
enum class BiomeType : uint32_t {
  None = 0,
  Start = 1,
  Fire = 2,
  Earth = 4,
  Water = 8,
  Wind = 16,
  Sky = 32,
  Underground = 64,
  Elemental = 30,
  All = 127,
};

}  // namespace torvo
