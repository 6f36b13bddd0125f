// The JSON of a level file into an LdtkWorld. Every value is read with its JSON kind through
// at()/get(), so a missing key or a value of the wrong kind raises the JSON library's error and
// the whole read fails; values the engine uses as table indices are checked here and fail only
// their entity or field (see Ldtk.h).

#include "base/LuaState.h"
#include "base/log/Log.h"
#include "binding/Binding.h"
#include "core/Entity.h"
#include "core/Prefab.h"
#include "core/item/LootType.h"
#include "core/level/Ldtk.h"
#include "core/transport/TransportComponents.h"
#include "core/world/TileComponent.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <regex>
#include <stdexcept>

namespace torvo {
namespace {

using nlohmann::json;

// Relationship texts are searched with std::regex, whose matcher recurses once per character: a
// text of some ten thousand letters overflows the stack. Real ones are a name and two numbers.
constexpr size_t MaxRelationshipLength = 256;

// What a tileset's custom data says of one tile id.
struct TileEntry {
  // The tile type slot or transport tile id of the prefab, or PreserveId for a cell marker.
  uint8_t id = 0;
  uint8_t direction = static_cast<uint8_t>(TileDirection::Count);
  bool isFoliage = false;
};
// Shares the id range with real tiles: readTiles takes any entry with this id for a preserve
// marker, so no tile type or transport tile may use 255.
constexpr uint8_t PreserveId = 255;

// The field names the engine itself interprets, hashed once here instead of for each level. Other
// fields are kept in the maps as well but are given no meaning by the reader.
const HashedString Type = HashString("Type");
const HashedString Impact = HashString("Impact");
const HashedString GroupID = HashString("GroupID");
const HashedString Biomes = HashString("Biomes");
const HashedString Quantity = HashString("Quantity");
const HashedString Relationships = HashString("Relationships");
const HashedString Tags = HashString("Tags");
const HashedString OnSurface = HashString("OnSurface");
// The trailing underscore keeps the name apart from the class Prefab, which the reader uses too.
const HashedString Prefab_ = HashString("Prefab");

// Reads one file and is then discarded. The tileset table is filled first, then each level is
// built from its fields and layers with that table at hand. `level_` and `entity_` record where
// the reader currently is, so that reject and fail can say so without every method passing the
// names along. reject logs and lets the read go on; fail throws and ends it.
class Reader {
public:
  explicit Reader(const std::string& path) : path_(path) {}

  LdtkWorld read(std::string_view text);

private:
  // Logs a value that is left out, naming the file, the level (and entity) and the field.
  void reject(std::string_view field, std::string_view what) const {
    LOG_WARN << "Level file " << path_ << ", level \"" << level_ << "\"" << entity_ << ", field \"" << field
             << "\": " << what;
  }
  // The message names the level and entity but not the file, which only the caller of readLdtk can
  // add.
  [[noreturn]] void fail(std::string_view what) const {
    throw std::runtime_error(fmt::format("level \"{}\"{}: {}", level_, entity_, what));
  }

  void readTilesets(const json& defs);
  std::shared_ptr<LdtkLevel> readLevel(const json& source);
  void readLevelFields(LdtkLevel& level);
  void readEntities(const json& source, LdtkLevel& level);
  void readTiles(const json& source, LdtkLayer& layer);
  void applyBackwallDensity(const LdtkLayer& density, LdtkLevel& level);
  void readFields(const json& instances, LdtkFieldMap& fields);
  LdtkValue convert(const json& value, const std::string& type, const std::string& field);
  int32_t enumValue(std::string_view enumName, const std::string& key, const std::string& field);
  // The int32 elements of an array field; another kind of element fails the read.
  std::vector<int32_t> integers(const LdtkField& field);
  // The text elements of an array field; another kind of element fails the read.
  std::vector<std::string> texts(const LdtkField& field);

