/*
 * Builds the world's grid of regions and assigns biomes by row and column. setupRegions comes
 * first: it creates the regions row by row, links neighbours and stores the list in the data
 * table. assignRegionBiomes reads that list back and writes into the shared regions, with
 * dealBands choosing the order of the surface biomes. cleanupRegions empties the same list, so
 * whoever still holds it then sees no regions.
 */
#include "core/terraform/Regions.h"

#include "core/terraform/DataKeys.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace torvo::terraform {
namespace {

constexpr int32_t StartRow = 2;
// The widths must add up to BandColumns (2 + 3 + 3 + 3 + 2 = 13), and the middle one is the Start
// band.
constexpr std::array<int32_t, 5> BandWidths = {2, 3, 3, 3, 2};
constexpr int32_t BandColumns = 13;
constexpr int32_t BandRows = 4;  // sky, surface, the row below it, and one more to reach underground

std::shared_ptr<WorldRegionList> regionsOf(const binding::Table& data) {
  return require<std::shared_ptr<WorldRegionList>>(data, "regions");
}

PixelVector gridOf(const binding::Table& data) { return require<PixelVector>(data, "regionSize"); }

// The grid's first band column: the 13 band columns sit in the middle of the grid, so the start
// column (W / 2) always falls inside the Start band (columns 5 to 7 of the bands).
int32_t bandOffset(int32_t width) { return (width - BandColumns) / 2; }

// Moves `element` off the two ends of the bands, never swapping it with `other`.
void keepOffEnds(std::array<BiomeType, 5>& bands, BiomeType element, BiomeType other) {
  // The elements are distinct, so at most one end can hold this one and a single swap is enough.
  for (size_t end : {size_t{0}, size_t{4}}) {
    if (bands[end] != element) continue;
    // With Fire, Wind, Start, Earth, Water, Fire cannot trade with Wind in slot 1, so it trades
    // with slot 3: Earth, Wind, Start, Fire, Water. Otherwise the call for one element could push
    // the other back to an end.
    if (bands[1] != other) std::swap(bands[end], bands[1]);
    else if (bands[3] != other) std::swap(bands[end], bands[3]);
    return;
  }
}

}  // namespace

TerraformActions setupRegions(const binding::Table& world, const binding::Table& data) {
  const PixelVector grid = gridOf(data);
  const TileVector size = require<TileVector>(world, "size");
  // The upper limits keep the products with RegionTiles below within 32 bits.
  if (grid.x <= 0 || grid.y <= 0 || grid.x > INT32_MAX / RegionTiles || grid.y > INT32_MAX / RegionTiles)
    throw std::runtime_error("terraform.setupRegions: regionSize (" + std::to_string(grid.x) + ", " +
                             std::to_string(grid.y) + ") is not a grid of regions");
  if (size.x != grid.x * RegionTiles || size.y != grid.y * RegionTiles)
    throw std::runtime_error("terraform.setupRegions: the world is " + std::to_string(size.x) + " x " +
                             std::to_string(size.y) + " tiles, but regionSize (" + std::to_string(grid.x) + ", " +
                             std::to_string(grid.y) + ") needs " + std::to_string(grid.x * RegionTiles) + " x " +
                             std::to_string(grid.y * RegionTiles));

  const int32_t width = grid.x, count = grid.x * grid.y;
  const int32_t startColumn = width / 2;
  auto regions = std::make_shared<WorldRegionList>();
  regions->reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto region = std::make_shared<WorldRegion>();
    region->id = i;
    // The id doubles as the index in row order: in a grid 13 wide, id 30 is column 4 of row 2.
    region->offset = {i % width, i / width};
    region->availableAreas = {TileRect(region->offset.x * RegionTiles, region->offset.y * RegionTiles, RegionTiles, RegionTiles)};
    region->distance = {std::abs(region->offset.x - startColumn), std::abs(region->offset.y - StartRow)};
    regions->push_back(std::move(region));
  }
  // Neighbours need a second pass, because a region can link only to regions that already exist.
  for (const std::shared_ptr<WorldRegion>& region : *regions) {
    const auto [column, row] = region->offset;
    // Links are weak so that neighbours pointing at each other do not keep themselves alive;
    // beyond the grid's edge the link is empty.
    const auto at = [&](int32_t c, int32_t r) -> std::weak_ptr<WorldRegion> {
      if (c < 0 || c >= width || r < 0 || r >= grid.y) return {};
      return (*regions)[static_cast<size_t>(r * width + c)];
    };
    region->neighbors = {at(column, row - 1), at(column + 1, row), at(column, row + 1), at(column - 1, row)};
  }

  binding::Table out = data;
  // For a grid 13 wide this is 6 + 2 * 13 = 32.
  out.set("startRegionID", startColumn + StartRow * width);
  out.set("regions", regions);
  out.set("resourceDistances", std::make_shared<std::vector<ResourceDistance>>());
  return {};
}

