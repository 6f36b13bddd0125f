/*
 * Evaluates smooth pseudo-random values from a permutation table that reseed() fills and noise()
 * reads. noise() hashes the eight corners of the unit cell around a point through that table,
 * scores the offset from each corner with grad() and blends the eight scores. The octave functions
 * add noise() at doubling frequencies and rescale the sum by the total amplitude. Evaluation
 * changes no state, so the same seed and coordinates repeat the same value.
 */
#include "core/terraform/PerlinNoise.h"

#include <cmath>
#include <random>
#include <utility>

namespace torvo::terraform {
namespace {

double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double lerp(double t, double a, double b) { return a + t * (b - a); }

// Dot product with a gradient whose two nonzero parts are 1 or -1, picked by the low four bits:
// hash 0 gives x + y, hash 5 gives -x + z.
double grad(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double a = h < 8 ? x : y;
  const double b = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -a : a) + ((h & 2) ? -b : b);
}

}  // namespace

void PerlinNoise::reseed(uint32_t seed) {
  std::mt19937 twister(seed);
  // Starting from the identity makes the table depend on the seed alone, not on an earlier reseed.
  for (int i = 0; i < 256; ++i) p_[i] = static_cast<uint8_t>(i);
  // A shuffle of our own over the twister's raw output: library shuffles differ between
  // standard libraries, and worlds must not.
  for (uint32_t k = 1; k < 256; ++k) std::swap(p_[k], p_[twister() % (k + 1)]);
}

double PerlinNoise::noise(double x, double y, double z) const {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // The low byte of the floor; a coordinate too large for 64 bits wraps like any other.
  const auto lattice = [](double f) { return static_cast<int>(static_cast<uint8_t>(static_cast<int64_t>(std::fmod(f, 256.0)))); };
  // A floor of -1 becomes 255 and 256 becomes 0, so the pattern runs on across zero.
  const int X = lattice(fx), Y = lattice(fy), Z = lattice(fz);
  x -= fx, y -= fy, z -= fz;
  const double u = fade(x), v = fade(y), w = fade(z);
  const auto at = [this](int i) { return static_cast<int>(p_[i & 255]); };
  // The corners at z + 1 are reached by adding 1 to these hashes; at() wraps 256 back to 0.
  const int A = (at(X) + Y) & 255, AA = (at(A) + Z) & 255, AB = (at(A + 1) + Z) & 255;
  const int B = (at(X + 1) + Y) & 255, BA = (at(B) + Z) & 255, BB = (at(B + 1) + Z) & 255;
  return lerp(w,
              lerp(v, lerp(u, grad(at(AA), x, y, z), grad(at(BA), x - 1, y, z)),
                   lerp(u, grad(at(AB), x, y - 1, z), grad(at(BB), x - 1, y - 1, z))),
              lerp(v, lerp(u, grad(at(AA + 1), x, y, z - 1), grad(at(BA + 1), x - 1, y, z - 1)),
                   lerp(u, grad(at(AB + 1), x, y - 1, z - 1), grad(at(BB + 1), x - 1, y - 1, z - 1))));
}

double PerlinNoise::maxAmplitude(int octaves, double persistence) {
  double total = 0, amplitude = 1;
  for (int k = 0; k < octaves; ++k) {
    total += amplitude;
    amplitude *= persistence;
  }
  return total;
}

double PerlinNoise::octave1D(double x, int octaves, double persistence) const {
  // No octave has no noise: the middle of the range instead of 0 / 0.
  const double divisor = maxAmplitude(octaves, persistence);
  if (divisor == 0) return 0.5;
  double total = 0, amplitude = 1;
  for (int k = 0; k < octaves; ++k) {
    // The fixed y and z lie off the lattice, so an integer x does not land on a point where the
    // noise is 0.
    total += noise(x, 0.12345, 0.34567) * amplitude;
    x *= 2;
    amplitude *= persistence;
  }
  return total / divisor * 0.5 + 0.5;
}

double PerlinNoise::octave2D(double x, double y, int octaves) const {
  const double divisor = maxAmplitude(octaves, 0.5);
  if (divisor == 0) return 0.5;
  double total = 0, amplitude = 1;
  for (int k = 0; k < octaves; ++k) {
    total += noise(x, y, 0.34567) * amplitude;
    x *= 2, y *= 2;
    amplitude *= 0.5;
  }
  return total / divisor * 0.5 + 0.5;
}

}  // namespace torvo::terraform
