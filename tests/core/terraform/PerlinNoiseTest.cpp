/*
 * Pins the noise down in two ways: by exact reference values, which catch any change to the
 * shuffle or the arithmetic, and by properties that hold for every table, such as zeros on the
 * lattice and a period of 256. Worlds generated from a seed depend on these numbers staying the
 * same.
 */
#include "core/terraform/PerlinNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace torvo::terraform {
namespace {

// Every seed's table is a shuffle: each of 0..255 exactly once; seeds give different tables.
TEST(PerlinNoise, ThePermutationIsAShuffleThatFollowsTheSeed) {
  std::set<std::array<uint8_t, 256>> tables;
  for (uint32_t seed : {0u, 1u, 42u, 5489u, 0xFFFFFFFFu}) {
    const PerlinNoise noise(seed);
    const std::array<uint8_t, 256>& table = noise.permutation();
    std::array<int, 256> seen{};
    for (uint8_t value : table) ++seen[value];
    // The table has 256 entries, so if all 256 counts are 1, no value is missing or repeated.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256) << seed;
    tables.insert(table);
  }
  EXPECT_EQ(tables.size(), 5u);
}

// Values worked out by a separate implementation of the same noise and twister.
TEST(PerlinNoise, GoldenValuesForTwoSeeds) {
  struct Case {
    uint32_t seed;
    double x, y, z;
    double value;
  };
  // The inputs include negative coordinates, where -7.3 belongs to cell -8 with fraction 0.7, and
  // 300.1, whose cell 300 repeats cell 300 - 256 = 44.
  const Case cases[] = {
      {0, 0.5, 0.5, 0.5, 0.125},
      {0, 1.25, 3.75, 0.34567, 0.37269841951249261},
      {0, -7.3, 100.9, 0.34567, 0.033503102260387441},
      {0, 300.1, -0.6, 2.2, 0.36389658606059117},
      {42, 0.5, 0.5, 0.5, -0.5},
      {42, 1.25, 3.75, 0.34567, -0.2313687754079885},
      {42, -7.3, 100.9, 0.34567, 0.15655104499793876},
      {42, 300.1, -0.6, 2.2, 0.41567110763152698},
  };
  for (const Case& c : cases) EXPECT_NEAR(PerlinNoise(c.seed).noise(c.x, c.y, c.z), c.value, 1e-12) << c.seed << " " << c.x;
  EXPECT_NEAR(PerlinNoise(0).octave1D(3.3, 4, 0.5), 0.40156643508226275, 1e-12);
  EXPECT_NEAR(PerlinNoise(0).octave2D(3.3, 7.7, 3), 0.413252229398978, 1e-12);
  EXPECT_NEAR(PerlinNoise(42).octave1D(3.3, 4, 0.5), 0.4304247588134887, 1e-12);
  EXPECT_NEAR(PerlinNoise(42).octave2D(3.3, 7.7, 3), 0.49817125012329816, 1e-12);
  EXPECT_EQ(PerlinNoise(0).permutation()[0], 75);
  EXPECT_EQ(PerlinNoise(42).permutation()[7], 131);
}

TEST(PerlinNoise, LatticeZeroPeriodAndOctaveIdentity) {
  const PerlinNoise noise(7);
  // At whole coordinates the offsets to the contributing corner are zero, so the result is exactly
  // 0 and needs no tolerance.
  for (double x : {-3.0, 0.0, 1.0, 255.0, 4096.0})
    for (double y : {-1.0, 2.0, 77.0}) EXPECT_EQ(noise.noise(x, y, 5.0), 0.0);
  for (double x : {0.3, 17.9, -5.25}) {
    // Adding 256 costs some low bits of the fraction, hence the tolerance.
    EXPECT_NEAR(noise.noise(x, 1.7, 0.2), noise.noise(x + 256, 1.7, 0.2), 1e-9);
    EXPECT_NEAR(noise.noise(x, 1.7, 0.2), noise.noise(x, 1.7 - 512, 0.2), 1e-9);
    // A single octave has amplitude 1, so only the mapping from -1..1 to 0..1 remains.
    EXPECT_DOUBLE_EQ(noise.octave1D(x, 1, 0.5), noise.noise(x, 0.12345, 0.34567) * 0.5 + 0.5);
  }
  // Reseeding replaces the whole table: the noise is the new seed's, nothing of the old is left.
  PerlinNoise reseeded(0);
  reseeded.reseed(42);
  EXPECT_EQ(reseeded.permutation(), PerlinNoise(42).permutation());
  EXPECT_EQ(reseeded.noise(3.7, 2.1, 0.9), PerlinNoise(42).noise(3.7, 2.1, 0.9));
  EXPECT_NE(reseeded.noise(3.7, 2.1, 0.9), PerlinNoise(0).noise(3.7, 2.1, 0.9));
  // 1 + 0.5 + 0.25.
  EXPECT_DOUBLE_EQ(PerlinNoise::maxAmplitude(3, 0.5), 1.75);
  EXPECT_EQ(PerlinNoise::maxAmplitude(0, 0.5), 0.0);
  EXPECT_EQ(noise.octave1D(2.5, 0, 0.5), 0.5);  // no octaves: the middle, not 0 / 0
}

}  // namespace
}  // namespace torvo::terraform