TerraformActions cleanupRegions(const binding::Table&, const binding::Table& data) {
  const std::shared_ptr<WorldRegionList> regions = regionsOf(data);
  // A region still held elsewhere outlives the clear, but without links to its neighbours.
  for (const std::shared_ptr<WorldRegion>& region : *regions)
    if (region) region->neighbors = {};
  regions->clear();
  return {};
}

std::array<BiomeType, 5> dealBands(Generator& generator) {
  std::array<BiomeType, 4> elements = {BiomeType::Fire, BiomeType::Earth, BiomeType::Water, BiomeType::Wind};
  for (int32_t i = 3; i >= 1; --i) {
    // A draw of exactly 1.0 answers i + 1: keep it on the last element.
    const int32_t j = std::min(generator.getInt(i + 1), i);
    std::swap(elements[static_cast<size_t>(i)], elements[static_cast<size_t>(j)]);
  }
  std::array<BiomeType, 5> bands = {elements[0], elements[1], elements[2], elements[3], BiomeType::Start};
  // Puts Start in the middle and the element that was there on the right end. If the shuffle
  // leaves Fire, Earth, Water, Wind, this gives Fire, Earth, Start, Wind, Water, and the calls
  // below turn it into Earth, Fire, Start, Wind, Water.
  std::swap(bands[2], bands[4]);
  keepOffEnds(bands, BiomeType::Fire, BiomeType::Wind);
  keepOffEnds(bands, BiomeType::Wind, BiomeType::Fire);
  return bands;
}

TerraformActions assignRegionBiomes(const binding::Table&, const binding::Table& data) {
  const PixelVector grid = gridOf(data);
  const std::shared_ptr<WorldRegionList> regions = regionsOf(data);
  Generator* generator = require<Generator*>(data, "rng");
  if (grid.x < BandColumns || grid.y < BandRows)
    throw std::runtime_error("terraform.assignRegionBiomes: the grid of " + std::to_string(grid.x) + " x " +
                             std::to_string(grid.y) + " regions is smaller than the 13 x 4 the biome bands need");
  // Guarantees that each column and row inside the grid maps to an existing list entry in the
  // lookup below.
  if (regions->size() != static_cast<size_t>(grid.x) * static_cast<size_t>(grid.y))
    throw std::runtime_error("terraform.assignRegionBiomes: regions do not match regionSize");

  const auto region = [&](int32_t column, int32_t row) -> WorldRegion* {
    if (column < 0 || column >= grid.x || row < 0 || row >= grid.y) return nullptr;
    return (*regions)[static_cast<size_t>(row * grid.x + column)].get();
  };

  const std::array<BiomeType, 5> bands = dealBands(*generator);
  // A grid 15 wide has offset 1, so columns 0 and 14 get no band biome.
  const int32_t offset = bandOffset(grid.x);
  int32_t column = offset;
  for (size_t band = 0; band < bands.size(); ++band) {
    for (int32_t k = 0; k < BandWidths[band]; ++k, ++column) {
      if (WorldRegion* surface = region(column, StartRow)) {
        surface->biome = bands[band];
        surface->isSurface = true;
      }
      // This row shares the biome but not the surface flag, which spreadMonsterSpawner reads to
      // allow a spawner on the surface.
      if (WorldRegion* below = region(column, StartRow + 1)) below->biome = bands[band];
    }
  }

  const int32_t skyOffset = offset + generator->getInt(1);
  // Separate statements fix the order of the draws; reordering them would change the world a seed
  // gives.
  const int32_t first = generator->getInt(4);
  const int32_t second = generator->getInt(5, 8);
  const int32_t third = generator->getInt(9, 12);
  for (int32_t sky : {first, second, third})
    if (WorldRegion* r = region(skyOffset + sky, StartRow - 1)) r->biome = BiomeType::Sky;

  // Starts at the first region of row 4, index 52 in a grid 13 wide; a grid of exactly four rows
  // has no underground.
  for (size_t i = static_cast<size_t>(BandRows * grid.x); i < regions->size(); ++i)
    if ((*regions)[i]) (*regions)[i]->biome = BiomeType::Underground;
  return {};
}

}  // namespace torvo::terraform
