/*
 * Turns a direction and a fluid type into an atlas region, and a fluid port into a pixel position.
 * The region tables are resolved from numbered names at the first lookup and then kept, four
 * directions to a row. Values outside a table give None or no position.
 */
#include "system/entities/Indicators.h"

#include "core/image/Atlases.h"

#include <string>

namespace torvo::indicators {

namespace {

template <size_t N>
std::array<uint16_t, N> named(const char* prefix) {
  std::array<uint16_t, N> regions{};
  // Names count from 1, the index from 0: index 6 holds the region of "sink_indicator-7".
  for (size_t i = 0; i < N; ++i) regions[i] = atlases::get(HashString(prefix + std::to_string(i + 1)));
  return regions;
}

struct Tables {
  std::array<uint16_t, 4> dispenser = named<4>("dispenser_indicator-");
  std::array<uint16_t, 20> sink = named<20>("sink_indicator-");
  std::array<uint16_t, 24> source = named<24>("source_indicator-");
};

const Tables& tables() {
  static const Tables resolved;
  return resolved;
}

template <size_t N>
uint16_t entry(const std::array<uint16_t, N>& table, size_t row, uint8_t direction) {
  // Row 2 with direction 1 is index 9. Direction is checked on its own, since 4 would otherwise
  // read the next row's first entry.
  const size_t index = row * 4 + direction;
  return direction < 4 && index < N ? table[index] : atlases::None;
}

constexpr std::array<Vector, 4> SinkOffsets = {Vector(4, -2), Vector(10, 5), Vector(4, 11), Vector(-2, 5)};
constexpr std::array<Vector, 4> SourceOffsets = {Vector(4, 11), Vector(-3, 5), Vector(4, -2), Vector(10, 5)};

std::optional<Vector> place(const FluidIO& port, const std::array<Vector, 4>& offsets) {
  const auto direction = static_cast<uint8_t>(port.direction);
  if (direction >= offsets.size()) return std::nullopt;
  // A sink port at tile (3, 2) with direction 1 lands at (48 + 10, 32 + 5) = (58, 37).
  return Vector(16.0f * static_cast<float>(port.position.x) + offsets[direction].x,
                16.0f * static_cast<float>(port.position.y) + offsets[direction].y);
}

}  // namespace

uint16_t dispenser(uint8_t direction) { return entry(tables().dispenser, 0, direction); }
uint16_t sink(uint8_t type, uint8_t direction) { return entry(tables().sink, type, direction); }
uint16_t source(uint8_t row, uint8_t direction) { return entry(tables().source, row, direction); }

std::optional<Vector> sinkPosition(const FluidIO& port) { return place(port, SinkOffsets); }
std::optional<Vector> sourcePosition(const FluidIO& port) { return place(port, SourceOffsets); }

}  // namespace torvo::indicators
