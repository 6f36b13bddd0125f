#pragma once

#include "base/math/Rect.h"
#include "base/math/Vector.h"

#include <array>
#include <span>
#include <vector>

// Hit tests for things drawn scaled and rotated. A rotated rectangle becomes a quad of four
// vertices; overlaps use the separating-axis test and point tests the crossing-number rule. The
// script table `collision` and the forms over shapes, transforms and entities are thin layers over
// these.
namespace torvo::collision {

using Quad = std::array<Vector, 4>;

// The corners (0, 0), (w, 0), (w, h), (0, h) of the area's size, each taken relative to `origin`,
// scaled, rotated by `angle` degrees (clockwise on screen, y growing downward) and moved to
// (area.x, area.y).
Quad getVertices(const Vector& origin, const Vector& scale, float angle, const Rect& area);

// Two oriented rectangles overlap: the separating-axis test on the four edge directions of each.
// Intervals are closed, so rectangles that only touch overlap; zero-length edges never separate.
bool check(const Quad& a, const Quad& b);

// An oriented rectangle and a convex polygon overlap: the same test on the edge normals of both.
bool checkConvex(const Quad& rectangle, std::span<const Vector> polygon);

// Crossing-number rule. On an unrotated rectangle the left and top edges are inside, the right and
// bottom edges outside. A polygon without vertices contains nothing.
bool contains(std::span<const Vector> polygon, const Vector& point);

// The tiles whose centres lie inside the quad, row by row from the top, each row left to right.
// A tile the quad only grazes without covering its centre is left out.
std::vector<TileVector> getCollidingTiles(const Quad& quad);

}  // namespace torvo::collision
