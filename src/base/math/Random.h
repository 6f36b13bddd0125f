#pragma once

#include "base/math/Numeric.h"
#include "base/math/Range.h"
#include "base/ValueText.h"

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

namespace torvo {

// A counter-based random generator: its whole state is {seed, position}, each draw hashes the pair
// and advances the position by one, so saving both reproduces the sequence exactly. The arithmetic
// of every operation below (single-precision products, truncation, the ranges they give) is what
// world generation and saved games were built on; keep it as it is. No lock: one per thread.
class Generator {
public:
  // Seeded with the calendar time in seconds (low 32 bits), position 0.
  Generator();
  constexpr explicit Generator(uint32_t seed, int32_t position = 0) : seed_(seed), position_(position) {}

  // The process-wide instance behind the script table `Random`; main thread only.
  static Generator& instance();

  // The raw 32-bit hash of (seed, position); advances the position.
  constexpr uint32_t getRaw() {
    const uint32_t n = static_cast<uint32_t>(position_);
    position_ = static_cast<int32_t>(n + 1);
    uint32_t h = seed_ - n * 0x4AD685B3u;
    h = (h ^ (h >> 8)) + 0x68E31DA4u;
    h = (h ^ (h << 8)) * 0x1B56C4E9u;
    return h ^ (h >> 8);
  }

  // One draw in [0, 1]: exactly 1.0 for raw values of 0xFFFFFF80 and above, which the ranges below
  // let through as their "only when x is 1.0" results.
  constexpr float get() { return static_cast<float>(getRaw()) * 0x1p-32f; }
  constexpr float get(float max) { return lerp(0.0f, max, get()); }
  constexpr float get(float min, float max) { return lerp(min, max, get()); }

  // 0 to max - 1 (max only when the draw is 1.0).
  constexpr int32_t getInt(int32_t max) { return numeric::truncToInt32(static_cast<float>(max) * get()); }
  // min to max inclusive (max + 1 only when the draw is 1.0). Random.getInt(min, max) leaves max
  // out instead: see Random below.
  constexpr int32_t getInt(int32_t min, int32_t max) {
    const float x = get();
    return numeric::truncToInt32((1.0f - x) * static_cast<float>(min) + (static_cast<float>(max) + 1.0f) * x);
  }
  // IntRange: r.min to r.max - 1 (r.max only when the draw is 1.0). The single-precision blend can
  // round just below r.min ({500, 500} gives 499 in about one draw in 28), so the result is held
  // between the bounds afterwards; a draw that lands inside them is untouched.
  constexpr int32_t getRange(const IntRange& r) { return between(r, r.get(get())); }
  constexpr float getRange(const FloatRange& r) { return between(r, r.get(get())); }

  constexpr bool getBool() { return numeric::truncToInt32(2.0f * get()) == 0; }
  // trunc(99 * x) < percent: never for 0, percent / 99 for 1 to 98, always from 99 (bar a draw of
  // 1.0 at exactly 99).
  constexpr bool chance(int32_t percent) { return numeric::truncToInt32(99.0f * get()) < percent; }

  // A 1-based position in a list of `length` items, the length taken modulo 65536. Returns 0, with
  // no draw, when that is 0, and length + 1 (past the end: no item) when the draw is 1.0.
  constexpr uint32_t getItemIndex(uint64_t length) {
    const uint32_t n = static_cast<uint16_t>(length);
    if (n == 0) return 0;
    return static_cast<uint32_t>(numeric::truncToInt32(static_cast<float>(n) * get())) + 1;
  }
  template <class T>
  constexpr T* getItem(std::span<T> items) {
    const uint32_t index = getItemIndex(items.size());
    return index == 0 || index > items.size() ? nullptr : &items[index - 1];
  }

  // A 0-based index drawn by weight; always one draw, and weights.size() when no weight is reached
  // (for an empty list: 0). The last unit of the total weight is practically never chosen: {50, 50}
  // gives 0 with probability 50/99.
  constexpr uint32_t getWeighted(std::span<const int32_t> weights) {
    int32_t sum = 0;
    for (int32_t weight : weights) sum = numeric::add(sum, weight);
    const float x = get();
    const int32_t goal = numeric::truncToInt32(static_cast<float>(numeric::sub(sum, 1)) * x + (1.0f - x) * 0.0f);
    int32_t running = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
      running = numeric::add(running, weights[i]);
      if (running > goal) return static_cast<uint32_t>(i);
    }
    return static_cast<uint32_t>(weights.size());
  }

  // Fisher-Yates over 1-based positions n down to 2, one draw each, calling swap(i, j) with
  // 1 <= j <= i. Nothing happens when n modulo 65536 is 0 or 1.
  template <class Swap>
  constexpr void shuffleIndices(uint64_t n, Swap&& swap) {
    if (static_cast<uint16_t>(n) <= 1) return;
    for (uint64_t i = n; i >= 2; --i) {
      const float x = get();
      int64_t j = numeric::truncToInt64((static_cast<float>(i) + 1.0f) * x + (1.0f - x));
      if (j > static_cast<int64_t>(i)) j = static_cast<int64_t>(i);
      swap(i, static_cast<uint64_t>(j));
    }
  }
  template <class T>
  constexpr void shuffle(std::span<T> items) {
    shuffleIndices(items.size(), [&](uint64_t i, uint64_t j) { std::swap(items[i - 1], items[j - 1]); });
  }

  constexpr void reset(uint32_t seed, int32_t position = 0) {
    seed_ = seed;
    position_ = position;
  }

  constexpr uint32_t getSeed() const { return seed_; }
  constexpr int32_t getPosition() const { return position_; }

private:
  static constexpr float lerp(float min, float max, float x) { return (1.0f - x) * min + x * max; }
  // The value held between the range's bounds, whichever is the lower; NaN passes unchanged.
  template <class T>
  static constexpr T between(const Range<T>& r, T value) {
    const T low = r.min < r.max ? r.min : r.max;
    const T high = r.min < r.max ? r.max : r.min;
    return value < low ? low : value > high ? high : value;
  }

  uint32_t seed_;
  int32_t position_;
};

static_assert(sizeof(Generator) == 8 && std::is_trivially_copyable_v<Generator>);

// The script table `Random`: the operations of the process-wide Generator, called with a dot.
struct Random {
  static float get() { return Generator::instance().get(); }
  static float get(float max) { return Generator::instance().get(max); }
  static float get(float min, float max) { return Generator::instance().get(min, max); }
  static float get(const FloatRange& r) { return Generator::instance().getRange(r); }
  static int32_t getInt(int32_t max) { return Generator::instance().getInt(max); }
  // Unlike Generator::getInt(min, max): min to max - 1 (max only when the draw is 1.0).
  static int32_t getInt(int32_t min, int32_t max) { return Generator::instance().getRange(IntRange{min, max}); }
  static int32_t getInt(const IntRange& r) { return Generator::instance().getRange(r); }
  static bool getBool() { return Generator::instance().getBool(); }
  static bool chance(int32_t percent) { return Generator::instance().chance(percent); }
  static uint32_t getRaw() { return Generator::instance().getRaw(); }
  static uint32_t getItemIndex(uint64_t length) { return Generator::instance().getItemIndex(length); }
  static uint32_t getWeighted(std::span<const int32_t> weights) { return Generator::instance().getWeighted(weights); }
};

template <>
inline constexpr bool isPrintedValue<Generator> = true;

// "Generator<seed= 7, position=-1>".
std::string toString(const Generator& generator);

}  // namespace torvo
