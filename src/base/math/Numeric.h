#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Integer arithmetic that wraps like the 32-bit machine words saves and scripts were written
// against, and float-to-integer truncation that is defined for every input. Signed overflow and
// out-of-range float conversions are undefined in C++; these helpers give them one fixed result.
namespace torvo::numeric {

// Truncation toward zero. NaN and values outside the target range give the smallest integer, the
// pattern x86's truncating conversion produces for them.
constexpr int32_t truncToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

constexpr int64_t truncToInt64(double value) {
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// The low 32 bits of the truncated value (negative values wrap: -1 gives 4294967295).
constexpr uint32_t truncToLow32(double value) { return static_cast<uint32_t>(truncToInt64(value)); }

// Sums, differences and products: plain for floats, two's-complement wrapping for integers.
template <class T>
constexpr T add(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
  } else {
    return a + b;
  }
}

template <class T>
constexpr T sub(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
  } else {
    return a - b;
  }
}

template <class T>
constexpr T mul(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    // Promote through uint64 so that 16-bit operands cannot overflow a signed int either.
    return static_cast<T>(static_cast<U>(static_cast<uint64_t>(static_cast<U>(a)) * static_cast<U>(b)));
  } else {
    return a * b;
  }
}

// Integer division truncates toward zero. A zero divisor gives 0 and the smallest integer divided
// by -1 wraps to itself, so no script value can stop the program.
template <class T>
constexpr T div(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    if (b == 0) return 0;
    if constexpr (std::is_signed_v<T>) {
      if (b == -1) return sub<T>(0, a);
    }
    return a / b;
  } else {
    return a / b;
  }
}

template <class T>
constexpr T neg(T a) {
  return sub<T>(0, a);
}

// -1, 0 or 1.
template <class T>
constexpr int32_t sign(T value) {
  return (T(0) < value) - (value < T(0));
}

// A float result stored into a component of type T: integers truncate toward zero.
template <class T>
constexpr T fromFloat(float value) {
  if constexpr (std::is_integral_v<T>) return truncToInt32(value);
  else return value;
}

// A component measured in units of FromUnit pixels, expressed in units of ToUnit pixels: scaled in
// single precision (by 16 or 1/16, both exact) and truncated when the target is an integer.
template <class To, int ToUnit, class From, int FromUnit>
constexpr To convertUnit(From value) {
  if constexpr (std::is_same_v<To, From> && ToUnit == FromUnit) {
    return value;
  } else {
    constexpr float factor = static_cast<float>(FromUnit) / static_cast<float>(ToUnit);
    return fromFloat<To>(static_cast<float>(value) * factor);
  }
}

}  // namespace torvo::numeric
