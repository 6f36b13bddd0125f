#pragma once

// What the realm map reads of the transport lines: the transport tile id at a world index (0 for
// none) and the positions changed in the previous frame. The transport system provides it.

#include "base/math/Vector.h"

#include <cstddef>
#include <cstdint>

namespace torvo {

class TransportTiles {
public:
  virtual ~TransportTiles() = default;
  virtual uint8_t idAt(uint32_t index) const = 0;
  virtual size_t changeCount() const = 0;
  virtual TileVector changeAt(size_t i) const = 0;
};

}  // namespace torvo
