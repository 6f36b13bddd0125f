#include "core/level/Pois.h"

#include "base/LuaState.h"
#include "base/log/Log.h"
#include "binding/Binding.h"
#include "core/resource/Resource.h"
#include "file/FileQueries.h"
#include "file/Paths.h"
#include "file/VirtualFileSystem.h"

#include <absl/container/flat_hash_map.h>

#include <stdexcept>

namespace torvo::pois {
namespace {

// Main thread only, for the whole run.
struct Registry {
  std::deque<LdtkWorld> worlds;  // a deque: growing never moves a world scripts refer to
  absl::flat_hash_map<int32_t, std::shared_ptr<LdtkLevel>> levelsByUid;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// A ".pois" file holds one world in the object form of the data streams, read through the
// LdtkWorld schema of the Lua state. Its levels are not entered by uid.
LdtkWorld readPois(const std::string& path, ReadStream& stream) {
  LdtkWorld world;
  world.path = path;
  lua_State* L = luaState();
  const int top = lua_gettop(L);
  try {
    binding::detail::push<LdtkWorld&>(L, world);
    stream.deserialize(L, -1);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
  if (stream.failed()) throw std::runtime_error("the world data is damaged");
  return world;
}

std::string withExtension(std::string_view path, std::string_view extension) {
  const std::string_view current = file::extensionOf(path);
  return std::string(path.substr(0, path.size() - current.size())).append(extension);
}

}  // namespace

std::deque<LdtkWorld>& worlds() { return registry().worlds; }

void load(std::string_view folder) {
  std::vector<std::string> paths;
  file::enumerate(*file::virtualFileSystem, folder, [&paths](const std::string& path, const file::FileInfo&, uint64_t) {
    paths.push_back(path);
    return int64_t{0};
  }, 0, "*.ldtk");
  for (const std::string& path : paths) {
    const std::string ldtk = withExtension(path, ".ldtk");
    if (file::exists(ldtk)) {
      LOG_INFO << "Loading LDtk: " << ldtk;
      resource::loadAsync(resource::ResourceType::Ldtk, ldtk);
    } else {
      LOG_INFO << "Loading POIs: " << path;
      resource::loadAsync(resource::ResourceType::Ldtk, path);
    }
  }
}

uint32_t loadWorld(const std::string& path, ReadStream& stream) {
  const bool pois = file::extensionOf(path) == ".pois";
  // Read in full before anything changes: a file that fails leaves the registry as it was.
  LdtkWorld world = pois ? readPois(path, stream)
                         : readLdtk(std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()), path);

  Registry& r = registry();
  LdtkWorld* target = nullptr;
  for (LdtkWorld& existing : r.worlds) {
    if (existing.path == path) target = &existing;
  }
  if (target == nullptr) {
    target = &r.worlds.emplace_back();
    target->id = static_cast<uint32_t>(r.worlds.size() - 1);
    target->path = path;
  }
  // The record is filled in place: scripts may hold references to it and to its level list.
  target->worldGridWidth = world.worldGridWidth;
  target->worldGridHeight = world.worldGridHeight;
  target->worldLayout = std::move(world.worldLayout);
  target->levels = std::move(world.levels);
  if (!pois) {
    for (const std::shared_ptr<LdtkLevel>& level : target->levels) r.levelsByUid[level->uid] = level;
  }
  return target->id;
}

void installLoader() {
  resource::setLoader(resource::ResourceType::Ldtk, [](ResourceHandle handle, const std::string& path, ReadStream& stream) {
    resource::getLdtk(handle) = static_cast<int32_t>(loadWorld(path, stream));
  });
}

LdtkWorld* getWorld(uint32_t index) {
  std::deque<LdtkWorld>& list = registry().worlds;
  return index < list.size() ? &list[index] : nullptr;
}

std::shared_ptr<LdtkLevel> getPOI(int32_t uid) { return registry().levelsByUid[uid]; }

bool matches(const POIQuery& query, const LdtkLevel& level) {
  return (query.type == 0 || query.type == level.type) && (level.biomes & query.biome) != 0 &&
         (query.impact == 0 || query.impact == level.impact) && query.groupID == level.groupID &&
         query.onSurface == level.onSurface;
}

std::vector<std::shared_ptr<LdtkLevel>> queryPOIs(const POIQuery& query) {
  std::vector<std::shared_ptr<LdtkLevel>> found;
  for (const LdtkWorld& world : registry().worlds) {
    for (const std::shared_ptr<LdtkLevel>& level : world.levels) {
      if (matches(query, *level)) found.push_back(level);
    }
  }
  return found;
}

void reset() {
  registry().worlds.clear();
  registry().levelsByUid.clear();
}

}  // namespace torvo::pois
