#pragma once

// A uniform grid over the world that stores entity boxes in every cell they cover and answers which
// entities lie in a rectangle or near a point. It keeps plain copies of the boxes: an entity that
// moves is removed and added again, or the hash repopulated.
//
//   SpatialHash hash({4096, 2048}, 256);
//   hash.add(id, {x, y, w, h});
//   for (uint32_t id : hash.query(view)) ...   // each entry once, however many cells it spans
//
// A query reports an entry only from the visited cell that holds the entry's top-left corner clamped
// to the query's first column and row, so no per-query set of seen ids is needed.

#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <cstdint>
#include <span>
#include <vector>

namespace torvo {

class Entity;

struct SpatialEntry {
  uint32_t id = 0;
  float x = 0, y = 0, w = 0, h = 0;
};

class SpatialHash {
public:
  // Throws for a cell size below 1.
  SpatialHash(Vector size, int32_t cellSize);

  // An entity's box: (position - origin) of its transform, sized by its render bounds. Throws the
  // lookup error when the entity lacks either component.
  static Rect boxOf(const Entity& entity);

  void add(uint32_t id, const Rect& box);
  void add(const Entity& entity);
  // Removes the first entry with the id from each cell of the box's range.
  void remove(uint32_t id, const Rect& box);
  // The entity's entries in the cells of its current box; entries of an older box elsewhere stay.
  void remove(const Entity& entity);
  // Adds each live entity of the list by its box; ids of entities that are gone are passed over.
  void populate(std::span<const uint32_t> ids);
  // clear, then populate.
  void populateAndClear(std::span<const uint32_t> ids);
  // Empties every cell; the cells keep their capacity.
  void clear();
  // Appends every cell of `other` (of the same dimensions) to the same cell of this hash.
  void merge(const SpatialHash& other);

  // The ids in the cells under the rectangle, each entry once, in visiting order.
  std::vector<uint32_t> query(const Rect& r) const;
  // As query, keeping only boxes that strictly overlap the rectangle.
  std::vector<uint32_t> queryCulled(const Rect& r) const;
  // Boxes with a corner within the radius of the centre.
  std::vector<uint32_t> queryCulled(const Vector& center, float radius) const;

  const std::vector<SpatialEntry>& cell(int32_t cx, int32_t cy) const { return cells_[index(cx, cy)]; }

  int32_t width = 0;
  int32_t height = 0;
  int32_t size = 0;

private:
  void addLive(std::span<const uint32_t> ids);

  struct Range {
    int32_t c0, c1, r0, r1;  // end exclusive
  };
  Range rangeOf(float x, float y, float w, float h) const;
  size_t index(int32_t cx, int32_t cy) const { return static_cast<size_t>(cx) * static_cast<size_t>(height) + static_cast<size_t>(cy); }
  template <class Keep>
  std::vector<uint32_t> collect(const Range& range, Keep keep) const;

  std::vector<std::vector<SpatialEntry>> cells_;
};

}  // namespace torvo
