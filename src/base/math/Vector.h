#pragma once

#include "base/math/Numeric.h"
#include "base/ValueText.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace torvo {

// A two-component position, size or direction. The unit (1 pixel, or 16 pixels = one tile) is part
// of the type only: it changes nothing but the conversions between flavours. Integer flavours wrap
// in 32 bits; float results stored into them truncate toward zero.
template <class T, int Unit>
struct Vec2 {
  static_assert((std::is_same_v<T, float> && Unit == 1) || (std::is_same_v<T, int32_t> && (Unit == 1 || Unit == 16)),
                "Vec2 comes as <float,1>, <int32_t,1> and <int32_t,16>");
  using Component = T;
  static constexpr int unit = Unit;
  static constexpr bool isFloat = std::is_same_v<T, float>;

  T x = 0;
  T y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(T x, T y) : x(x), y(y) {}

  // The script name, which is also the prefix of the printed form.
  static constexpr const char* typeName() {
    if constexpr (isFloat) return "Vector";
    else if constexpr (Unit == 1) return "PixelVector";
    else return "TileVector";
  }

  constexpr Vec2 copy() const { return *this; }
  constexpr void set(T newX, T newY) {
    x = newX;
    y = newY;
  }
  constexpr void reset() { x = y = 0; }
  constexpr void move(T dx, T dy) {
    x = numeric::add(x, dx);
    y = numeric::add(y, dy);
  }
  constexpr bool isDefault() const { return x == 0 && y == 0; }

  // Integer flavours multiply and add in 32 bits (wrapping) and convert the sum.
  constexpr float dot(const Vec2& o) const {
    return static_cast<float>(numeric::add(numeric::mul(x, o.x), numeric::mul(y, o.y)));
  }

  // Integer flavours take the differences in 32 bits, then square and add in float.
  float getDistance(const Vec2& o) const {
    const float dx = static_cast<float>(numeric::sub(o.x, x));
    const float dy = static_cast<float>(numeric::sub(o.y, y));
    return std::sqrt(dx * dx + dy * dy);
  }

  // Radians toward o; y grows downward, so a point below is at +90 degrees.
  float getAngle(const Vec2& o) const {
    return std::atan2(static_cast<float>(numeric::sub(o.y, y)), static_cast<float>(numeric::sub(o.x, x)));
  }
  float getAngleInDegrees(const Vec2& o) const { return toDegrees(getAngle(o)); }
  float getLocalAngle() const { return std::atan2(static_cast<float>(y), static_cast<float>(x)); }
  float getLocalAngleInDegrees() const { return toDegrees(getLocalAngle()); }

  // Signs of o - this, as a PixelVector whatever the flavour.
  constexpr Vec2<int32_t, 1> getDirection(const Vec2& o) const {
    return {numeric::sign(numeric::sub(o.x, x)), numeric::sign(numeric::sub(o.y, y))};
  }
  constexpr int32_t getDirectionX(T value) const { return numeric::sign(numeric::sub(value, x)); }
  constexpr int32_t getDirectionY(T value) const { return numeric::sign(numeric::sub(value, y)); }

  // Unit length, or (0, 0) for a zero vector. Integer flavours truncate each quotient, so only
  // axis-aligned vectors keep a non-zero result.
  Vec2 normalize() const {
    if constexpr (isFloat) {
      const float length = std::sqrt(x * x + y * y);
      if (length == 0) return {};
      return {static_cast<float>(static_cast<double>(x) / length), static_cast<float>(static_cast<double>(y) / length)};
    } else {
      const double length = std::sqrt(static_cast<double>(numeric::add(numeric::mul(x, x), numeric::mul(y, y))));
      if (length == 0) return {};
      return {numeric::truncToInt32(x / length), numeric::truncToInt32(y / length)};
    }
  }

  constexpr Vec2 orthoLeft() const { return {numeric::neg(y), x}; }
  constexpr Vec2 orthoRight() const { return {y, numeric::neg(x)}; }

  // Index of the 192 x 192-tile region holding this position, counted row by row; low 32 bits.
  constexpr uint32_t getRegionId(uint32_t regionsPerRow) const {
    constexpr int32_t regionSize = Unit == 16 ? 192 : 192 * 16;
    uint32_t column, row;
    if constexpr (isFloat) {
      column = static_cast<uint32_t>(numeric::truncToInt32(x / static_cast<float>(regionSize)));
      row = static_cast<uint32_t>(numeric::truncToInt32(y / static_cast<float>(regionSize)));
    } else {
      column = static_cast<uint32_t>(x / regionSize);
      row = static_cast<uint32_t>(y / regionSize);
    }
    return regionsPerRow * row + column;
  }

