#pragma once

#include <cstdint>

namespace torvo {

// How a creature's "HP" stat compares with a band of its maximum.
enum class HealthStateType : uint8_t {
  Alive = 0,
  Full = 1,
  HighOrAbove = 2,
  High = 3,
  HighOrBelow = 4,
  MediumOrAbove = 5,
  Medium = 6,
  MediumOrBelow = 7,
  LowOrAbove = 8,
  Low = 9,
  LowOrBelow = 10,
  CriticalOrAbove = 11,
  Critical = 12,
  CriticalOrBelow = 13,
  Dead = 14,
};

enum class MovementType : uint8_t { None = 0, Walk = 1, WalkJump = 2, Fly = 3 };

enum class CombatTeamTarget : uint8_t { Any = 0, Friendly = 1, Enemy = 2, Player = 3, Structure = 4 };

}  // namespace torvo
