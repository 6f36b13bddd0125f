#include "base/math/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace torvo::collision {
namespace {

struct Interval {
  float min = std::numeric_limits<float>::max();
  float max = std::numeric_limits<float>::lowest();
};

Interval project(std::span<const Vector> points, const Vector& axis) {
  Interval interval;
  for (const Vector& point : points) {
    const float d = point.dot(axis);
    interval.min = std::min(interval.min, d);
    interval.max = std::max(interval.max, d);
  }
  return interval;
}

// Closed intervals: touching counts as meeting.
bool meet(const Interval& a, const Interval& b) { return b.max >= a.min && a.max >= b.min; }

bool separatedOn(std::span<const Vector> a, std::span<const Vector> b, const Vector& axis) {
  return !meet(project(a, axis), project(b, axis));
}

// Floor division by the tile size, so that the cells left of and above 0 are reached too.
int64_t tileOf(int64_t pixel) { return pixel >= 0 ? pixel / 16 : -((15 - pixel) / 16); }

}  // namespace

Quad getVertices(const Vector& origin, const Vector& scale, float angle, const Rect& area) {
  const float radians = angle * std::numbers::pi_v<float> / 180.0f;
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  const Vector corners[4] = {{0, 0}, {area.width, 0}, {area.width, area.height}, {0, area.height}};
  Quad quad;
  for (int i = 0; i < 4; ++i) {
    const float px = (corners[i].x - origin.x) * scale.x;
    const float py = (corners[i].y - origin.y) * scale.y;
    quad[i] = {px * cosine - py * sine + area.x, px * sine + py * cosine + area.y};
  }
  return quad;
}

bool check(const Quad& a, const Quad& b) {
  // The edges of a rectangle are mutually perpendicular, so each edge direction is the normal of
  // its neighbours: the edges themselves serve as the axes.
  for (const Quad* quad : {&a, &b}) {
    for (int i = 0; i < 4; ++i) {
      const Vector axis = ((*quad)[(i + 1) % 4] - (*quad)[i]).normalize();
      if (separatedOn(a, b, axis)) return false;
    }
  }
  return true;
}

bool checkConvex(const Quad& rectangle, std::span<const Vector> polygon) {
  for (std::span<const Vector> points : {std::span<const Vector>(rectangle), polygon}) {
    for (size_t j = 0; j < points.size(); ++j) {
      const Vector edge = points[(j + 1) % points.size()] - points[j];
      if (separatedOn(rectangle, polygon, edge.orthoLeft().normalize())) return false;
    }
  }
  return true;
}

bool contains(std::span<const Vector> polygon, const Vector& point) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vector& a = polygon[i];
    const Vector& b = polygon[j];
    if ((point.y < a.y) != (point.y < b.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

std::vector<TileVector> getCollidingTiles(const Quad& quad) {
  std::vector<TileVector> tiles;
  // A NaN or infinite vertex contains no centre; its truncated bounds would only make the walk
  // below span the whole integer range.
  for (const Vector& vertex : quad) {
    if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return tiles;
  }
  int64_t xmin = std::numeric_limits<int64_t>::max(), ymin = xmin, xmax = 0, ymax = 0;
  for (const Vector& vertex : quad) {
    const int64_t x = numeric::truncToInt32(vertex.x);
    const int64_t y = numeric::truncToInt32(vertex.y);
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
  for (int64_t row = tileOf(ymin); row <= tileOf(ymax); ++row) {
    for (int64_t column = tileOf(xmin); column <= tileOf(xmax); ++column) {
      const Vector centre(static_cast<float>(column * 16 + 8), static_cast<float>(row * 16 + 8));
      if (contains(quad, centre)) tiles.emplace_back(static_cast<int32_t>(column), static_cast<int32_t>(row));
    }
  }
  return tiles;
}

}  // namespace torvo::collision
