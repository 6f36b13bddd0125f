#pragma once

#include "base/math/Vector.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace torvo {

// An axis-aligned area {x, y, width, height} with y growing downward, in the same three flavours as
// Vec2. Edge rules differ on purpose: point tests are half-open, containsRect is closed, and
// intersects is strict (rectangles that only touch do not intersect).
template <class T, int Unit>
struct Rectangle {
  using Point = Vec2<T, Unit>;
  static constexpr bool isFloat = Point::isFloat;

  T x = 0;
  T y = 0;
  T width = 0;
  T height = 0;

  constexpr Rectangle() = default;
  constexpr Rectangle(T x, T y, T width, T height) : x(x), y(y), width(width), height(height) {}

  static constexpr const char* typeName() {
    if constexpr (isFloat) return "Rect";
    else if constexpr (Unit == 1) return "PixelRect";
    else return "TileRect";
  }

  // width = size.x, height = size.y, placed so that `center` is its middle (integer flavours halve
  // the size with truncating division).
  static constexpr Rectangle fromCenter(const Point& center, const Point& size) {
    if constexpr (isFloat) return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
    else return {numeric::sub(center.x, size.x / 2), numeric::sub(center.y, size.y / 2), size.x, size.y};
  }

  // The square of cells within `radius` of `center`, both ends included.
  static constexpr Rectangle area(const Point& center, T radius) {
    const T side = numeric::add(numeric::mul(T(2), radius), T(1));
    return {numeric::sub(center.x, radius), numeric::sub(center.y, radius), side, side};
  }

  constexpr T right() const { return numeric::add(x, width); }
  constexpr T bottom() const { return numeric::add(y, height); }
  constexpr Point getPosition() const { return {x, y}; }
  constexpr Point topLeft() const { return {x, y}; }
  constexpr Point topRight() const { return {right(), y}; }
  constexpr Point bottomLeft() const { return {x, bottom()}; }
  constexpr Point bottomRight() const { return {right(), bottom()}; }
  constexpr Point getSize() const { return {width, height}; }

  // Integer flavours halve the size in float and truncate: the centre of (0, 0, 5, 5) is (2, 2).
  constexpr Point center() const {
    if constexpr (isFloat) return {x + width * 0.5f, y + height * 0.5f};
    else return {numeric::add(x, half(width)), numeric::add(y, half(height))};
  }

  // Half-open: the left and top edges are inside, the right and bottom edges outside.
  constexpr bool contains(T px, T py) const { return x <= px && px < right() && y <= py && py < bottom(); }
  constexpr bool containsPosition(const Point& p) const { return contains(p.x, p.y); }

  // Closed: a rectangle sharing edges with this one is inside.
  constexpr bool containsRect(const Rectangle& o) const {
    return o.x >= x && o.right() <= right() && o.y >= y && o.bottom() <= bottom();
  }

  // Strict: rectangles that only touch do not intersect.
  constexpr bool intersects(const Rectangle& o) const {
    return std::max(x, o.x) < std::min(right(), o.right()) && std::max(y, o.y) < std::min(bottom(), o.bottom());
  }

  constexpr std::optional<Rectangle> intersectsResult(const Rectangle& o) const {
    if (!intersects(o)) return std::nullopt;
    const T left = std::max(x, o.x);
    const T top = std::max(y, o.y);
    return Rectangle{left, top, numeric::sub(std::min(right(), o.right()), left),
                     numeric::sub(std::min(bottom(), o.bottom()), top)};
  }

  // The parts of this rectangle that `o` does not cover, as at most four non-overlapping pieces:
  // top strip, bottom strip (both full width), then the left and right pieces of the middle band.
  // Empty when o is empty, covers all of this, or misses it: callers that must tell "nothing
  // removed" from "everything removed" test intersects first.
  std::vector<Rectangle> difference(const Rectangle& o) const {
    std::vector<Rectangle> pieces;
    if (o.width == 0 && o.height == 0) return pieces;
    if (o.containsRect(*this) || !intersects(o)) return pieces;
    if (o.y > y) pieces.emplace_back(x, y, width, numeric::sub(o.y, y));
    if (bottom() > o.bottom()) pieces.emplace_back(x, o.bottom(), width, numeric::sub(bottom(), o.bottom()));
    const T bandTop = std::max(y, o.y);
    const T bandHeight = numeric::sub(std::min(bottom(), o.bottom()), bandTop);
    if (o.x > x && bandHeight > 0) pieces.emplace_back(x, bandTop, numeric::sub(o.x, x), bandHeight);
    if (right() > o.right()) pieces.emplace_back(o.right(), bandTop, numeric::sub(right(), o.right()), bandHeight);
    return pieces;
  }

  // Only a rectangle with both extents exactly 0 is empty; (5, 5, 0, 3) is not.
  constexpr bool isEmpty() const { return width == 0 && height == 0; }

  constexpr void set(T newX, T newY, T newWidth, T newHeight) { *this = {newX, newY, newWidth, newHeight}; }
  constexpr void setPosition(T newX, T newY) {
    x = newX;
    y = newY;
  }
  constexpr void setSize(T newWidth, T newHeight) {
    width = newWidth;
    height = newHeight;
  }
  constexpr void move(T dx, T dy) {
    x = numeric::add(x, dx);
    y = numeric::add(y, dy);
  }
  constexpr void movePosition(const Point& p) { move(p.x, p.y); }
  constexpr void adjust(T dx, T dy, T dwidth, T dheight) {
    move(dx, dy);
    width = numeric::add(width, dwidth);
    height = numeric::add(height, dheight);
  }
  constexpr void reset() { *this = {}; }

  // All four fields scale alike and truncate toward zero, negative ones included (unlike
  // Vec2::asTileVector).
  template <class T2, int U2>
  constexpr Rectangle<T2, U2> as() const {
    return {numeric::convertUnit<T2, U2, T, Unit>(x), numeric::convertUnit<T2, U2, T, Unit>(y),
            numeric::convertUnit<T2, U2, T, Unit>(width), numeric::convertUnit<T2, U2, T, Unit>(height)};
  }
  constexpr Rectangle<float, 1> asRect() const { return as<float, 1>(); }
  constexpr Rectangle<int32_t, 1> asPixelRect() const { return as<int32_t, 1>(); }
  constexpr Rectangle<int32_t, 16> asTileRect() const { return as<int32_t, 16>(); }

  // Field by field, exactly (a NaN field makes float rectangles unequal). The script side gives
  // PixelRect no == of its own; see the Lua registration.
  friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;

private:
  static constexpr T half(T extent) { return numeric::truncToInt32(static_cast<float>(extent) / 2.0f); }
};

using Rect = Rectangle<float, 1>;
using PixelRect = Rectangle<int32_t, 1>;
using TileRect = Rectangle<int32_t, 16>;

static_assert(sizeof(Rect) == 16 && std::is_trivially_copyable_v<Rect> && std::is_standard_layout_v<Rect>);

template <class T, int Unit>
inline constexpr bool isPrintedValue<Rectangle<T, Unit>> = true;

// "Rect<x, y, width, height>".
template <class T, int Unit>
std::string toString(const Rectangle<T, Unit>& r) {
  return text::printFields(Rectangle<T, Unit>::typeName(), r.x, r.y, r.width, r.height);
}

}  // namespace torvo
