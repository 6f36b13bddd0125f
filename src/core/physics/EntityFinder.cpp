/*
 * Keeps entity ids in a row-major grid of buckets and finds the occupied bucket closest to a
 * point. Positions become cell indices through one clamped conversion, shared by adding, removing
 * and querying. A set of non-empty cells is kept in step with the buckets, so a query walks only
 * those. Nothing follows an entity that moves: it has to be removed before its position changes
 * cell and added again afterwards.
 */
#include "core/physics/EntityFinder.h"

#include "core/Entity.h"
#include "core/render/TransformComponent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Rounds up so that a partial cell at the far edge still counts: an extent of 300 with cells of
// 128 gives 3. The clamp comes before the cast, and an extent that is not finite gives 1.
int32_t cellsAlong(float extent, int32_t cellSize) {
  const float cells = std::ceil(extent / static_cast<float>(cellSize));
  return std::isfinite(cells) ? static_cast<int32_t>(std::clamp(cells, 1.0f, 65536.0f)) : 1;
}

// A coordinate's cell along one axis, kept inside the grid.
int32_t along(float coordinate, int32_t cellSize, int32_t cells) {
  const float cell = std::trunc(coordinate) / static_cast<float>(cellSize);
  if (!(cell >= 0.0f)) return 0;  // left of or above the grid, or not a number
  return static_cast<int32_t>(std::min(cell, static_cast<float>(cells - 1)));
}

}  // namespace

EntityFinder::EntityFinder(Vector size, int32_t cellSize) : cellSize(cellSize) {
  if (cellSize < 1) {
    throw std::invalid_argument("EntityFinder: the cell size must be at least 1 (got " + std::to_string(cellSize) + ")");
  }
  width = cellsAlong(size.x, cellSize);
  height = cellsAlong(size.y, cellSize);
  cells_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

// With 32 columns and cells of 128, position (300, 200) is column 2 of row 1, so index 34.
int32_t EntityFinder::cellOf(const Vector& position) const {
  return along(position.y, cellSize, height) * width + along(position.x, cellSize, width);
}

void EntityFinder::add(const Entity& entity) {
  const int32_t index = cellOf(entity.get<TransformComponent>().position);
  cells_[static_cast<size_t>(index)].push_back(entity.id);
  occupied_.insert(index);
}

void EntityFinder::remove(const Entity& entity) {
  const int32_t index = cellOf(entity.get<TransformComponent>().position);
  std::vector<uint32_t>& cell = cells_[static_cast<size_t>(index)];
  std::erase(cell, entity.id);
  // Keeps the rule that occupied_ lists only non-empty cells; erasing an index that is not there
  // does nothing.
  if (cell.empty()) occupied_.erase(index);
}

const std::vector<uint32_t>& EntityFinder::getNearest(const Vector& position) const {
  static const std::vector<uint32_t> none;
  const int32_t query = cellOf(position);
  const int32_t row = query / width;
  const int32_t column = query % width;
  // No cell distance inside the grid reaches width times height, so the first occupied cell is
  // accepted whatever the query.
  int64_t best = int64_t{width} * height;
  const std::vector<uint32_t>* chosen = &none;
  for (int32_t index : occupied_) {
    const float dy = static_cast<float>(index / width - row);
    const float dx = static_cast<float>(index % width - column);
    // The cast drops the fraction, so a diagonal neighbour (1.41) ties with a direct one (1).
    const int64_t distance = static_cast<int64_t>(std::sqrt(dy * dy + dx * dx));
    if (distance < best) {
      best = distance;
      chosen = &cells_[static_cast<size_t>(index)];
    }
  }
  return *chosen;
}

}  // namespace torvo
