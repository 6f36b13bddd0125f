#pragma once

// Improved gradient noise over a 256-entry permutation shuffled by a 32-bit Mersenne Twister, so
// a world seed gives the same terrain on every machine. Terrain rules make one on the stack,
// reseed it with a draw of the world's generator, and evaluate it per tile.

#include <array>
#include <cstdint>

namespace torvo::terraform {

class PerlinNoise {
public:
  explicit PerlinNoise(uint32_t seed = 0) { reseed(seed); }

  void reseed(uint32_t seed);

  // About [-1, 1]; 0 at every integer lattice point; period 256 on each axis.
  double noise(double x, double y, double z) const;

  // About [0, 1]: `octaves` layers, each of twice the frequency and `persistence` times the
  // amplitude of the one before. 0.5 (the middle) for no octaves.
  double octave1D(double x, int octaves, double persistence) const;
  double octave2D(double x, double y, int octaves) const;  // persistence 0.5

  static double maxAmplitude(int octaves, double persistence);

  const std::array<uint8_t, 256>& permutation() const { return p_; }

private:
  std::array<uint8_t, 256> p_{};
};

}  // namespace torvo::terraform
