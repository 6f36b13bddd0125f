#include "system/world/TileMapManager.h"

#include "base/log/Log.h"
#include "core/world/TileMap.h"
#include "profiler/Profiler.h"

#include <algorithm>

namespace torvo {

namespace {

std::vector<TileMap*>& maps() {
  static std::vector<TileMap*> list;
  return list;
}

}  // namespace

const std::vector<TileMap*>& TileMapManager::getMaps() { return maps(); }

void TileMapManager::add(TileMap& map) {
  // Listed twice, a map would rotate its change lists twice a frame and lose them.
  if (std::find(maps().begin(), maps().end(), &map) != maps().end()) {
    LOG_WARN << "TileMapManager.add: the map is already listed";
    return;
  }
  maps().push_back(&map);
}

void TileMapManager::cleanup() {
  profiler::Zone zone("Tile Map Cleanup");
  for (TileMap* map : maps()) map->cleanup();
}

void TileMapManager::clear() { maps().clear(); }

void TileMapManager::forget(const TileMap& map) { std::erase(maps(), &map); }

}  // namespace torvo
