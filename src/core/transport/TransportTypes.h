#pragma once

// The small enums of conveyors and pipes and the fixed direction tables that tubes, pipes and
// collectors share. TileDirection counts clockwise from Up; its low bit is the axis (0 vertical,
// 1 horizontal).

#include "base/math/Vector.h"

#include <absl/hash/hash.h>

#include <array>
#include <cstdint>

namespace torvo {

enum class TileDirection : uint8_t { Up = 0, Right = 1, Down = 2, Left = 3, Count = 4 };

enum class FluidType : uint8_t { None = 0, Water = 1, Lava = 2, Miasma = 3, Aether = 4, Count = 5 };

enum class TransportTileType : uint8_t {
  None = 0,
  Tube = 1,
  Bypass = 2,
  BypassOutput = 3,
  Pipe = 4,
  LargePipe = 5,
  PipeBypass = 6,
  LargePipeBypass = 7,
  Splitter = 8,
  Porter = 9,
  FluidSource = 10,
  FluidSink = 11,
};

enum class TransportConnection : uint8_t { None = 0, Into = 1, From = 2, Both = 3 };

// Mixes both coordinates into every bit. Abseil's tables take the slot from the bits above the
// lowest seven; the bare packed coordinates hold only the row divided by 128 there, which put every
// cell of a band of 128 rows into one probe chain.
struct TileVectorHash {
  size_t operator()(const TileVector& v) const { return absl::HashOf(v.x, v.y); }
};

namespace transport {

inline constexpr std::array<TileVector, 4> Offsets{TileVector{0, -1}, TileVector{1, 0}, TileVector{0, 1}, TileVector{-1, 0}};

// Directions outside 0-3 (scripts may pass any byte) wrap onto the four.
constexpr TileVector offset(uint8_t direction) { return Offsets[direction & 3]; }
constexpr uint8_t opposite(uint8_t direction) { return static_cast<uint8_t>((direction + 2) & 3); }
constexpr uint8_t directionBit(uint8_t direction) { return static_cast<uint8_t>(1u << (direction & 3)); }
// Up/Down -> Up, Down; Right/Left -> Right, Left.
constexpr std::array<uint8_t, 2> axisNeighbours(uint8_t direction) {
  return (direction & 1) == 0 ? std::array<uint8_t, 2>{0, 2} : std::array<uint8_t, 2>{1, 3};
}
constexpr std::array<uint8_t, 2> sideNeighbours(uint8_t direction) {
  return (direction & 1) == 0 ? std::array<uint8_t, 2>{1, 3} : std::array<uint8_t, 2>{0, 2};
}

// N, NE, E, SE, S, SW, W, NW.
inline constexpr std::array<TileVector, 8> Surrounding{TileVector{0, -1}, TileVector{1, -1}, TileVector{1, 0},
                                                       TileVector{1, 1},  TileVector{0, 1},  TileVector{-1, 1},
                                                       TileVector{-1, 0}, TileVector{-1, -1}};

constexpr TileVector step(const TileVector& position, uint8_t direction, int32_t times = 1) {
  const TileVector d = offset(direction);
  return {position.x + d.x * times, position.y + d.y * times};
}

}  // namespace transport

}  // namespace torvo