  // A reference, so the caller's string has to outlive the reader.
  const std::string& path_;
  std::string level_;
  std::string entity_;  // ", entity \"...\" at (x, y)" while an entity is read
  // Keyed by tileKey, since tile ids are unique only within their tileset.
  absl::flat_hash_map<uint64_t, TileEntry> tileEntries_;
};

uint64_t tileKey(int32_t tileset, int32_t tile) {
  // The tileset uid fills the upper 32 bits and the tile id the lower: tileset 3, tile 5 gives
  // 12884901893. Going through uint32_t first keeps a negative tile id from spreading its sign
  // into the upper half.
  return uint64_t{static_cast<uint32_t>(tileset)} << 32 | static_cast<uint32_t>(tile);
}

uint8_t directionOf(std::string_view name) {
  static constexpr std::pair<std::string_view, TileDirection> names[] = {
      {"vertical", TileDirection::Up}, {"horizontal", TileDirection::Right}, {"up", TileDirection::Up},
      {"right", TileDirection::Right}, {"down", TileDirection::Down},        {"left", TileDirection::Left}};
  // The match is exact, including case. An empty or unknown name ends as Count, meaning no
  // direction; "vertical" and "horizontal" are other words for up and right.
  for (const auto& [text, direction] : names) {
    if (text == name) return static_cast<uint8_t>(direction);
  }
  return static_cast<uint8_t>(TileDirection::Count);
}

// A JSON number as int32: an integer wraps to 32 bits, a floating-point number truncates and must
// lie in range (converting one that does not is undefined). Anything else fails the read.
int32_t toInt32(const json& value) {
  // For example, 4294967295 becomes -1.
  if (value.is_number_integer()) return static_cast<int32_t>(value.get<int64_t>());
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The limits lie one beyond the int32 range because truncation happens afterwards:
    // 2147483647.9 is accepted and becomes 2147483647. Written as a negation, the test also turns
    // away NaN.
    if (!(number > -2147483649.0 && number < 2147483648.0)) {
      throw std::out_of_range(fmt::format("number {} does not fit 32 bits", number));
    }
    return static_cast<int32_t>(number);
  }
  throw std::runtime_error(fmt::format("type must be number, but is {}", value.type_name()));
}

int32_t int32At(const json& object, const char* key) { return toInt32(object.at(key)); }

// A project saved with separate level files keeps each level's layers in a file of its own and
// null in their place; those files are not read, and a world without its layers would pass for an
// empty one, so the project is refused as a whole.
void refuseSeparateLevelFiles(const json& levels) {
  if (!levels.is_array()) return;
  for (const json& level : levels) {
    const auto layers = level.find("layerInstances");
    // Only an explicit null counts here. A level without the key passes and fails later in
    // readLevel, where at() reports the missing key.
    if (layers == level.end() || !layers->is_null()) continue;
    const auto file = level.find("externalRelPath");
    if (file != level.end() && file->is_string()) {
      throw std::runtime_error(fmt::format(
          "its levels are saved in separate level files, which are not read (the first is \"{}\"); save the project "
          "with its levels inside it",
          file->get<std::string>()));
    }
    const auto name = level.find("identifier");
    throw std::runtime_error(fmt::format("level \"{}\" has no layer instances (null)",
                                         name != level.end() && name->is_string() ? name->get<std::string>() : ""));
  }
}

// A project of several worlds keeps its levels in each world's own list and none at the top; one
// world's worth of points of interest is what a file holds here, and reading the top list alone
// would pass such a project for an empty one.
void refuseSeveralWorlds(const json& root) {
  const auto levels = root.find("levels");
  // A filled list at the top settles the matter, whatever "worlds" contains.
  if (levels != root.end() && levels->is_array() && !levels->empty()) return;
  const auto worlds = root.find("worlds");
  if (worlds == root.end() || !worlds->is_array()) return;
  for (const json& world : *worlds) {
    const auto inner = world.find("levels");
    // Worlds without levels are passed over. When all of them are empty nothing is refused, and
    // the file goes on to be read as a world without levels.
    if (inner == world.end() || !inner->is_array() || inner->empty()) continue;
    const auto name = world.find("identifier");
    throw std::runtime_error(fmt::format(
        "its levels are in a project of several worlds, which is not read (the first is \"{}\"); save the project "
        "as a single world",
        name != world.end() && name->is_string() ? name->get<std::string>() : ""));
  }
}

// The two refusals run before anything else is read, so that such a project gets a message saying
// how to save it and not a complaint about some missing key. The tilesets have to precede the
// levels, because readTiles looks up each placed tile in the table they fill.
LdtkWorld Reader::read(std::string_view text) {
  const json root = json::parse(text);
  refuseSeveralWorlds(root);
  if (const auto levels = root.find("levels"); levels != root.end()) refuseSeparateLevelFiles(*levels);
  readTilesets(root.at("defs"));

  LdtkWorld world;
  world.path = path_;
  world.worldGridWidth = int32At(root, "worldGridWidth") / 16;
  world.worldGridHeight = int32At(root, "worldGridHeight") / 16;
  world.worldLayout = root.at("worldLayout").get<std::string>();
  const json& levels = root.at("levels");
  // A "levels" that is present but not a list gives a world without levels; a missing one has
  // already thrown in the line above.
  if (!levels.is_array()) return world;
  for (const json& level : levels) world.levels.push_back(readLevel(level));
  return world;
}

// Each custom data text names the prefab a tile id stands for, optionally with a direction
// ("tile.brick, left"), or marks the cell "preserve".
void Reader::readTilesets(const json& defs) {
  for (const json& tileset : defs.at("tilesets")) {
    const int32_t uid = int32At(tileset, "uid");
    for (const json& data : tileset.at("customData")) {
      const int32_t tileId = int32At(data, "tileId");
      const std::string text = data.at("data").get<std::string>();
      if (text == "preserve") {
        tileEntries_[tileKey(uid, tileId)] = TileEntry{PreserveId, static_cast<uint8_t>(TileDirection::Count), false};
        continue;
      }
      const size_t comma = text.find(',');
      const std::string_view name = std::string_view(text).substr(0, comma);
      // Skips the comma and the space after it: in "tile.brick, left" the comma is at 10 and the
      // direction starts at 12. The size test keeps substr in range for a text that ends in its
      // comma, which then has no direction.
      const std::string_view direction =
          comma != std::string::npos && comma + 2 <= text.size() ? std::string_view(text).substr(comma + 2) : "";
      const HashedString prefabName = HashString(name);
      // An unknown prefab is passed over without a log line. The tile id gets no entry, so the
      // read fails in readTiles only if a level really places that tile.
      if (!Prefab::exists(prefabName)) continue;
      const Entity& prefab = *Prefab::get(prefabName);
      // A conveyor or pipe prefab has no tile type: its cell takes the transport tile id instead.
      uint8_t id = 0;
      if (const TileComponent* tile = prefab.find<TileComponent>()) id = tile->id;
      else if (const TransportComponent* transport = prefab.find<TransportComponent>()) id = transport->id;
      else continue;
      // When a tile id is listed twice in a tileset, the later text wins.
      tileEntries_[tileKey(uid, tileId)] = TileEntry{id, directionOf(direction), prefab.contains(hash_str32("foliage"))};
    }
  }
}

std::shared_ptr<LdtkLevel> Reader::readLevel(const json& source) {
  auto level = std::make_shared<LdtkLevel>();
  level->identifier = source.at("identifier").get<std::string>();
  // Set before the fields are read, so that every message from here on can name the level.
  level_ = level->identifier;
  level->uid = int32At(source, "uid");
  // Pixels to tiles, so a width of 250 gives 15 tiles.
  level->size = TileVector(int32At(source, "pxWid") / 16, int32At(source, "pxHei") / 16);
  // The fields must be in the map before readLevelFields, which picks the engine's own settings
  // out of it.
  readFields(source.at("fieldInstances"), level->fields);
  readLevelFields(*level);

  for (const json& instance : source.at("layerInstances")) {
    LdtkLayer layer;
    layer.identifier = instance.at("__identifier").get<std::string>();
    layer.type = instance.at("__type").get<std::string>();
    layer.size = TileVector(int32At(instance, "__cWid"), int32At(instance, "__cHei"));
    if (layer.type == "Entities") {
      // Copied before the entities are read: readEntities appends to level->entities, so the
      // `layer` that goes into `layers` stays without them, and copying afterwards would wipe them
      // out.
      level->entities = layer;
      readEntities(instance.at("entityInstances"), *level);
    } else if (layer.type == "Tiles") {
      // Fills `layer` itself, so the tiles end up both in `layers` and in the named member. A tile
      // layer with another identifier is found only in `layers`.
      readTiles(instance, layer);
      if (layer.identifier == "Foliage") level->foliage = layer;
      else if (layer.identifier == "Ground") level->ground = layer;
      else if (layer.identifier == "Backwall") level->backwall = layer;
      else if (layer.identifier == "Transport") level->transport = layer;
    } else if (layer.type == "IntGrid") {
      const json& values = instance.at("intGridCsv");
      if (!values.is_array()) throw std::runtime_error(fmt::format("intGridCsv must be a list, but is {}", values.type_name()));
      layer.grid.reserve(values.size());
      for (const json& value : values) layer.grid.push_back(toInt32(value));
      // Changes the quantities in level->backwall alone; the copy of the backwall already moved
      // into `layers` keeps {1, 1}.
      if (layer.identifier == "BackwallDensity") applyBackwallDensity(layer, *level);
    }
    level->layers.push_back(std::move(layer));
  }
  level_.clear();
  return level;
}

void Reader::readLevelFields(LdtkLevel& level) {
  // Missing, none, a list or another kind all fail alike, since a list leaves `value` unset. An
  // enum entry unknown to Lua does pass, as enumValue turns it into 0.
  const auto required = [&](HashedString name) {
    const LdtkField* field = level.fields.find(name);
    if (field == nullptr || !std::holds_alternative<int32_t>(field->value)) {
      fail(fmt::format("field \"{}\" must hold an integer", name.str()));
    }
    return std::get<int32_t>(field->value);
  };
  level.type = required(Type);
  level.impact = required(Impact);

  // Optional for a level, where none leaves the text empty; readEntities demands it of every
  // entity.
  if (const LdtkField* group = level.fields.find(GroupID); group != nullptr && !group->isNone()) {
    if (!std::holds_alternative<std::string>(group->value)) fail("field \"GroupID\" must hold a text");
    level.groupID = std::get<std::string>(group->value);
  }
  if (const LdtkField* biomes = level.fields.find(Biomes)) {
    // The listed biomes are combined as bits, so 1 and 4 give 5.
    for (int32_t bits : integers(*biomes)) level.biomes |= bits;
  }
  if (const LdtkField* quantity = level.fields.find(Quantity)) {
    const std::vector<int32_t> bounds = integers(*quantity);
    // An empty list leaves the default without a log line, and numbers after the second are
    // ignored.
    if (bounds.size() == 1) reject("Quantity", "needs two numbers (min, max); the level keeps {0, 0}");
    else if (bounds.size() >= 2) level.quantity = IntRange(bounds[0], bounds[1]);
  }
  if (const LdtkField* relationships = level.fields.find(Relationships)) {
    // Expects a name of letters, a space and two numbers: "caves [10, 40]" gives the name caves
    // and the distance 10 to 40. The pattern may match anywhere in the text, so words before the
    // name are dropped. It is static to be compiled only once.
    static const std::regex pattern(R"(([a-zA-Z]+) \[([0-9]+)\, ([0-9]+)\])", std::regex::ECMAScript);
    for (const std::string& text : texts(*relationships)) {
      if (text.size() > MaxRelationshipLength) {
        reject("Relationships", fmt::format("a text of {} bytes is longer than {}; ignored", text.size(),
                                            MaxRelationshipLength));
        continue;
      }
      std::smatch match;
      // A text of another form is skipped without a log line, for instance "cave2 [1, 5]", where a
      // digit stands between the letters and the space.
      if (!std::regex_search(text, match, pattern)) continue;
      int32_t bounds[2] = {};
      bool fits = true;
      for (int i = 0; i < 2; ++i) {
        // Group 1 is the name, so the two numbers are groups 2 and 3. The pattern admits digits
        // only, which leaves a number too large for int32_t, such as 99999999999, as the one way
        // from_chars can fail.
        const std::string digits = match[i + 2].str();
        fits = fits && std::from_chars(digits.data(), digits.data() + digits.size(), bounds[i]).ec == std::errc();
      }
      if (!fits) {
        reject("Relationships", fmt::format("\"{}\" has a distance beyond 32 bits; ignored", text));
        continue;
      }
      level.relationships.push_back(LevelRelationship{match[1].str(), IntRange(bounds[0], bounds[1])});
    }
  }
  if (const LdtkField* tags = level.fields.find(Tags)) {
    for (const std::string& text : texts(*tags)) level.tags.push_back(HashString(text));
  }
  if (const LdtkField* onSurface = level.fields.find(OnSurface); onSurface != nullptr && !onSurface->isNone()) {
    if (!std::holds_alternative<bool>(onSurface->value)) fail("field \"OnSurface\" must hold a boolean");
    level.onSurface = std::get<bool>(onSurface->value);
  }
}

void Reader::readEntities(const json& instances, LdtkLevel& level) {
  for (const json& source : instances) {
    LdtkEntity entity;
    entity.identifier = source.at("__identifier").get<std::string>();
    const json& grid = source.at("__grid");
    // "__grid" already counts cells, so nothing is divided by 16 here.
    entity.position = TileVector(toInt32(grid.at(0)), toInt32(grid.at(1)));
    // Set as soon as name and position are known, so that trouble in the fields below is reported
    // with the entity. It is cleared again at the end of each round, before the next entity or
    // layer is read.
    entity_ = fmt::format(", entity \"{}\" at ({}, {})", entity.identifier, entity.position.x, entity.position.y);
    readFields(source.at("fieldInstances"), entity.fields);
    for (const json& tag : source.at("__tags")) {
      if (tag.is_string()) entity.tags.push_back(tag.get<std::string>());
    }
    const LdtkField* group = entity.fields.find(GroupID);
    // An absent field, none and a list all fail here, while an empty text is accepted and leaves
    // groupID at its default.
    if (group == nullptr || !std::holds_alternative<std::string>(group->value)) {
      fail("field \"GroupID\" must hold a text");
    }
    const std::string& groupText = std::get<std::string>(group->value);
    if (!groupText.empty()) entity.groupID = HashString(groupText);

    bool valid = true;
    if (const LdtkField* prefabs = entity.fields.find(Prefab_)) {
      for (int32_t kind : integers(*prefabs)) {
        // The number indexes prefabTypeNames and comes from the file, so it is checked before use.
        // One bad kind drops the whole entity, not just that prefab, and the rest of the level is
        // still read.
        if (kind < 0 || static_cast<size_t>(kind) >= PrefabTypeCount) {
          reject("Prefab", fmt::format("{} is no prefab kind (0 to {}); the entity is left out", kind,
                                       PrefabTypeCount - 1));
          valid = false;
          break;
        }
        const HashedString name = prefabTypeNames[static_cast<size_t>(kind)];
        if (!Prefab::exists(name)) {
          LOG_FAIL << "Invalid entity (\"" << name << "\") specified in " << level.identifier << " at ("
                   << entity.position.x << ", " << entity.position.y << ")";
        }
        entity.prefabIDs.push_back(Prefab::getID(name));
      }
    }
    entity_.clear();
    if (valid) level.entities.entities.push_back(std::move(entity));
  }
}

// Turns placed tiles into LdtkTile records through the table from readTilesets. Cells marked
// "preserve" go into the layer's set of positions and produce no tile.
void Reader::readTiles(const json& source, LdtkLayer& layer) {
  const int32_t tileset = int32At(source, "__tilesetDefUid");
  for (const json& tile : source.at("gridTiles")) {
    const int32_t id = int32At(tile, "t");
    const auto entry = tileEntries_.find(tileKey(tileset, id));
    // No entry means that the custom data is missing, names an unknown prefab, or names one with
    // neither a tile nor a transport component.
    if (entry == tileEntries_.end()) {
      fail(fmt::format("layer \"{}\": tile {} of tileset {} has no custom data", layer.identifier, id, tileset));
    }
    const json& px = tile.at("px");
    const TileVector position(toInt32(px.at(0)) / 16, toInt32(px.at(1)) / 16);
    if (entry->second.id == PreserveId) {
      layer.preserved.insert(position);
      continue;
    }
    // Every tile starts with the quantity {1, 1}; applyBackwallDensity may later replace it for
    // backwall tiles.
    layer.tiles.push_back(LdtkTile{entry->second.id, entry->second.direction, position, IntRange(1, 1),
                                   entry->second.isFoliage});
  }
}

// Density values pick the backwall tiles' quantities; a backwall layer read after this one keeps
// its own.
void Reader::applyBackwallDensity(const LdtkLayer& density, LdtkLevel& level) {
  constexpr int32_t densities = static_cast<int32_t>(std::size(BackwallDensities));
  for (LdtkTile& tile : level.backwall.tiles) {
    const TileVector at = tile.position;
    // Row by row: in a grid 20 wide, the cell (3, 2) is value 43. It is computed before the bounds
    // are tested, in 64 bits so that odd coordinates or sizes from the file cannot overflow.
    const int64_t index = int64_t{density.size.x} * at.y + at.x;
    // The index alone would not do: in a grid 20 wide, x = 25 in row 0 would silently read the
    // cell (5, 1). The number of values is tested as well, because the file states the grid's size
    // and its values separately.
    if (at.x < 0 || at.y < 0 || at.x >= density.size.x || at.y >= density.size.y ||
        index >= static_cast<int64_t>(density.grid.size())) {
      reject("BackwallDensity",
             fmt::format("backwall tile ({}, {}) lies outside the {} x {} grid of {} values; it keeps {{1, 1}}", at.x,
                         at.y, density.size.x, density.size.y, density.grid.size()));
      continue;
    }
    const int32_t value = density.grid[static_cast<size_t>(index)];
    if (value < 0 || value >= densities) {
      reject("BackwallDensity", fmt::format("value {} at ({}, {}) is not 0 to {}; the tile keeps {{1, 1}}", value,
                                            at.x, at.y, densities - 1));
      continue;
    }
    // A value of 2, for example, gives the tile {750, 1000}.
    tile.quantity = BackwallDensities[value];
  }
}

void Reader::readFields(const json& instances, LdtkFieldMap& fields) {
  for (const json& instance : instances) {
    LdtkField field;
    field.identifier = instance.at("__identifier").get<std::string>();
    field.type = instance.at("__type").get<std::string>();
    const json& value = instance.at("__value");
    if (value.is_array()) {
      // "Array<Int>" holds values of type "Int".
      if (field.type.size() < 7) fail(fmt::format("field \"{}\" holds a list but its type is \"{}\"", field.identifier, field.type));
      // Cuts off "Array<" and ">": for "Array<Int>", 10 characters long, it takes 3 from position
      // 6. The length test above keeps the subtraction from wrapping below zero.
      field.type = field.type.substr(6, field.type.size() - 7);
      field.values.reserve(value.size());
      for (const json& element : value) field.values.push_back(convert(element, field.type, field.identifier));
    } else {
      field.value = convert(value, field.type, field.identifier);
    }
    // Added once complete, because the map files a field under its identifier. A name that occurs
    // twice keeps the later value.
    fields.push_back(field);
  }
}

LdtkValue Reader::convert(const json& value, const std::string& type, const std::string& field) {
  // Numbers and booleans go by their JSON kind before the declared type is considered: 3 is stored
  // as int32_t and 3.5 as float, whatever the field calls itself.
  if (value.is_number_integer()) return static_cast<int32_t>(value.get<int64_t>());
  if (value.is_number_float()) return value.get<float>();
  if (value.is_boolean()) return value.get<bool>();
  if (type == "Tile") {
    if (!value.is_object()) fail(fmt::format("field \"{}\" must hold a tile", field));
    // A tile field gives its rectangle in pixels, hence the division; a point field below already
    // counts in cells.
    return TileRect(int32At(value, "x") / 16, int32At(value, "y") / 16, int32At(value, "w") / 16, int32At(value, "h") / 16);
  }
  if (type == "Point") {
    if (!value.is_object()) fail(fmt::format("field \"{}\" must hold a point", field));
    return TileVector(int32At(value, "cx"), int32At(value, "cy"));
  }
  // Null ends up here for the remaining types and becomes none.
  if (!value.is_string()) return {};
  const std::string& text = value.get_ref<const std::string&>();
  if (type == "Color") {
    uint32_t rgb = 0;
    const char* digits = text.data() + 1;
    const char* end = text.data() + text.size();
    // Six hex digits must follow the '#', and from_chars has to use up all of them; comparing its
    // end pointer catches a stray letter such as in "#12G456". "#FF8000" gives 0xFF8000.
    if (text.size() != 7 || text[0] != '#' || std::from_chars(digits, end, rgb, 16).ptr != end) {
      reject(field, fmt::format("\"{}\" is no colour (#RRGGBB); the field has no value", text));
      return {};
    }
    return LdtkColor{rgb};
  }
  for (std::string_view prefix : {std::string_view("LocalEnum."), std::string_view("ExternEnum.")}) {
    // What follows the prefix is the name of the Lua table, and the text is the key in it: type
    // "LocalEnum.Biome" looks in the global Biome.
    if (type.starts_with(prefix)) return enumValue(std::string_view(type).substr(prefix.size()), text, field);
  }
  return text;
}

// The file names a Lua global: it is read raw, so no script code runs, and a missing table or
// entry is a logged 0. The engine's enum tables keep their values behind a read-only proxy, in the
// metatable's "__values".
int32_t Reader::enumValue(std::string_view enumName, const std::string& key, const std::string& field) {
  lua_State* L = luaState();
  // The branches below leave different numbers of values on the Lua stack; returning to this
  // height at the end clears them all.
  const int top = lua_gettop(L);
  lua_pushlstring(L, enumName.data(), enumName.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
  int32_t result = 0;
  if (!lua_istable(L, -1)) {
    reject(field, fmt::format("there is no enum table {}; the value is 0", enumName));
  } else {
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    // With nil on top, the enum table is at -2. lua_getmetatable pushes nothing when there is no
    // metatable, so the nil stays on top and is reported below as a missing entry.
    if (lua_isnil(L, -1) && lua_getmetatable(L, -2)) {
      lua_pushliteral(L, "__values");
      lua_rawget(L, -2);
      if (lua_istable(L, -1)) {
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
      } else {
        // Puts a plain nil on top, so that the test for a number below sees a missing entry in
        // this case as well.
        lua_pushnil(L);
      }
    }
    // Compares the exact type, because lua_isnumber would also accept a text that looks like a
    // number.
    if (lua_type(L, -1) == LUA_TNUMBER) {
      result = static_cast<int32_t>(binding::detail::toInteger(lua_tonumber(L, -1)));
    } else {
      reject(field, fmt::format("enum {} has no number for \"{}\"; the value is 0", enumName, key));
    }
  }
  lua_settop(L, top);
  return result;
}

// Looks at the elements of an array field only: a field holding a single value or none gives an
// empty list. A null element is not an integer and fails the read.
std::vector<int32_t> Reader::integers(const LdtkField& field) {
  std::vector<int32_t> result;
  result.reserve(field.values.size());
  for (const LdtkValue& value : field.values) {
    if (!std::holds_alternative<int32_t>(value)) fail(fmt::format("field \"{}\" must hold integers", field.identifier));
    result.push_back(std::get<int32_t>(value));
  }
  return result;
}

// Works like integers, for text elements.
std::vector<std::string> Reader::texts(const LdtkField& field) {
  std::vector<std::string> storage;
  for (const LdtkValue& value : field.values) {
    if (!std::holds_alternative<std::string>(value)) fail(fmt::format("field \"{}\" must hold texts", field.identifier));
    storage.push_back(std::get<std::string>(value));
  }
  return storage;
}

}  // namespace

// Each call has a Reader of its own, so no tileset entries carry over from one file to the next.
LdtkWorld readLdtk(std::string_view json, const std::string& path) { return Reader(path).read(json); }

}  // namespace torvo
