#pragma once

#include "base/math/Vector.h"

#include <cstdint>
#include <vector>

namespace torvo {

class Entity;

// The entity among `ids` whose interaction box contains the point: the "interact" meta area of its
// sprite when the region has one (placed, scaled and turned as the sprite), else its render bounds.
// The player and structures that may not be targeted are skipped; of several hits the highest
// render layer wins (the earlier id among equal layers). Null when none is hit.
Entity* getTargeted(const std::vector<uint32_t>& ids, const Vector& point);

}  // namespace torvo
