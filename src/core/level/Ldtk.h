#pragma once

// Level files of the level editor (JSON, ".ldtk"): each file becomes one LdtkWorld of levels,
// and each level is a point of interest that world generation stamps into a new world. The
// records are plain data; Lua reads and writes them through the usertypes of LdtkLua.cpp, and the
// data streams write them field by field through their schemas (a ".pois" file is one world in
// that form, see Pois.h).
//
//   LdtkWorld world = readLdtk(json, "pois/caves.ldtk");     // throws on malformed JSON
//   for (const auto& level : world.levels)
//     if (level->hasTag(HashString("boss"))) ... level->getField(HashString("Loot")).as<int32_t>() ...
//
// All positions and sizes are in tiles of 16 pixels; pixel values of the file are divided by 16,
// truncating toward zero.
//
// A file is outside input (the data folder, mods). Structural faults (bad JSON, a missing key, a
// value of the wrong JSON kind, a level without an integer "Type" or "Impact", an entity without a
// text "GroupID", a tile id without custom data) make the whole read throw. A value that indexes
// one of the engine's tables out of range (a "Prefab" kind, a "BackwallDensity" value, a backwall
// tile outside that grid, a "Quantity" of fewer than two numbers) and a field value that cannot be
// converted are logged with the file, the level and the field, and only that entity or field is
// left out.

#include "base/HashedString.h"
#include "base/math/Range.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "core/terraform/BiomeType.h"
#include "core/transport/TransportTypes.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace torvo {

class ReadStream;
class WriteStream;

// Tile directions named in tileset custom data are TileDirection values; Count means none given.

// A "Color" field: 0xRRGGBB.
struct LdtkColor {
  uint32_t rgb = 0;
  friend bool operator==(const LdtkColor&, const LdtkColor&) = default;
};

// One converted field value; monostate is none.
using LdtkValue = std::variant<std::monostate, int32_t, float, std::string, bool, LdtkColor, TileRect, TileVector>;

struct LdtkField {
  std::string identifier;
  std::string type;  // for arrays the element type ("Int" of "Array<Int>")
  LdtkValue value;   // a single value
  std::vector<LdtkValue> values;  // an array's elements

  // The single value as T; std::bad_variant_access when it holds another kind.
  template <class T>
  const T& as() const {
    return std::get<T>(value);
  }
  bool isNone() const { return std::holds_alternative<std::monostate>(value); }

  // identifier, type (stream strings), u16 count, then `value` (count 0) or the values, each a
  // DataTypes tag and its payload. An unknown tag reads as none.
  void serialize(WriteStream& out) const;
  void deserialize(ReadStream& in);
};

// Fields by name, in the order they were first stored. A list to Lua and to the data streams
// (elements by index, appended at the end); a map to the engine. Elements never move, so a
// reference handed to a script stays valid while fields are added.
class LdtkFieldMap {
public:
  using value_type = LdtkField;

  size_t size() const { return fields_.size(); }
  LdtkField& operator[](size_t i) { return fields_[i]; }
  const LdtkField& operator[](size_t i) const { return fields_[i]; }
  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }

  // Stores the field under the name of its identifier, replacing an earlier one of that name.
  void push_back(const LdtkField& field);
  // The field of that name, or null.
  const LdtkField* find(HashedString name) const;
  // The field of that name; an empty one is stored under the name when there is none.
  LdtkField& get(HashedString name);

private:
  std::deque<LdtkField> fields_;
  absl::flat_hash_map<HashedString, size_t> index_;
};

struct LdtkTile {
  uint8_t id = 0;  // tile type slot, or the transport tile id of the prefab
  uint8_t direction = static_cast<uint8_t>(TileDirection::Count);
  TileVector position;
  IntRange quantity{1, 1};
  bool isFoliage = false;
};

struct LdtkEntity {
  std::string identifier;
  TileVector position;
  std::vector<uint32_t> prefabIDs;
  HashedString groupID;
  LdtkFieldMap fields;
  std::vector<std::string> tags;

  LdtkField& getField(HashedString name) { return fields.get(name); }
};

struct LdtkLayer {
  std::string identifier;
  TileVector size;  // in cells
  std::string type;  // "Entities", "Tiles", "IntGrid", or another kind listed without content
  std::vector<LdtkTile> tiles;
  absl::flat_hash_set<TileVector, TileVectorHash> preserved;  // cells world generation leaves alone
  std::vector<LdtkEntity> entities;
  std::vector<int32_t> grid;  // size.x * size.y, row-major
};

struct LevelRelationship {
  std::string name;
  IntRange distance;
};

struct LdtkLevel {
  std::string identifier;
  int32_t uid = 0;
  TileVector size;
  LdtkFieldMap fields;
  int32_t type = 0;    // PointOfInterestType
  int32_t biomes = 0;  // BiomeType bits
  int32_t impact = 0;  // PointOfInterestImpact
  std::vector<LevelRelationship> relationships;
  IntRange quantity;
  std::string groupID;
  bool onSurface = false;
  std::vector<HashedString> tags;
  std::vector<LdtkLayer> layers;  // every layer; the entity layer without its entities
  LdtkLayer entities;
  LdtkLayer foliage;
  LdtkLayer transport;
  LdtkLayer ground;
  LdtkLayer backwall;

  LdtkField& getField(HashedString name) { return fields.get(name); }
  bool hasTag(HashedString tag) const;
};

struct LdtkWorld {
  uint32_t id = 0;
  std::string path;  // not visible to scripts
  int32_t worldGridWidth = 0;
  int32_t worldGridHeight = 0;
  std::string worldLayout;
  std::vector<std::shared_ptr<LdtkLevel>> levels;
};

// Reads the JSON text of a level file; `path` names the file in log lines. Throws (the JSON
// library's errors, std::runtime_error) on the structural faults above; the caller keeps
// whatever it had. Main thread only: it looks up prefabs and Lua enum tables.
LdtkWorld readLdtk(std::string_view json, const std::string& path);

// The IntRange a "BackwallDensity" value gives backwall tiles, for values 0 to 3.
inline constexpr IntRange BackwallDensities[] = {{1, 1}, {300, 500}, {750, 1000}, {1500, 2000}};

}  // namespace torvo
