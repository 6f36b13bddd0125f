/*
 * Repaints existing terrain through three independent rules that take their settings from the data
 * table and return no further actions. The dome and the adaptation rule write into the maps during
 * the call, while the noise rule only draws a seed and hands the painting to offloaded work. All
 * three draw from the generator in `data`, so changing the number or order of draws changes the
 * world that a seed gives.
 */
#include "core/terraform/Layers.h"

#include "core/terraform/ActionRunner.h"
#include "core/terraform/DataKeys.h"
#include "core/terraform/PerlinNoise.h"
#include "core/terraform/WorldModel.h"
#include "core/world/Tile.h"
#include "core/world/TileMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace torvo::terraform {
namespace {

constexpr int32_t SurfaceRow = 2;

// Layers are laid into maps the world has already sized.
std::shared_ptr<TileMap> sizedMapOf(const binding::Table& world, const char* layer) {
  std::shared_ptr<TileMap> map = mapOf(world, layer);
  if (map->size() == 0) throw std::runtime_error(std::string("terraform: the ") + layer + " map is not initialized");
  return map;
}

// A biome or layer key that is not a whole number reads as 0.
int32_t wholeNumber(const binding::Table& data, const char* key) {
  const binding::Object value = data.get(key);
  if (value.type() != LUA_TNUMBER) return 0;
  const double number = value.as<double>();
  // Unlike readInt this does not round: 2.5 gives 0 here and 3 there. NaN and infinity fail one of
  // the two tests, which keeps the cast defined.
  return number == std::floor(number) && std::fabs(number) < 2147483647.0 ? static_cast<int32_t>(number) : 0;
}

uint8_t adaptationOf(BiomeType biome) {
  switch (biome) {
    case BiomeType::Start: return 1;
    case BiomeType::Fire: return 2;
    case BiomeType::Earth: return 3;
    case BiomeType::Water: return 4;
    case BiomeType::Wind: return 5;
    // Sky, Underground and combined sets end here.
    default: return 0;
  }
}

float depthBelow(int32_t y, int32_t top, int32_t level) {
  // Runs from 0 at `top` to 1 at `level` and below: with top 100 and level 300, row 150 gives 0.25
  // and row 400 gives 1. When both are equal, 0/0 is NaN, which the next comparison turns into 0.
  const float depth = std::min(static_cast<float>(y - top) / static_cast<float>(level - top), 1.0f);
  return depth > 0 ? depth : 0.0f;
}

}  // namespace

// Paints the columns from the leftmost to the rightmost region of the biome, including those of
// other biomes lying between them.
TerraformActions applySurfaceTileToBiome(const binding::Table& world, const binding::Table& data) {
  const uint8_t tile = tileIdOf(data, "tileID");
  const BiomeType biome = static_cast<BiomeType>(wholeNumber(data, "biome"));
  const std::vector<int32_t>& surface = *require<std::shared_ptr<std::vector<int32_t>>>(data, "surface");
  const PixelVector grid = require<PixelVector>(data, "regionSize");
  const std::shared_ptr<WorldRegionList> regions = require<std::shared_ptr<WorldRegionList>>(data, "regions");
  // Starts as an empty range, so without a region of the biome `left` stays at or above `right`
  // and nothing is drawn or painted.
  int32_t left = grid.x * RegionTiles, right = 0;
  for (const std::shared_ptr<WorldRegion>& region : *regions) {
    if (region->biome != biome) continue;
    left = std::min(left, region->offset.x * RegionTiles);
    right = std::max(right, region->offset.x * RegionTiles + RegionTiles);
  }
  if (left >= right) return {};

  const std::shared_ptr<TileMap> ground = sizedMapOf(world, "ground"), backwall = sizedMapOf(world, "backwall");
  // The generation's own generator: a world follows from its seed.
  Generator& rng = *require<Generator*>(data, "rng");
  for (int32_t x = left; x < right && static_cast<size_t>(x) < surface.size(); ++x) {
    const float a = static_cast<float>(x - left) / static_cast<float>(right - left);
    const float s = std::sin(a * std::numbers::pi_v<float>);
    // The depth follows half a sine wave, thin at both ends and full in the middle. A quarter of
    // the way in, s is about 0.71, so a draw of 70 gives 49 rows below the surface tile.
    const int32_t n = static_cast<int32_t>(static_cast<float>(rng.getRange(IntRange{60, 75})) * s);
    for (int32_t y = surface[static_cast<size_t>(x)]; y <= surface[static_cast<size_t>(x)] + n; ++y) {
      if (!ground->isValid({x, y})) continue;
      // Empty ground stays empty, so caves survive; the backwall is painted either way.
      if (!ground->get({x, y}).isEmpty()) ground->setFast({x, y}, tile, 0, 1);
      if (backwall->isValid({x, y})) backwall->setFast({x, y}, tile, 0, 1);
    }
  }
  return {};
}

