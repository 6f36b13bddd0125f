#pragma once

// Entity ids bucketed by the grid cell of their position, answering "which entities share the
// occupied cell nearest to this point". Behaviour leaves use it to find targets.
//
//   EntityFinder finder({4096, 2048}, 128);
//   finder.add(wolf);
//   for (uint32_t id : finder.getNearest(position)) ...
//
// Positions outside the grid count as its nearest edge cell.

#include "base/math/Vector.h"

#include <set>

#include <cstdint>
#include <vector>

namespace torvo {

class Entity;

class EntityFinder {
public:
  // Throws for a cell size below 1.
  EntityFinder(Vector size, int32_t cellSize);

  // Lists the id in the cell of the entity's transform position (twice when added twice).
  void add(const Entity& entity);
  // Takes every entry of the id out of the cell of the entity's current position.
  void remove(const Entity& entity);
  // The ids of the occupied cell nearest to the position (by truncated cell distance; the lowest
  // cell index wins a tie), or an empty list. The list changes with later add and remove calls.
  const std::vector<uint32_t>& getNearest(const Vector& position) const;

  int32_t cellOf(const Vector& position) const;

  int32_t width = 0;
  int32_t height = 0;
  int32_t cellSize = 0;

private:
  std::vector<std::vector<uint32_t>> cells_;
  std::set<int32_t> occupied_;  // ordered: ties go to the lowest index
};

}  // namespace torvo
