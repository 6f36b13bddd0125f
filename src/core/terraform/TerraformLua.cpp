/*
 * Exposes the generation's enums, records and rules to scripts. The records are the values the
 * rules pass to each other through the data table, so a script can inspect or change them between
 * two steps. The rules themselves become functions of the `terraform` table, ready to be called or
 * put into an action. digCaveWorm is not among them: it is reached through the action that
 * generateCaveEntrances answers.
 */
#include "core/terraform/Image.h"
#include "core/terraform/Layers.h"
#include "core/terraform/LevelStamp.h"
#include "core/terraform/Placement.h"
#include "core/terraform/Regions.h"
#include "core/terraform/Resources.h"
#include "core/terraform/Terrain.h"
#include "core/world/TileMap.h"
#include "core/terraform/WorldModel.h"
#include "scripting/LuaApi.h"

namespace torvo {

using namespace terraform;

// The strings are the names scripts use, so renaming one breaks scripts, whereas a C++ member can
// be renamed by updating its pointer here.
void lua_expose_usertypes_Terraform(binding::StateView state) {
  // disallowResources compares biomes bit by bit, so the biomeType of a ResourceDistance can
  // combine several of these values.
  state.enumeration("BiomeType", {{"None", BiomeType::None},
                                  {"Start", BiomeType::Start},
                                  {"Fire", BiomeType::Fire},
                                  {"Earth", BiomeType::Earth},
                                  {"Water", BiomeType::Water},
                                  {"Wind", BiomeType::Wind},
                                  {"Sky", BiomeType::Sky},
                                  {"Underground", BiomeType::Underground},
                                  {"Elemental", BiomeType::Elemental},
                                  {"All", BiomeType::All}});
  // The numeric values matter as well: assignCavernTypes casts a number from 3 to 6 straight to
  // this enum.
  state.enumeration("CavernType", {{"None", CavernType::None},
                                   {"Empty", CavernType::Empty},
                                   {"Mossy", CavernType::Mossy},
                                   {"Fire", CavernType::Fire},
                                   {"Earth", CavernType::Earth},
                                   {"Water", CavernType::Water},
                                   {"Wind", CavernType::Wind},
                                   {"Miasma", CavernType::Miasma},
                                   {"Mana", CavernType::Mana}});

  // Regions are shared: the grid's list, its neighbours (weakly) and any script variable.
  state.usertype<WorldRegion>("WorldRegion")
      .factory([] { return std::make_shared<WorldRegion>(); })
      .readonly("id", &WorldRegion::id)
      .readonly("offset", &WorldRegion::offset)
      .field("level", &WorldRegion::level)
      .readonly("distance", &WorldRegion::distance)
      .readonly("neighbors",
                [](const WorldRegion& region) {
                  // Built afresh on each read, so changing the returned list does not relink the
                  // region. Missing sides are pushed as null instead of skipped; otherwise, in a
                  // region of the top row, the right neighbour would move into the place of the
                  // upper one.
                  WorldRegionList sides;
                  for (const std::weak_ptr<WorldRegion>& side : region.neighbors) sides.push_back(side.lock());
                  return sides;  // a table {up, right, down, left}, nil past the grid
                })
      .field("biome", &WorldRegion::biome)
      .field("requiredResources", &WorldRegion::requiredResources)
      .field("disallowedResources", &WorldRegion::disallowedResources)
      .field("unlockResources", &WorldRegion::unlockResources)
      .field("pois", &WorldRegion::pois)
      .field("occupiedAreas", &WorldRegion::occupiedAreas)
      .field("availableAreas", &WorldRegion::availableAreas)
      .field("isSurface", &WorldRegion::isSurface)
      .field("surfaceLevel", &WorldRegion::surfaceLevel)
      .fn("addOccupied", &WorldRegion::addOccupied)
      .fn("isOccupied", &WorldRegion::isOccupied)
      .fn("findAvailablePosition", &WorldRegion::findAvailablePosition)
      .fn("findAvailableSurfacePosition", &WorldRegion::findAvailableSurfacePosition);

  // Constructor order is resource id, minimum distance, biome mask. setupRegions stores an empty
  // list of these, and disallowResources judges by whatever it holds when it runs.
  state.usertype<ResourceDistance>("ResourceDistance")
      .constructors<ResourceDistance(uint32_t, int32_t, BiomeType)>()
      .field("id", &ResourceDistance::id)
      .field("distance", &ResourceDistance::distance)
      .field("biomeType", &ResourceDistance::biomeType);

  // Only type and id are visible; the cell lists and region counts stay on the C++ side.
  state.usertype<WorldCavern>("WorldCavern")
      .constructors<WorldCavern()>()
      .field("type", &WorldCavern::type)
      .field("id", &WorldCavern::id);
  // The index by region is not exposed. It refers to caverns by position, so a script that removes
  // or reorders entries makes those ids point at other caverns.
  state.usertype<WorldCaverns>("WorldCaverns").constructors<WorldCaverns()>().field("caverns", &WorldCaverns::caverns);

  // `tiles` holds the host fringe as well as the resource, in growth order, so the seed comes
  // first.
  state.usertype<ResourceNode>("ResourceNode")
      .constructors<ResourceNode()>()
      .field("resource", &ResourceNode::resource)
      .field("seed", &ResourceNode::seed)
      .field("tiles", &ResourceNode::tiles);

  // The head is a tile, the length a number of steps of up to 5 tiles per axis, and the direction
  // an angle in radians where 3π/2 points down. digCaveWorm takes worms from the end of `caves`.
  state.usertype<PerlinWormCave>("PerlinWormCave")
      .constructors<PerlinWormCave(), PerlinWormCave(TileVector, int32_t, float)>()
      .field("head", &PerlinWormCave::head)
      .field("length", &PerlinWormCave::length)
      .field("direction", &PerlinWormCave::direction);

  // Every entry is a free function bound under its own C++ name.
  state.table("terraform")
      .fn("setupRegions", &setupRegions)
      .fn("cleanupRegions", &cleanupRegions)
      .fn("assignRegionBiomes", &assignRegionBiomes)
      .fn("generateSurface", &generateSurface)
      .fn("applySurfaceTerrain", &applySurfaceTerrain)
      .fn("assignBiomeTileAdaptations", &assignBiomeTileAdaptations)
      .fn("assignCavernTypes", &assignCavernTypes)
      .fn("generateCaveEntrances", &generateCaveEntrances)
      .fn("applyTileWithPerlinNoise", &applyTileWithPerlinNoise)
      .fn("applySurfaceTileToBiome", &applySurfaceTileToBiome)
      .fn("disallowResources", &disallowResources)
      .fn("spreadRegionResources", &spreadRegionResources)
      .fn("createEntitiesInCavern", &createEntitiesInCavern)
      .fn("spreadMonsterSpawner", &spreadMonsterSpawner)
      .fn("spreadAncientTech", &spreadAncientTech)
      .fn("placeFoliageInCavern", &placeFoliageInCavern)
      .fn("simulateFoliage", &simulateFoliage)
      .fn("applyLdtkLevel", &applyLdtkLevel)
      .fn("applyImage", &applyImage);
}

}  // namespace torvo