// Every setting is read and checked before the work is offloaded. The work captures copies and
// shared map pointers, so it touches neither the Lua tables nor the generator.
TerraformActions applyTileWithPerlinNoise(const binding::Table& world, const binding::Table& data) {
  Generator& rng = *require<Generator*>(data, "rng");
  const TileVector size = require<TileVector>(world, "size");
  const int32_t level = readInt(data, "surfaceLevel");
  const uint8_t soil = tileIdOf(data, "soilID"), tile = tileIdOf(data, "tileID");
  const auto layer = static_cast<TileLayerType>(std::clamp(wholeNumber(data, "layer"), 0, 255));
  // Scaled by the world's width: a frequency of 8 over 400 tiles moves 0.02 through the noise per
  // tile.
  const float frequency = readNumber(data, "frequency") / static_cast<float>(size.x);
  const int32_t octaves = readInt(data, "octaves");
  const float threshold = readNumber(data, "threshold");
  std::vector<int32_t> surface = *require<std::shared_ptr<std::vector<int32_t>>>(data, "surface");
  const std::shared_ptr<TileMap> ground = sizedMapOf(world, "ground"), backwall = sizedMapOf(world, "backwall");
  const uint32_t seed = rng.getRaw();
  surface.resize(static_cast<size_t>(std::max(size.x, 0)), size.y);  // a column without a surface has nothing below it

  const auto noiseAt = [frequency, octaves](const PerlinNoise& noise, int32_t x, int32_t y) {
    return noise.octave2D(static_cast<double>(static_cast<float>(x) * frequency), static_cast<double>(static_cast<float>(y) * frequency), octaves);
  };
  terraform::offload(
      [=](std::stop_token stop) {
        const PerlinNoise noise(seed);
        // Limited by both maps even when one is painted, because the loop calls `get` without
        // `isValid`.
        const int32_t width = std::min({size.x, ground->width, backwall->width});
        const int32_t height = std::min({size.y, ground->height, backwall->height});
        for (int32_t y = 0; y < height && !stop.stop_requested(); ++y) {
          for (int32_t x = 0; x < width; ++x) {
            const int32_t top = surface[static_cast<size_t>(x)];
            if (y < top) continue;
            if (layer == TileLayerType::BOTH) {
              const float depth = static_cast<float>(y) / static_cast<float>(size.y);
              // Here low noise is painted, and the limit rises with depth in the world: a
              // threshold of 0.5 starts at 0.4 in row 0 and nears 0.5 at the bottom.
              if (noiseAt(noise, x, y) > (threshold - 0.1f) + depth * 0.1f) continue;
              if (!ground->get({x, y}).isEmpty()) ground->setFast({x, y}, tile, 0, 1);
              if (!backwall->get({x, y}).isEmpty()) backwall->setFast({x, y}, tile, 0, 1);
            } else {
              TileMap& target = layer == TileLayerType::GROUND ? *ground : *backwall;
              if (target.get({x, y}).id != soil) continue;
              // Here high noise is painted, over soil only, and it thins out with depth: a
              // threshold of 0.6 asks for more than 0.4 at the surface and more than 0.6 from
              // `level` down.
              if (noiseAt(noise, x, y) > depthBelow(y, top, level) * 0.2f + (threshold - 0.2f)) target.setFast({x, y}, tile, 0, 1);
            }
          }
        }
      },
      [ground, backwall, layer] {
        if (layer == TileLayerType::BOTH || layer == TileLayerType::GROUND) ground->clearSegments();
        if (layer != TileLayerType::GROUND) backwall->clearSegments();
      });
  return {};
}

TerraformActions assignBiomeTileAdaptations(const binding::Table& world, const binding::Table& data) {
  Generator& rng = *require<Generator*>(data, "rng");
  const PixelVector grid = require<PixelVector>(data, "regionSize");
  const std::shared_ptr<WorldRegionList> regions = require<std::shared_ptr<WorldRegionList>>(data, "regions");
  const std::shared_ptr<TileMap> ground = sizedMapOf(world, "ground");
  const auto adapt = [&](int32_t x, int32_t y, uint8_t value) {
    if (ground->isValid({x, y})) ground->setAdaptation(x, y, value);
  };

  // The whole squares go first, because the border blend below overwrites parts of them.
  for (const std::shared_ptr<WorldRegion>& region : *regions) {
    const uint8_t value = adaptationOf(region->biome);
    if (value == 0) continue;
    const int32_t x0 = region->offset.x * RegionTiles, y0 = region->offset.y * RegionTiles;
    for (int32_t y = y0; y < y0 + RegionTiles; ++y)
      for (int32_t x = x0; x < x0 + RegionTiles; ++x) adapt(x, y, value);
  }

  const size_t base = static_cast<size_t>(SurfaceRow) * static_cast<size_t>(grid.x);
  // Regions are stored row by row, so a grid 10 wide needs 30 of them before row 2 is complete.
  if (regions->size() < base + static_cast<size_t>(grid.x)) return {};
  const auto biomeAt = [&](int32_t i) { return (*regions)[base + static_cast<size_t>(i)]->biome; };
  // Each round runs to the last column before a change: Start, Start, Fire stops at i = 1 and
  // blends around the left edge of column 2.
  for (int32_t i = 0; i < grid.x - 1; ++i) {
    while (i < grid.x - 1 && biomeAt(i) == biomeAt(i + 1)) ++i;
    if (i >= grid.x - 1) break;
    const uint8_t leftValue = adaptationOf(biomeAt(i)), rightValue = adaptationOf(biomeAt(i + 1));
    const int32_t border = (i + 1) * RegionTiles, top = SurfaceRow * RegionTiles - 16;
    for (int32_t y = top; y < top + 384; ++y) {
      const double wobble = std::sin(static_cast<double>(y)) * 0.1;
      for (int32_t x = border - 16; x < border + 16; ++x) {
        const double g = rng.get();
        // Negative picks the left biome. At the band's left edge the distance gives -0.275; a g of
        // 0.9 adds 0.28, so with no wobble even that tile turns to the right biome.
        const double v = (x - border) * 0.03125 * 0.55 + wobble + (g * 0.7 - 0.35);
        adapt(x, y, v < 0 ? leftValue : rightValue);
      }
    }
  }
  return {};
}

}  // namespace torvo::terraform