  template <class T2, int U2>
  constexpr Vec2<T2, U2> as() const {
    if constexpr (U2 == 16 && Unit != 16) {
      return {toTileX(static_cast<float>(x)), numeric::convertUnit<int32_t, 16, float, 1>(static_cast<float>(y))};
    } else {
      return {numeric::convertUnit<T2, U2, T, Unit>(x), numeric::convertUnit<T2, U2, T, Unit>(y)};
    }
  }
  constexpr Vec2<float, 1> asVector() const { return as<float, 1>(); }
  constexpr Vec2<int32_t, 1> asPixelVector() const { return as<int32_t, 1>(); }
  // Not symmetric, and kept so because saved positions depend on it: a negative x floors (and a
  // multiple of 16 lands one tile further left: -16 gives -2), while y truncates toward zero.
  constexpr Vec2<int32_t, 16> asTileVector() const { return as<int32_t, 16>(); }

  // The ordering key of TileVector: (y << 16) ^ x on the 32-bit patterns, read as signed. Only the
  // low 16 bits of y count.
  constexpr int32_t hash() const
    requires(Unit == 16)
  {
    return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) ^ static_cast<uint32_t>(x));
  }

  // Vector operands combine component-wise; a number operand is applied to both components in
  // float (integer flavours truncate the results).
  friend constexpr Vec2 operator+(const Vec2& a, const Vec2& b) { return {numeric::add(a.x, b.x), numeric::add(a.y, b.y)}; }
  friend constexpr Vec2 operator-(const Vec2& a, const Vec2& b) { return {numeric::sub(a.x, b.x), numeric::sub(a.y, b.y)}; }
  friend constexpr Vec2 operator*(const Vec2& a, const Vec2& b) { return {numeric::mul(a.x, b.x), numeric::mul(a.y, b.y)}; }
  friend constexpr Vec2 operator/(const Vec2& a, const Vec2& b) { return {numeric::div(a.x, b.x), numeric::div(a.y, b.y)}; }
  friend constexpr Vec2 operator+(const Vec2& a, float f) { return a.map([f](float v) { return v + f; }); }
  friend constexpr Vec2 operator-(const Vec2& a, float f) { return a.map([f](float v) { return v - f; }); }
  friend constexpr Vec2 operator*(const Vec2& a, float f) { return a.map([f](float v) { return v * f; }); }
  friend constexpr Vec2 operator/(const Vec2& a, float f) { return a.map([f](float v) { return v / f; }); }

  // Vector: equal within single-precision epsilon per component. Integer flavours: exact. (The
  // script side gives PixelVector no == of its own; see the Lua registration.)
  friend constexpr bool operator==(const Vec2& a, const Vec2& b) {
    if constexpr (isFloat) return std::fabs(a.x - b.x) < FLT_EPSILON && std::fabs(a.y - b.y) < FLT_EPSILON;
    else return a.x == b.x && a.y == b.y;
  }

  // Vector: both components smaller (a partial order). TileVector: by hash(), for sorted containers.
  friend constexpr bool operator<(const Vec2& a, const Vec2& b)
    requires(isFloat || Unit == 16)
  {
    if constexpr (isFloat) return a.x < b.x && a.y < b.y;
    else return a.hash() < b.hash();
  }

private:
  static float toDegrees(float radians) {
    const float degrees = radians * 57.29578f;
    return degrees < 0 ? degrees + 360.0f : degrees;
  }

  // Negative x: the complement of the truncated magnitude, i.e. floor(x / 16) off multiples of 16 and
  // one less on them.
  static constexpr int32_t toTileX(float value) {
    if (value >= 0) return numeric::truncToInt32(value * 0.0625f);
    return ~numeric::truncToInt32(value * -0.0625f);
  }

  template <class F>
  constexpr Vec2 map(F f) const {
    return {numeric::fromFloat<T>(f(static_cast<float>(x))), numeric::fromFloat<T>(f(static_cast<float>(y)))};
  }
};

using Vector = Vec2<float, 1>;
using PixelVector = Vec2<int32_t, 1>;
using IntVector = PixelVector;  // the second script name of PixelVector
using TileVector = Vec2<int32_t, 16>;

static_assert(sizeof(Vector) == 8 && std::is_trivially_copyable_v<Vector> && std::is_standard_layout_v<Vector>);
static_assert(sizeof(TileVector) == 8 && std::is_trivially_copyable_v<TileVector>);

template <class T, int Unit>
inline constexpr bool isPrintedValue<Vec2<T, Unit>> = true;

// The straight-line distance between two points.
inline float distance(const Vector& a, const Vector& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// "Vector<1, 2>".
template <class T, int Unit>
std::string toString(const Vec2<T, Unit>& v) {
  return text::printFields(Vec2<T, Unit>::typeName(), v.x, v.y);
}

}  // namespace torvo
