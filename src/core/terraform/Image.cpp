/*
 * Decodes an image to four bytes per pixel and walks it row by row, looking each pixel's packed
 * colour up in a map built once from the script's rules. A match either calls the rule's function
 * with the world cell or writes up to two tiles, one into each map. The file and its dimensions
 * are checked before the full decode, so a refused image leaves both maps as they were.
 */
#include "core/terraform/Image.h"

#include "base/log/Log.h"
#include "core/world/TileMap.h"
#include "file/File.h"
#include "scripting/Sol.h"

#include <stb_image.h>

#include <absl/container/flat_hash_map.h>

#include <array>
#include <climits>
#include <memory>
#include <optional>

namespace torvo::terraform {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// What one colour does. A valid function takes precedence over the tiles.
struct Rule {
  binding::ProtectedFunction function;
  std::array<int64_t, 4> tiles{};  // backwall tile, ground tile, ground foliage, backwall quantity
};

// {a, b, c, d} from index 1, or from index 0 when it is set.
std::optional<std::array<int64_t, 4>> tilesOf(lua_State* L, int index) {
  std::array<int64_t, 4> tiles{};
  // A value at index 0 shifts the whole read: {[0]=5, 1, 2, 3} yields 5, 1, 2, 3, just as {5, 1,
  // 2, 3} does from index 1.
  lua_rawgeti(L, index, 0);
  const int first = lua_isnil(L, -1) ? 1 : 0;
  lua_pop(L, 1);
  for (int i = 0; i < 4; ++i) {
    lua_rawgeti(L, index, first + i);
    const bool number = lua_type(L, -1) == LUA_TNUMBER;
    if (number) tiles[static_cast<size_t>(i)] = static_cast<int64_t>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (!number) return std::nullopt;
  }
  return tiles;
}

absl::flat_hash_map<uint32_t, Rule> rulesOf(const binding::Table& table) {
  absl::flat_hash_map<uint32_t, Rule> rules;
  lua_State* L = table.lua();
  if (!L) return rules;
  const int top = lua_gettop(L);
  table.push(L);
  lua_pushnil(L);
  while (lua_next(L, top + 1)) {
    if (lua_type(L, -2) == LUA_TNUMBER) {
      // Going through int64 keeps the bits of a negative key: -1 becomes 0xFFFFFFFF, the same
      // colour as 4294967295.
      const auto key = static_cast<uint32_t>(static_cast<int64_t>(lua_tonumber(L, -2)));
      if (lua_isfunction(L, -1)) {
        rules[key].function = binding::ProtectedFunction(L, lua_gettop(L));
      } else if (lua_istable(L, -1)) {
        if (std::optional<std::array<int64_t, 4>> tiles = tilesOf(L, lua_gettop(L))) rules[key].tiles = *tiles;
        else LOG_WARN << "terraform.applyImage: the rule for colour " << key << " is not four numbers";
      }
    }
    // Only the value is popped, because lua_next needs the key on top to find the next pair.
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return rules;
}

// Other ids write nothing, so a rule can fill one map and leave the other alone.
bool isTile(int64_t id) { return id > 0 && id <= 254; }

}  // namespace

void applyImage(const std::string& path, const TileVector& offset, TileMap& ground, TileMap& backwall, const binding::Table& rules) {
  const ReadStream file = file::load(path);
  if (file.size() == 0 || file.size() > static_cast<uint64_t>(INT_MAX)) {
    LOG_WARN << "terraform.applyImage: cannot read " << path;
    return;
  }
  int width = 0, height = 0, channels = 0;
  const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
  const int size = static_cast<int>(file.size());
  if (!stbi_info_from_memory(bytes, size, &width, &height, &channels)) {
    LOG_WARN << "terraform.applyImage: cannot decode " << path << ": " << stbi_failure_reason();
    return;
  }
  if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide) {
    LOG_WARN << "terraform.applyImage: " << path << " is " << width << " x " << height << " pixels, more than "
             << MaxImageSide << " x " << MaxImageSide;
    return;
  }
  // The final 4 forces four channels whatever the file holds; the stride below depends on it.
  const std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(bytes, size, &width, &height, &channels, 4));
  if (!pixels) {
    LOG_WARN << "terraform.applyImage: cannot decode " << path << ": " << stbi_failure_reason();
    return;
  }

  const absl::flat_hash_map<uint32_t, Rule> lookup = rulesOf(rules);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const stbi_uc* p = pixels.get() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      // Red is the lowest byte and alpha the highest, so opaque red is 0xFF0000FF.
      const uint32_t colour = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      const auto found = lookup.find(colour);
      if (found == lookup.end()) continue;
      const TileVector cell(offset.x + x, offset.y + y);
      const Rule& rule = found->second;
      if (rule.function.valid()) {
        callLua("Failed to call applyImage rule", rule.function, 0, cell);
        continue;
      }
      const auto [back, front, foliage, quantity] = rule.tiles;
      if (isTile(back) && backwall.isValid(cell)) backwall.setFast(cell, static_cast<uint8_t>(back), 0, static_cast<uint16_t>(quantity));
      if (isTile(front) && ground.isValid(cell)) ground.setFast(cell, static_cast<uint8_t>(front), static_cast<uint8_t>(foliage), 1);
    }
  }
}

}  // namespace torvo::terraform
