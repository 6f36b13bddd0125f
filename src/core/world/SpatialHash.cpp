/*
 * Buckets entity boxes into square cells and answers rectangle and radius queries from those
 * buckets. Adding and removing turn a box into a clamped range of columns and rows and visit its
 * cells, so a removal finds the entries only where its box covers the cells used by the add.
 * Queries visit a range the same way; collect reports an entry from one cell and applies the
 * query's own test.
 */
#include "core/world/SpatialHash.h"

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace torvo {

namespace {

// Float to int64 without overflow; NaN counts as 0.
int64_t whole(float value) {
  // Casting NaN or an out-of-range float to an integer is undefined behaviour. The clamp cannot
  // catch NaN, and 4.0e18 lies below the int64 limit of about 9.22e18.
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -4.0e18f, 4.0e18f));
}

int32_t cellsAlong(float extent, int32_t cellSize) {
  const double cells = std::ceil(static_cast<double>(extent) / cellSize);
  // Written as a negation so that NaN lands here too. Past this point a part cell counts as a
  // whole one: 4100 pixels in cells of 256 make 17.
  if (!(cells > 0)) return 0;
  if (cells > 1 << 20) throw std::invalid_argument("SpatialHash: " + std::to_string(extent) + " pixels is too large");
  return static_cast<int32_t>(cells);
}

}  // namespace

SpatialHash::SpatialHash(Vector area, int32_t cellSize) : size(cellSize) {
  if (cellSize < 1) {
    throw std::invalid_argument("SpatialHash: the cell size must be at least 1 pixel, got " + std::to_string(cellSize));
  }
  width = cellsAlong(area.x, cellSize);
  height = cellsAlong(area.y, cellSize);
  if (int64_t{width} * height > 1 << 24) throw std::invalid_argument("SpatialHash: too many cells");
  cells_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
}

// With cells of 256, x = 300 and w = 100 give first 1 and last 2, so column 1 alone; a box ending
// at exactly 512 does not enter column 2. A box wholly outside the grid gets an empty range and is
// stored nowhere.
SpatialHash::Range SpatialHash::rangeOf(float x, float y, float w, float h) const {
  auto first = [&](float v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(whole(v) / size, 0, limit)); };
  auto last = [&](float v, int32_t limit) {
    return static_cast<int32_t>(std::clamp<int64_t>(whole(std::ceil(v / static_cast<float>(size))), 0, limit));
  };
  return {first(x, width), last(x + w, width), first(y, height), last(y + h, height)};
}

Rect SpatialHash::boxOf(const Entity& entity) {
  const TransformComponent& transform = entity.get<TransformComponent>();
  const Rect& bounds = entity.get<RenderComponent>().bounds;
  return Rect(transform.position.x - transform.origin.x, transform.position.y - transform.origin.y, bounds.width,
              bounds.height);
}

void SpatialHash::add(const Entity& entity) { add(entity.id, boxOf(entity)); }

void SpatialHash::remove(const Entity& entity) { remove(entity.id, boxOf(entity)); }

void SpatialHash::populate(std::span<const uint32_t> ids) {
  profiler::Zone zone("Spatial Populate");
  addLive(ids);
}

void SpatialHash::populateAndClear(std::span<const uint32_t> ids) {
  profiler::Zone zone("Spatial Populate");
  clear();
  addLive(ids);
}

void SpatialHash::addLive(std::span<const uint32_t> ids) {
  EntityManager& manager = EntityManager::instance();
  for (uint32_t id : ids) {
    if (const Entity* entity = manager.get(id)) add(id, boxOf(*entity));
  }
}

void SpatialHash::add(uint32_t id, const Rect& box) {
  const Range r = rangeOf(box.x, box.y, box.width, box.height);
  for (int32_t cx = r.c0; cx < r.c1; ++cx) {
    for (int32_t cy = r.r0; cy < r.r1; ++cy) cells_[index(cx, cy)].push_back({id, box.x, box.y, box.width, box.height});
  }
}

