/*
 * Shapes the relief and the caves in stages that hand their results on through the data table.
 * generateSurface blends the band biomes into one surface row per column. applySurfaceTerrain
 * fills the tile maps from that list and has findCaverns locate the caverns in an offloaded job,
 * after which assignCavernTypes can give them types. generateCaveEntrances starts worms at the
 * surface, and digCaveWorm digs one per action. Noise seeds come from the shared generator, so the
 * order of draws is part of the result.
 */
#include "core/terraform/Terrain.h"

#include "core/terraform/ActionRunner.h"
#include "core/terraform/DataKeys.h"
#include "core/terraform/PerlinNoise.h"
#include "core/world/TileMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>

namespace torvo::terraform {
namespace {

// The grid row, counted from 0 at the top, whose biomes shape the surface; the grid therefore
// needs at least three rows.
constexpr int32_t SurfaceRow = 2;

// Frequency is noise units per column, and amplitude scales the noise to rows.
struct Profile {
  float frequency = 0;
  int32_t octaves = 0;
  int32_t amplitude = 0;
};

// The surface profiles of the five band biomes, octave counts drawn in this order.
struct Profiles {
  Profile start, earth, fire, water, wind;

  // Dividing by the width makes the world span a fixed stretch of noise, 15 units for Start and 40
  // for Fire, however wide it is. All five octave counts are drawn even if a biome is absent.
  Profiles(Generator& rng, int32_t width) {
    const float w = static_cast<float>(width);
    start = {15.0f / w, rng.getInt(3, 5), 90};
    earth = {25.0f / w, rng.getInt(3, 5), 90};
    fire = {40.0f / w, rng.getInt(3, 5), 160};
    water = {20.0f / w, rng.getInt(3, 5), 64};
    wind = {20.0f / w, rng.getInt(3, 5), 64};
  }

