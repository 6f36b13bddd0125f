/*
 * Checks a grid that files boxes under the cells they cover and finds them again by area. query()
 * reports by shared cells, while queryCulled() also tests the box itself. The grid keeps no record
 * of where an id went, so remove() relies on the box it is given. Boxes and queries may reach past
 * the grid and are clipped to it.
 */
#include "core/world/SpatialHash.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

using Ids = std::vector<uint32_t>;

// Counts entries, not distinct cells: an id added twice to one cell counts as two.
int cellsHolding(const SpatialHash& hash, uint32_t id) {
  int cells = 0;
  for (int32_t cx = 0; cx < hash.width; ++cx) {
    for (int32_t cy = 0; cy < hash.height; ++cy) {
      for (const SpatialEntry& e : hash.cell(cx, cy)) cells += e.id == id ? 1 : 0;
    }
  }
  return cells;
}

TEST(SpatialHash, BoxIsStoredInEveryCellItCoversAndReportedOnce) {
  SpatialHash hash({320, 320}, 32);
  EXPECT_EQ(hash.width, 10);
  EXPECT_EQ(hash.height, 10);
  hash.add(7, {10, 10, 100, 40});
  // x runs from 10 to 110 and y from 10 to 50; divided by 32 that gives four columns and two rows.
  EXPECT_EQ(cellsHolding(hash, 7), 8);  // columns 0-3, rows 0-1
  EXPECT_EQ(hash.cell(3, 1).size(), 1u);
  EXPECT_EQ(hash.query({0, 0, 320, 320}), Ids{7});
  // Starting inside the box, in a later column than the one it began in.
  EXPECT_EQ(hash.query({70, 20, 10, 10}), Ids{7});
  EXPECT_EQ(hash.query({200, 200, 50, 50}), Ids{});
}

TEST(SpatialHash, CullingNeedsAStrictOverlap) {
  SpatialHash hash({256, 256}, 64);
  hash.add(1, {10, 10, 20, 20});
  EXPECT_EQ(hash.query({30, 10, 10, 10}), Ids{1}) << "query reports what shares the cell";
  EXPECT_EQ(hash.queryCulled(Rect(30, 10, 10, 10)), Ids{}) << "touching the right edge is no overlap";
  EXPECT_EQ(hash.queryCulled(Rect(29, 10, 10, 10)), Ids{1});
  EXPECT_EQ(hash.queryCulled(Vector(30, 30), 0.0f), Ids{1}) << "radius 0 exactly on a corner";
  // The circle is measured against the corners: they lie about 14.1 from this centre, beyond
  // radius 5. The next circle is equally far from the corner at (30, 30), but its radius of 15
  // reaches it.
  EXPECT_EQ(hash.queryCulled(Vector(20, 20), 5.0f), Ids{}) << "a circle inside the box reaches no corner";
  EXPECT_EQ(hash.queryCulled(Vector(40, 40), 15.0f), Ids{1});
}

TEST(SpatialHash, RemoveUsesTheCurrentBox) {
  SpatialHash hash({256, 256}, 32);
  hash.add(1, {0, 0, 8, 8});
  hash.add(1, {0, 0, 8, 8});
  EXPECT_EQ(hash.query({0, 0, 32, 32}), (Ids{1, 1})) << "added twice, reported twice";
  hash.remove(1, {100, 100, 8, 8});  // it moved: the old entries stay
  EXPECT_EQ(cellsHolding(hash, 1), 2);
  hash.remove(1, {0, 0, 8, 8});
  EXPECT_EQ(cellsHolding(hash, 1), 1) << "one entry per cell goes";
  hash.clear();
  EXPECT_EQ(cellsHolding(hash, 1), 0);
}

TEST(SpatialHash, EdgesOfTheGrid) {
  SpatialHash hash({100, 100}, 32);  // 4 x 4 cells
  EXPECT_EQ(hash.width, 4);
  hash.add(1, {-20, 5, 30, 10});
  EXPECT_EQ(hash.cell(0, 0).size(), 1u) << "negative x is stored from column 0";
  hash.add(2, {500, 500, 10, 10});
  EXPECT_EQ(cellsHolding(hash, 2), 0) << "wholly outside: stored nowhere";
  hash.add(3, {90, 90, 100, 100});
  EXPECT_EQ(cellsHolding(hash, 3), 4);  // columns and rows 2-3
  EXPECT_EQ(hash.query({-1000, -1000, 5000, 5000}), (Ids{1, 3}));
  EXPECT_EQ(hash.queryCulled(Vector(-500, -500), 10000.0f), (Ids{1, 3}));
  // 1e30 does not fit an integer, so clipping has to come before the conversion to a cell number,
  // which C++ would leave undefined.
  EXPECT_EQ(hash.query({1e30f, 0, 1, 1}), Ids{});
  EXPECT_EQ(hash.query({std::nanf(""), 0, 1, 1}), Ids{}) << "NaN covers no cell";

  SpatialHash other({100, 100}, 32);
  other.add(9, {40, 40, 1, 1});
  hash.merge(other);
  EXPECT_EQ(hash.cell(1, 1).back().id, 9u);
  // A width of 200 makes 7 columns against 4, and grids of different shape cannot be merged cell
  // by cell.
  EXPECT_THROW(hash.merge(SpatialHash({200, 100}, 32)), std::invalid_argument);
}

TEST(SpatialHash, CellSizeMustBePositive) {
  EXPECT_THROW(SpatialHash({100, 100}, 0), std::invalid_argument);
  EXPECT_THROW(SpatialHash({100, 100}, -4), std::invalid_argument);
  // An empty world is allowed, unlike an empty cell size: it simply has no cells.
  EXPECT_EQ(SpatialHash({0, 0}, 16).width, 0);
}

}  // namespace
}  // namespace torvo