void SpatialHash::remove(uint32_t id, const Rect& box) {
  const Range r = rangeOf(box.x, box.y, box.width, box.height);
  for (int32_t cx = r.c0; cx < r.c1; ++cx) {
    for (int32_t cy = r.r0; cy < r.r1; ++cy) {
      auto& entries = cells_[index(cx, cy)];
      // One entry per cell goes, so an id added twice with the same box needs two removals.
      auto it = std::find_if(entries.begin(), entries.end(), [&](const SpatialEntry& e) { return e.id == id; });
      if (it != entries.end()) entries.erase(it);
    }
  }
}

void SpatialHash::clear() {
  for (auto& entries : cells_) entries.clear();
}

void SpatialHash::merge(const SpatialHash& other) {
  if (other.width != width || other.height != height) {
    throw std::invalid_argument("SpatialHash:merge: the hashes differ in size (" + std::to_string(width) + " x " +
                                std::to_string(height) + " and " + std::to_string(other.width) + " x " +
                                std::to_string(other.height) + " cells)");
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    cells_[i].insert(cells_[i].end(), other.cells_[i].begin(), other.cells_[i].end());
  }
}

template <class Keep>
std::vector<uint32_t> SpatialHash::collect(const Range& range, Keep keep) const {
  std::vector<uint32_t> ids;
  const int64_t left = int64_t{range.c0} * size;
  const int64_t top = int64_t{range.r0} * size;
  for (int32_t cx = range.c0; cx < range.c1; ++cx) {
    for (int32_t cy = range.r0; cy < range.r1; ++cy) {
      for (const SpatialEntry& e : cells_[index(cx, cy)]) {
        // Passes only in the first visited cell that holds the entry. With cells of 256, take a
        // box from x = 200 to 600 and a query starting in column 1: max(200, 256) = 256 passes in
        // column 1 and fails in column 2, which starts at 512. The conversion by whole() has to
        // match the one in rangeOf.
        if (std::max(whole(e.x), left) >= int64_t{cx} * size && std::max(whole(e.y), top) >= int64_t{cy} * size && keep(e)) {
          ids.push_back(e.id);
        }
      }
    }
  }
  return ids;
}

std::vector<uint32_t> SpatialHash::query(const Rect& r) const {
  profiler::Zone zone("Spatial Query");
  return collect(rangeOf(r.x, r.y, r.width, r.height), [](const SpatialEntry&) { return true; });
}

std::vector<uint32_t> SpatialHash::queryCulled(const Rect& r) const {
  profiler::Zone zone("Spatial Query Culled");
  return collect(rangeOf(r.x, r.y, r.width, r.height), [&](const SpatialEntry& e) {
    // Touching edges do not count: a box ending at x = 300 and a rectangle starting there compare
    // 300 > 300.
    return std::min(e.x + e.w, r.x + r.width) > std::max(e.x, r.x) && std::min(e.y + e.h, r.y + r.height) > std::max(e.y, r.y);
  });
}

std::vector<uint32_t> SpatialHash::queryCulled(const Vector& center, float radius) const {
  profiler::Zone zone("Spatial Query Culled");
  const float cell = static_cast<float>(size);
  auto first = [&](float v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(whole(v / cell), 0, limit)); };
  // Both ends included: one past the last column.
  auto last = [&](float v, int32_t limit) {
    // A corner at exactly the radius counts, so its column must be visited. With cells of 256,
    // centre 256 and radius 256 reach 512: ceil gives 2 and the end becomes 3, which takes in
    // column 2. The lower bound of -1 leaves an empty range for a circle well before the grid.
    return static_cast<int32_t>(std::clamp<int64_t>(whole(std::ceil(v / cell)), -1, int64_t{limit} - 1) + 1);
  };
  const Range range{first(center.x - radius, width), last(center.x + radius, width), first(center.y - radius, height),
                    last(center.y + radius, height)};
  // Only corners are measured: a box from 0 to 1000 on both axes has its corners about 707 from
  // the centre (500, 500), so a radius of 600 leaves it out.
  return collect(range, [&](const SpatialEntry& e) {
    const Vector corners[] = {{e.x, e.y}, {e.x + e.w, e.y}, {e.x, e.y + e.h}, {e.x + e.w, e.y + e.h}};
    return std::any_of(std::begin(corners), std::end(corners),
                       [&](const Vector& c) { return center.getDistance(c) <= radius; });
  });
}

}  // namespace torvo
