/*
 * Finds free places for rectangles inside one region by random trial. Both searches draw a
 * top-left cell from the generator, test the whole rectangle against occupiedAreas through
 * overlapsOccupied, and return the first that fits. Nothing is reserved here: a caller that uses
 * the place must call addOccupied, or a later search may return the same cells. A result of (0, 0)
 * means that no place was found.
 */
#include "core/terraform/WorldModel.h"

#include "base/log/Log.h"

#include <algorithm>

namespace torvo::terraform {
namespace {

constexpr int MaxTries = 50;

// Half-open on both axes, like every rectangle test of the generation.
bool overlaps(const TileRect& a, const TileRect& b) {
  // Two spans overlap when the later start lies before the earlier end. Spans 0-4 and 4-8 give 4 <
  // 4, so touching rectangles stay free.
  return std::max(a.x, b.x) < std::min(b.x + b.width, a.x + a.width) &&
         std::max(a.y, b.y) < std::min(b.y + b.height, a.y + a.height);
}

}  // namespace

bool WorldRegion::isOccupied(const TileVector& cell) const {
  return std::any_of(occupiedAreas.begin(), occupiedAreas.end(), [&](const TileRect& r) {
    return r.x <= cell.x && cell.x < r.x + r.width && r.y <= cell.y && cell.y < r.y + r.height;
  });
}

bool WorldRegion::overlapsOccupied(const TileRect& candidate) const {
  return std::any_of(occupiedAreas.begin(), occupiedAreas.end(),
                     [&](const TileRect& r) { return overlaps(candidate, r); });
}

TileVector WorldRegion::findAvailablePosition(const TileVector& size, Generator& generator) const {
  const int32_t x0 = offset.x * RegionTiles;
  for (int tries = 0; tries < MaxTries; ++tries) {
    // Subtracting the height keeps the rectangle above the region's bottom: in grid row 0 a height
    // of 10 gives an upper bound of 182. Drawing y before x is part of the result, since swapping
    // them changes what a given seed produces.
    const int32_t y = generator.getInt(surfaceLevel, (offset.y + 1) * RegionTiles - size.y);
    const int32_t x = generator.getInt(x0, x0 + RegionTiles - size.x);
    if (!overlapsOccupied({x, y, size.x, size.y})) return {x, y};
  }
  return {0, 0};
}

TileVector WorldRegion::findAvailableSurfacePosition(const TileVector& size, Generator& generator,
                                                     const std::vector<int32_t>& surface) const {
  if (!isSurface) return {0, 0};
  const int32_t x0 = offset.x * RegionTiles;
  for (int tries = 0; tries < MaxTries; ++tries) {
    const int32_t x = generator.getInt(x0, x0 + RegionTiles - size.x);
    // A column past the surface profile has no surface to sit on: the try fails.
    const bool known = x >= 0 && static_cast<size_t>(x) < surface.size();
    // Half the height goes above the surface line: surface 100 and height 6 give y 97.
    const int32_t y = known ? surface[static_cast<size_t>(x)] - size.y / 2 : 0;
    const bool available = known && !overlapsOccupied({x, y, size.x, size.y});
    LOG_DEBUG << "Checking surface position " << x << ", " << y << " isAvailable=" << (available ? "true" : "false");
    if (available) return {x, y};
  }
  return {0, 0};
}

}  // namespace torvo::terraform