  const Profile& of(BiomeType biome) const {
    switch (biome) {
      case BiomeType::Start: return start;
      case BiomeType::Earth: return earth;
      case BiomeType::Fire: return fire;
      case BiomeType::Water: return water;
      case BiomeType::Wind: return wind;
      default:
        throw std::runtime_error("terraform.generateSurface: biome " + std::to_string(static_cast<uint32_t>(biome)) +
                                 " of a surface region has no surface profile");
    }
  }
};

// The octave count is tripled, so a draw of 4 samples 12. A noise value of 0.5 with the Fire
// amplitude of 160 raises the surface by 80 rows. The product is taken in float before widening;
// changing that precision can shift the terrain.
double height(const PerlinNoise& noise, const Profile& p, int32_t column) {
  return noise.octave1D(static_cast<double>(static_cast<float>(column) * p.frequency), 3 * p.octaves, 0.5) * p.amplitude;
}

// Stores the middle of the world at 16 units per tile: a width of 1920 tiles gives x = 15360.
void setRevision(const binding::Table& data, int32_t width, int32_t height) {
  binding::Table(data).set("revision", Vector(static_cast<float>(width * 16 / 2), static_cast<float>(height * 16 / 2)));
}

}  // namespace

TerraformActions generateSurface(const binding::Table& world, const binding::Table& data) {
  Generator& rng = *require<Generator*>(data, "rng");
  const int32_t level = readInt(data, "surfaceLevel");
  const TileVector size = require<TileVector>(world, "size");
  const PixelVector grid = require<PixelVector>(data, "regionSize");
  const std::shared_ptr<WorldRegionList> regions = require<std::shared_ptr<WorldRegionList>>(data, "regions");
  // These checks make the unchecked indexing below valid: the surface row exists and the region
  // list fills the whole grid.
  if (size.x != grid.x * RegionTiles || size.y != grid.y * RegionTiles || grid.y <= SurfaceRow ||
      regions->size() != static_cast<size_t>(grid.x) * static_cast<size_t>(grid.y))
    throw std::runtime_error("terraform.generateSurface: the world, regionSize and regions do not match");

  // The noise seed is drawn before the octave counts of the profiles; swapping these two lines
  // changes every world.
  PerlinNoise noise(rng.getRaw());
  const Profiles profiles(rng, size.x);
  const auto biomeAt = [&](int32_t column) { return (*regions)[static_cast<size_t>(SurfaceRow * grid.x + column)]->biome; };

  auto surface = std::make_shared<std::vector<int32_t>>(static_cast<size_t>(size.x));
  for (int32_t j = 0; j < size.x; ++j) {
    const int32_t k = j / RegionTiles;
    const BiomeType biome = biomeAt(k);
    double m = height(noise, profiles.of(biome), j);
    // Blends the first 32 columns of a region with the biome on its left. The weight of the own
    // biome starts at 0.5 on the border and reaches 63/64, while the block below brings the other
    // side up to 31/64, so the two curves meet halfway.
    if (k >= 1 && j < k * RegionTiles + 32 && biomeAt(k - 1) != biome) {
      const double left = height(noise, profiles.of(biomeAt(k - 1)), j);
      const float w = static_cast<float>(j - k * RegionTiles + 32) / 64.0f;
      m = (m - left) * w + left;
    }
    // The first test keeps the last region from asking for a neighbour beyond the grid.
    if (j + 32 < size.x && j > k * RegionTiles + 160 && biomeAt(k + 1) != biome) {
      const double right = height(noise, profiles.of(biomeAt(k + 1)), j);
      const double w = static_cast<double>(j - (k * RegionTiles + 160)) / 64.0;
      m = m + (right - m) * w;
    }
    // Kept inside the map: a surface shallower than the noise's amplitude would leave it.
    (*surface)[static_cast<size_t>(j)] = std::clamp(level - static_cast<int32_t>(m), 0, size.y - 1);
  }

  for (const std::shared_ptr<WorldRegion>& region : *regions) {
    const int32_t top = region->offset.y * RegionTiles;
    if (region->distance.y == 0 && region->offset.y == SurfaceRow && region->isSurface) {
      const auto first = surface->begin() + region->offset.x * RegionTiles;
      // Rows grow downward, so the largest value is the lowest ground; adding 16 puts the dividing
      // row beneath the whole surface of the region.
      const int32_t deepest = std::max(0, *std::max_element(first, first + RegionTiles));
      const int32_t l = deepest + 16;
      if (l > top) {
        region->surfaceLevel = l;
        const int32_t x = region->offset.x * RegionTiles;
        // Splits the region at that row. With top 384 and deepest 450, l is 466, so the upper area
        // is 82 rows high and the lower 110, together the full 192.
        region->availableAreas.push_back({x, top, RegionTiles, l - top});
        region->availableAreas.push_back({x, l, RegionTiles, RegionTiles - (l - top)});
      }
    } else {
      region->surfaceLevel = top;
    }
  }

  binding::Table(data).set("surface", surface);
  setRevision(data, size.x, size.y);
  return {};
}

// The mask ends with 1 for solid ground, 2 for kept caverns and 0 for the rest, such as the sky. A
// stop request is noticed once per row and answers an empty result, so the caller must check the
// token before using either.
WorldCaverns findCaverns(const TerrainInput& in, std::vector<uint8_t>& mask, std::stop_token stop) {
  const int32_t w = in.width, h = in.height;
  const auto at = [w](int32_t x, int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
  // Cells outside the map count as solid, like every read outside a tile map.
  const auto maskAt = [&](int32_t x, int32_t y) -> uint8_t { return x < 0 || y < 0 || x >= w || y >= h ? 1 : mask[at(x, y)]; };

  mask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const PerlinNoise noise(in.seed);
  // The same scale serves both axes, so caves are not stretched in a world that is wider than
  // high.
  const float scale = 80.0f / static_cast<float>(w);
  for (int32_t y = 0; y < h; ++y) {
    if (stop.stop_requested()) return {};
    for (int32_t x = 0; x < w; ++x) {
      const int32_t top = in.surface[static_cast<size_t>(x)];
      if (y < top) continue;
      // Depth runs from 0 at the surface to 1 at surfaceLevel. Where the two rows coincide this
      // divides by zero: the infinity below is capped at 1, and the NaN on the surface row becomes
      // 0 through the negated test.
      float depth = static_cast<float>(y - top) / static_cast<float>(in.surfaceLevel - top);
      depth = std::min(depth, 1.0f);
      if (!(depth > 0)) depth = 0;
      // Noise above the threshold is solid, so the lower threshold near the surface leaves fewer
      // caves there. A caveThreshold of 0.6 gives 0.45 at the surface, 0.525 halfway and 0.6 from
      // surfaceLevel down.
      const float threshold = (in.caveThreshold - 0.15f) + depth * 0.15f;
      const double v = noise.octave2D(static_cast<double>(static_cast<float>(x) * scale), static_cast<double>(static_cast<float>(y) * scale), 3);
      mask[at(x, y)] = v > threshold ? 1 : 0;
    }
  }

  WorldCaverns result;
  std::vector<uint8_t> visited(mask.size(), 0);
  std::vector<TileVector> stack;
  for (int32_t y = 0; y < h; ++y) {
    if (stop.stop_requested()) return {};
    for (int32_t x = 0; x < w; ++x) {
      if (y < in.surface[static_cast<size_t>(x)] || mask[at(x, y)] != 0 || visited[at(x, y)]) continue;
      WorldCavern cavern;
      // An explicit stack, since a large cavern would overflow the call stack with recursion.
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const TileVector c = stack.back();
        stack.pop_back();
        // Tested when popped, because a cell can be pushed by several neighbours before its turn.
        // The surface row itself never joins a cavern.
        if (mask[at(c.x, c.y)] != 0 || visited[at(c.x, c.y)] || c.y <= in.surface[static_cast<size_t>(c.x)]) continue;
        // Regions are numbered row by row: with 13 across, cell (200, 400) belongs to region 2 ×
        // 13 + 1 = 27.
        ++cavern.regionCells[static_cast<uint32_t>((c.y / RegionTiles) * in.regionsAcross + c.x / RegionTiles)];
        cavern.cells.push_back(c);
        // Ceiling wins over floor, so a cell with solid ground both above and below is listed as
        // ceiling only.
        if (maskAt(c.x, c.y - 1) != 0) cavern.ceilingCells.push_back(c);
        else if (maskAt(c.x, c.y + 1) != 0) cavern.floorCells.push_back(c);
        visited[at(c.x, c.y)] = 1;
        if (c.y > 0) stack.push_back({c.x, c.y - 1});
        if (c.y < h - 1) stack.push_back({c.x, c.y + 1});
        if (c.x > 0) stack.push_back({c.x - 1, c.y});
        if (c.x < w - 1) stack.push_back({c.x + 1, c.y});
      }
      const bool kept = static_cast<int64_t>(cavern.cells.size()) >= in.cavernThreshold;
      // Pockets below the threshold turn solid and are later filled with soil.
      for (const TileVector& c : cavern.cells) mask[at(c.x, c.y)] = kept ? 2 : 1;
      if (!kept) continue;
      // The id equals the index the cavern is about to get. A cavern that crosses borders is
      // listed under each region it touches, and the move comes last because the loop still reads
      // its counts.
      cavern.id = static_cast<uint32_t>(result.caverns.size());
      for (const auto& [region, count] : cavern.regionCells) result.byRegion[region].push_back(cavern.id);
      result.caverns.push_back(std::move(cavern));
    }
  }
  return result;
}

TerraformActions applySurfaceTerrain(const binding::Table& world, const binding::Table& data) {
  Generator& rng = *require<Generator*>(data, "rng");
  TerrainInput in;
  const TileVector size = require<TileVector>(world, "size");
  in.width = size.x;
  in.height = size.y;
  in.surfaceLevel = readInt(data, "surfaceLevel");
  in.caveThreshold = readNumber(data, "caveThreshold");
  in.cavernThreshold = readInt(data, "cavernThreshold");
  in.regionsAcross = require<PixelVector>(data, "regionSize").x;
  // A copy, so the job does not depend on the script's list while it runs.
  in.surface = *require<std::shared_ptr<std::vector<int32_t>>>(data, "surface");
  const uint8_t soil = tileIdOf(data, "soilID");
  std::shared_ptr<TileMap> ground = mapOf(world, "ground"), backwall = mapOf(world, "backwall");
  // The job writes across the full width and height and by raw mask index, so both maps must match
  // the world exactly.
  for (const TileMap* map : {ground.get(), backwall.get()})
    if (map->width != in.width || map->height != in.height || map->size() != static_cast<uint32_t>(in.width * in.height))
      throw std::runtime_error("terraform.applySurfaceTerrain: the tile maps are not the world's size (or not initialized)");
  if (in.surface.size() < static_cast<size_t>(in.width))
    throw std::runtime_error("terraform.applySurfaceTerrain: the surface list is shorter than the world is wide");
  // Drawn here and not inside the job, so its timing cannot change the order of draws.
  in.seed = rng.getRaw();

  auto caverns = std::make_shared<WorldCaverns>();
  // The job works on captured values and the tile maps; the table writes wait for the second
  // function, which shares `caverns` with it.
  terraform::offload(
      [in = std::move(in), ground, backwall, caverns, soil](std::stop_token stop) {
        std::vector<uint8_t> mask;
        *caverns = findCaverns(in, mask, stop);
        // Leaves before the first tile is written, as the mask may be incomplete.
        if (stop.stop_requested()) return;
        for (int32_t y = 0; y < in.height; ++y)
          for (int32_t x = 0; x < in.width; ++x)
            if (y >= in.surface[static_cast<size_t>(x)]) backwall->setFast({x, y}, soil, 0, 1);
        // Only solid cells enter the ground, while the backwall above is filled everywhere from
        // the surface down, so caverns are open but have soil behind them.
        for (size_t i = 0; i < mask.size(); ++i)
          if (mask[i] == 1) ground->setAtIndex(static_cast<uint32_t>(i), soil, 0, 1);
      },
      [data, ground, backwall, caverns, size] {
        ground->clearSegments();
        backwall->clearSegments();
        binding::Table(data).set("caverns", caverns);
        setRevision(data, size.x, size.y);
      });
  return {};
}

TerraformActions assignCavernTypes(const binding::Table&, const binding::Table& data) {
  Generator& rng = *require<Generator*>(data, "rng");
  const std::shared_ptr<WorldRegionList> regions = require<std::shared_ptr<WorldRegionList>>(data, "regions");
  const std::shared_ptr<WorldCaverns> caverns = require<std::shared_ptr<WorldCaverns>>(data, "caverns");
  // byRegion is ordered by region id: the draws follow the same order on every run.
  for (const auto& [regionId, ids] : caverns->byRegion) {
    if (regionId >= regions->size()) continue;
    const BiomeType biome = (*regions)[regionId]->biome;
    for (uint32_t id : ids) {
      if (id >= caverns->caverns.size()) continue;
      WorldCavern& cavern = caverns->caverns[id];
      // Keeps types set earlier, such as those placeWellsprings assigns.
      if (cavern.type != CavernType::None) continue;
      // A cavern spanning several regions is typed only by the one holding most of its cells. The
      // strict comparison lets the first region win a tie, so it is typed once.
      if (cavern.regionCells.size() > 1) {
        auto most = cavern.regionCells.begin();
        for (auto it = cavern.regionCells.begin(); it != cavern.regionCells.end(); ++it)
          if (it->second > most->second) most = it;
        if (most->first != regionId) continue;
      }
      std::optional<CavernType> elemental;
      switch (biome) {
        case BiomeType::Fire: elemental = CavernType::Fire; break;
        case BiomeType::Earth: elemental = CavernType::Earth; break;
        case BiomeType::Water: elemental = CavernType::Water; break;
        case BiomeType::Wind: elemental = CavernType::Wind; break;
        default: break;
      }
      // Read as percentages, an elemental region gets 40 in 100 of its own type, 48 mossy and 12
      // from the last draw. Other regions skip the first draw altogether.
      if (elemental && rng.chance(40)) cavern.type = *elemental;
      else if (rng.chance(80)) cavern.type = CavernType::Mossy;
      else cavern.type = static_cast<CavernType>(std::clamp(rng.getInt(3, 6), 3, 6));
    }
  }
  return {};
}

TerraformActions generateCaveEntrances(const binding::Table&, const binding::Table& data) {
  Generator& rng = *require<Generator*>(data, "rng");
  const std::vector<int32_t>& surface = *require<std::shared_ptr<std::vector<int32_t>>>(data, "surface");
  if (surface.empty()) throw std::runtime_error("terraform.generateCaveEntrances: the surface list is empty");
  auto caves = std::make_shared<std::vector<PerlinWormCave>>();
  for (int i = 0; i < 10; ++i) {
    // The minimum keeps a draw equal to the size inside the list.
    const int32_t x = std::min(rng.getInt(static_cast<int32_t>(surface.size())), static_cast<int32_t>(surface.size()) - 1);
    const int32_t length = rng.getInt(128, 192);
    // With 3π/2 the sine is -1, and digCaveWorm subtracts it from y, so each worm starts straight
    // down.
    caves->push_back({{x, surface[static_cast<size_t>(x)]}, length, static_cast<float>(3 * std::numbers::pi / 2)});
  }
  binding::Table(data).set("caves", caves);
  return {TerraformAction("CaveWorm", &digCaveWorm)};
}

// Digs one worm per call and answers itself while any remain, so the list is used up from the
// back.
TerraformActions digCaveWorm(const binding::Table& world, const binding::Table& data) {
  const std::shared_ptr<std::vector<PerlinWormCave>> caves = require<std::shared_ptr<std::vector<PerlinWormCave>>>(data, "caves");
  if (caves->empty()) return {};
  // Copied, since pop_back destroys the element.
  const PerlinWormCave worm = caves->back();
  caves->pop_back();
  binding::Table(data).set("revision", Vector(static_cast<float>(worm.head.x * 16), static_cast<float>(worm.head.y * 16)));

  Generator& rng = *require<Generator*>(data, "rng");
  const std::shared_ptr<TileMap> ground = mapOf(world, "ground");
  const PerlinNoise noise(rng.getRaw());
  const float q = 50.0f / static_cast<float>(worm.length);
  int32_t x = worm.head.x, y = worm.head.y;
  float angle = worm.direction;
  int32_t turnsLeft = 0;
  float target = 0;
  for (int32_t i = 0; i < worm.length; ++i) {
    // Each axis is truncated to whole tiles: at 45 degrees the step of 3.5 becomes 3, and near the
    // vertical the sideways part vanishes.
    x += static_cast<int32_t>(std::cos(angle) * 5.0f);
    y -= static_cast<int32_t>(std::sin(angle) * 5.0f);
    for (int32_t c = x - 3; c <= x + 2; ++c) {
      // The brush is six columns wide, each with its own half height: a noise value of 0.5 gives
      // 6. It depends on the column, not the step, so overlapping passes agree; a negative value
      // digs nothing.
      const int32_t r = static_cast<int32_t>(noise.octave1D(static_cast<double>(static_cast<float>(c) * q), 4, 0.5) * 6 + 3);
      for (int32_t row = y - r; row <= y + r; ++row)
        if (ground->isValid({c, row})) ground->set({c, row}, 0, 0);
    }
    // Wobble centred on a noise value of 0.5; a value of 1 turns the worm by π/8.
    angle += static_cast<float>(noise.octave1D(static_cast<double>(static_cast<float>(i) * q), 8, 0.5) - 0.5) * 0.7853982f;
    if (turnsLeft == 0) {
      // The targets are 192 and 348 degrees, that is left or right and 12 degrees downward, so
      // tunnels level out but keep sinking.
      target = rng.getBool() ? static_cast<float>(3.3510321638291125) : static_cast<float>(6.073745796940267);
      turnsLeft = rng.getInt(9, 15);
    }
    const float d = angle - target;
    // Steers only when more than 30 degrees off, and gradually: an error of 1.2 with 10 turns left
    // is corrected by 0.24. The minimum of 1 avoids dividing by zero on the last turn.
    if (std::fabs(d) > 0.5235988f) angle -= d / static_cast<float>(std::max(1, turnsLeft / 2));
    turnsLeft -= 1;
  }
  // No breakpoint on the continuation: a generation with worms must be able to finish.
  if (caves->empty()) return {};
  return {TerraformAction("CaveWorm", &digCaveWorm)};
}

}  // namespace torvo::terraform
