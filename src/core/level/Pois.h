#pragma once

// The registry of points of interest: every loaded level file as one LdtkWorld, and every level
// read from level-file JSON by its uid. World generation and the scripts (the Lua table `pois`)
// find levels by world, by uid or by a query on their type, biomes, impact, group and surface.
//
//   pois::installLoader();         // level files load as resource type Ldtk through loadWorld
//   pois::load("pois/");           // at start-up, after the prefabs: the reader names them
//   ... a few frames later ...
//   for (auto& level : pois::queryPOIs(POIQuery{.type = 1})) ...
//
// Main thread only. Worlds are never removed and never move, so references to them (and to their
// level lists) stay valid for the whole run. Loading a path again replaces that world's levels in
// place; a file that fails to load (logged by the resource loader) leaves the world it would have
// replaced as it was.

#include "base/stream/DataStream.h"
#include "core/level/Ldtk.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvo {

struct POIQuery {
  int32_t type = 0;     // PointOfInterestType; Any matches every type
  int32_t biome = 127;  // BiomeType bits; a level matches when it shares one
  int32_t impact = 0;   // PointOfInterestImpact; Any matches every impact
  std::string groupID;  // must equal the level's exactly: empty matches levels without a group
  bool onSurface = false;
};

namespace pois {

std::deque<LdtkWorld>& worlds();

// Starts loading every "*.ldtk" directly in the folder as resource type Ldtk.
void load(std::string_view folder);

// The loader of resource type Ldtk: reads the file (".pois": one LdtkWorld in the data-stream
// object form; anything else: level-file JSON) and stores it as the world of that path. Returns
// the world's index. Throws, changing nothing, when the file cannot be read.
uint32_t loadWorld(const std::string& path, ReadStream& stream);

// Makes loadWorld the loader of resource type Ldtk; the resource entry keeps the world index.
void installLoader();

// The world at the index, or null.
LdtkWorld* getWorld(uint32_t index);
// The level registered under the uid, or null (the uid then has an entry holding none).
std::shared_ptr<LdtkLevel> getPOI(int32_t uid);
// The matching levels, in world order and each world's levels in file order.
std::vector<std::shared_ptr<LdtkLevel>> queryPOIs(const POIQuery& query);
bool matches(const POIQuery& query, const LdtkLevel& level);

// Forgets every world and uid (tests).
void reset();

}  // namespace pois
}  // namespace torvo
