#pragma once

// What the realm map reads of the transport lines: the transport tile id at a world index (0 for
// none) and the positions changed in the previous frame. The transport system provides it.

#include "base/math/Vector.h"

#include <cstdint>
#include <span>

namespace torvo {

class TransportTiles {
public:
  virtual ~TransportTiles() = default;
  virtual uint8_t idAt(uint32_t index) const = 0;
  virtual std::span<const TileVector> changed() const = 0;
};

}  // namespace torvo
