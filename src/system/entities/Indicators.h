#pragma once

// The small sprites a placed machine shows over the world: where a dispenser drops its items and
// where fluid sinks and sources meet their pipes. Regions are named once and filled when their
// images load.

#include "base/math/Vector.h"
#include "core/transport/FluidComponents.h"

#include <array>
#include <cstdint>
#include <optional>

namespace torvo {

namespace indicators {

// Row of the source table for a pump, whatever fluid it pumps.
inline constexpr uint8_t PumpRow = 5;

// The regions "dispenser_indicator-1" .. "-4", by placement direction; None when the direction
// names no entry.
uint16_t dispenser(uint8_t direction);
// "sink_indicator-<type × 4 + direction + 1>"; None past the table.
uint16_t sink(uint8_t type, uint8_t direction);
// "source_indicator-<row × 4 + direction + 1>", row = fluid type or PumpRow; None past the table.
uint16_t source(uint8_t row, uint8_t direction);

// Where a port's indicator sits: the port tile's corner in pixels plus the offset of its direction;
// none for a direction outside 0-3.
std::optional<Vector> sinkPosition(const FluidIO& port);
std::optional<Vector> sourcePosition(const FluidIO& port);

}  // namespace indicators

}  // namespace torvo
