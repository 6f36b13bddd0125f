/*
 * Times the collision tests on rotated rectangles: quad against quad with the corners ready, the
 * same with the corners built each time, and a point against a quad. Inputs come from a generator
 * with a fixed seed, so each run tests the same shapes. The results are summed and consumed after
 * the loop, which keeps the calls from being optimised away.
 */
#include "base/math/Geometry.h"
#include "base/math/Random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace torvo;

// Pairs of rotated rectangles scattered so that about half of them overlap.
std::vector<collision::Quad> scatteredQuads(size_t count) {
  std::vector<collision::Quad> quads;
  Generator generator(7);
  for (size_t i = 0; i < count; ++i) {
    const Rect area(generator.get(0, 64), generator.get(0, 64), generator.get(8, 32), generator.get(8, 32));
    // The first argument is half the size, the middle of the rectangle, and the angle is drawn
    // from 0 to 360.
    quads.push_back(collision::getVertices({area.width / 2, area.height / 2}, {1, 1}, generator.get(0, 360), area));
  }
  return quads;
}

// The overlap test alone, on vertices built beforehand.
void OrientedOverlap(benchmark::State& state) {
  const std::vector<collision::Quad> quads = scatteredQuads(1024);
  size_t i = 0, overlaps = 0;
  for (auto _ : state) {
    // The mask works as a remainder because 1024 is a power of two: at i = 1023 the partner index
    // is 1024 & 1023 = 0. Another quad count needs another mask.
    overlaps += collision::check(quads[i & 1023], quads[(i + 1) & 1023]);
    ++i;
  }
  benchmark::DoNotOptimize(overlaps);
  state.SetItemsProcessed(state.iterations());
  // The share of tests that hit, so that a change in the mix of inputs shows beside the time.
  state.counters["overlapping"] = static_cast<double>(overlaps) / static_cast<double>(state.iterations());
}
BENCHMARK(OrientedOverlap);

// What a script's collision.check pays besides the binding: both quads built, then tested.
void OrientedOverlapWithVertices(benchmark::State& state) {
  Generator generator(7);
  std::vector<Rect> areas;
  for (int i = 0; i < 1024; ++i) {
    areas.emplace_back(generator.get(0, 64), generator.get(0, 64), generator.get(8, 32), generator.get(8, 32));
  }
  size_t i = 0, overlaps = 0;
  for (auto _ : state) {
    const Rect& a = areas[i & 1023];
    const Rect& b = areas[(i + 1) & 1023];
    // The second quad's angle changes with i, from 0 to 255, so its corners differ from call to
    // call.
    overlaps += collision::check(collision::getVertices({8, 8}, {1, 1}, 30, a),
                                 collision::getVertices({8, 8}, {2, 2}, static_cast<float>(i & 255), b));
    ++i;
  }
  benchmark::DoNotOptimize(overlaps);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OrientedOverlapWithVertices);

void PointInQuad(benchmark::State& state) {
  const std::vector<collision::Quad> quads = scatteredQuads(1024);
  size_t i = 0, inside = 0;
  for (auto _ : state) {
    // The point stays fixed while the quads change, which mixes hits and misses.
    inside += collision::contains(quads[i & 1023], Vector(40, 40));
    ++i;
  }
  benchmark::DoNotOptimize(inside);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointInQuad);

}  // namespace
