// Arbitrary text against the level-file reader: malformed JSON, missing keys, values of the wrong
// kind and out-of-range indices must end in an exception the resource loader catches (or a logged
// value left out), never a crash, a hang, unbounded allocation or a sanitizer report. A tile
// prefab, a prefab kind's prefab and a Lua enum table exist, so the seeds reach every conversion.

#include "base/LuaState.h"
#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/level/Ldtk.h"
#include "core/world/TileComponent.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

namespace {

using namespace torvo;

void install() {
  log::Main.setLevel(log::Fail);
  EntityManager::instance().registerComponents();
  auto tile = std::make_unique<TileComponent>();
  tile->id = 5;
  Prefab::get(HashString("tile.brick"))->set(std::move(tile));
  Prefab::get(HashString("structure.wood_chest"));
  luaState().run("Biome = {Fire = 2, Water = 8}");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (install(), true);
  (void)installed;
  try {
    const LdtkWorld world = readLdtk(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ldtk");
    size_t cells = 0;
    for (const auto& level : world.levels) {
      for (const LdtkLayer& layer : level->layers) cells += layer.grid.size() + layer.tiles.size();
    }
    return cells == SIZE_MAX ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
