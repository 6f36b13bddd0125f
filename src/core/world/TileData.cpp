/*
 * Keeps the process-wide table of tile types and fills its slots from Lua definitions. A prefab id
 * gets a slot on first mention, through acquireIndex or load, and keeps it, so other code can
 * refer to a type before its definition is read. load then reads the definition key by key,
 * resolves the art and the draw keys of the adaptations, and ends by cutting the art into frames.
 * Everything goes through one shared table without locking, and tiles refer to it by slot number.
 */
#include "core/world/Tile.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/Prefab.h"
#include "core/world/TileArt.h"
#include "scripting/Sol.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace torvo {

const Tile Tile::boundary{Tile::Boundary, 0, 0, Tile::Recompute, 0, 0, 0, 0, 0};

namespace {

// `count` is the number of slots in use and so also the next slot to hand out; 0 means the table
// has not been set up.
struct TypeTable {
  TileData::Table slots;
  uint8_t count = 0;
};

// A function-local static, so the table exists even when another file's static initialisation asks
// for it first.
TypeTable& types() {
  static TypeTable table;
  return table;
}

// The first use of the table makes the boundary type solid, whichever entry point comes first.
void firstUse() {
  TypeTable& t = types();
  if (t.count != 0) return;
  // Starting at 1 keeps slot 0 from being handed out to a prefab.
  t.count = 1;
  t.slots[Tile::Boundary].solid = true;
}

// A Lua number cut to the integer width of T, as a C cast of the integer part would.
template <class T>
T truncated(double value) {
  // NaN and infinity give 0. The clamp keeps the cast to int64_t defined, and the last cast then
  // wraps: for uint8_t, 2.9 gives 2, 300 gives 44 and -1 gives 255.
  if (!std::isfinite(value)) return T{};
  const double limit = 9.0e18;
  const auto whole = static_cast<int64_t>(std::clamp(value, -limit, limit));
  return static_cast<T>(whole);
}

// Readers of one definition key: a value of another Lua type counts as absent.
class Definition {
public:
  explicit Definition(const binding::Object& table) : table_(table) {}

  binding::Object field(const char* key) const { return detail::fieldOf(table_, key); }

  std::optional<double> number(const char* key) const {
    binding::Object value = field(key);
    if (value.type() != LUA_TNUMBER) return std::nullopt;
    return value.as<double>();
  }
  // With no fallback an absent key leaves `to` as it was, so loading a type again keeps its
  // earlier value.
  template <class T>
  void integer(const char* key, T& to, std::optional<T> otherwise) const {
    if (auto value = number(key)) to = truncated<T>(*value);
    else if (otherwise) to = *otherwise;
  }
  void real(const char* key, float& to) const {
    if (auto value = number(key)) to = static_cast<float>(*value);
  }
  void boolean(const char* key, bool& to, bool otherwise) const {
    binding::Object value = field(key);
    to = value.type() == LUA_TBOOLEAN ? value.as<bool>() : otherwise;
  }
  std::optional<std::string> text(const char* key) const {
    binding::Object value = field(key);
    if (value.type() != LUA_TSTRING) return std::nullopt;
    return value.as<std::string>();
  }
  template <class T>
  std::optional<T> value(const char* key) const {
    // Both checks are needed: the value must be userdata and hold exactly what T asks for,
    // otherwise the caller's default applies.
    binding::Object value = field(key);
    if (value.type() != LUA_TUSERDATA || !value.is<T>()) return std::nullopt;
    return value.as<T>();
  }
  std::optional<uint32_t> prefab(const char* key) const {
    if (auto name = text(key)) return Prefab::getID(HashString(*name));
    return std::nullopt;
  }

private:
  binding::Object table_;
};

// Returns the prefab's slot, taking the next one if it has none. The search is linear and starts
// at 1, past the slot firstUse sets aside, so firstUse must have run. A full table throws before
// anything changes.
uint8_t findOrRegister(uint32_t entityID) {
  TypeTable& t = types();
  for (uint32_t slot = 1; slot < t.count; ++slot) {
    if (t.slots[slot].entityID == entityID) return static_cast<uint8_t>(slot);
  }
  if (t.count >= TileData::Slots) {
    throw std::runtime_error("The tile type table is full (" + std::to_string(TileData::Slots) +
                             " slots); entity " + std::to_string(entityID) + " gets no tile type");
  }
  const uint8_t slot = t.count++;
  t.slots[slot].entityID = entityID;
  return slot;
}

// The definition's "adaptations" value: its `items` map of adaptation index -> atlas key.
void readAdaptations(TileData& data, const binding::Object& adaptations, uint16_t material, uint8_t slot) {
  binding::Object items = detail::fieldOf(adaptations, "items");
  if (items.type() != LUA_TTABLE) return;
  lua_State* L = items.lua();
  items.push(L);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // The types are tested before converting, because Lua would also accept the string "3" as a
    // number, and lua_tostring would turn a number into a string in place.
    const bool numbered = lua_type(L, -2) == LUA_TNUMBER;
    const double index = numbered ? lua_tonumber(L, -2) : -1.0;
    const char* key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    // Index 3.0 passes and 3.5 does not; the -1 standing for a non-numeric key fails the lower
    // bound. A refused entry is logged and the tile's own art stays at that index.
    if (numbered && key != nullptr && index >= 0 && index < TileData::Adaptations && index == std::floor(index)) {
      const TileArt art = tileArt(tileAtlas(HashString(key)));
      data.adaptations[static_cast<size_t>(index)] = {art.texture, tileDrawKey(art.textureHandle, material)};
    } else {
      LOG_WARN << "Tile type " << static_cast<int>(slot) << ": adaptation entries are an index 0 to 15 and an atlas key";
    }
    // Drops the value only; lua_next needs the key to find the next entry.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

// A slot number past the table reads as the boundary type instead of indexing out of range.
const TileData& Tile::get(uint8_t slot) { return types().slots[slot < TileData::Slots ? slot : Boundary]; }

bool Tile::isSolid() const { return data().solid; }

// The live table and count, not copies. Neither accessor runs firstUse, so the count can still be
// 0 here.
TileData::Table& TileData::table() { return types().slots; }
uint8_t& TileData::count() { return types().count; }

// Takes back the solid mark that resetSlots sets and zeroes the count; the next acquireIndex or
// load then runs firstUse's setup again.
void TileData::reset() {
  resetSlots();
  types().slots[Tile::Boundary].solid = false;
  types().count = 0;
}

// Clears the contents but not the count, so numbering goes on from where it was; the boundary's
// solid mark must be restored because the loop wipes it too.
void TileData::resetSlots() {
  for (TileData& slot : types().slots) slot = TileData();
  types().slots[Tile::Boundary].solid = true;
}

uint8_t TileData::acquireIndex(uint32_t prefabID) {
  firstUse();
  return findOrRegister(prefabID);
}

// Fills the prototype's slot and returns it. Most absent keys fall back to a default; `drop`,
// `isSlopeable`, `speed`, `extra`, `illumination` and `friction` keep the slot's present value.
uint8_t TileData::load(Entity& prototype, uint16_t atlas, const binding::Object& definition) {
  firstUse();
  const uint8_t slot = findOrRegister(prototype.id);
  TileData& data = types().slots[slot];
  const Definition def(definition);

  if (auto drop = def.prefab("drop")) data.drop = *drop;
  data.loot = def.text("loot").value_or("");
  data.sample = def.prefab("sample").value_or(0);
  const std::optional<std::string> preview = def.text("preview");
  data.preview = preview ? HashString(*preview) : HashedString();
  data.atlas = atlas;
  def.integer<int16_t>("durability", data.durability, 0);
  def.boolean("solid", data.solid, true);
  // Defaults to the `solid` value read on the line above, so the two must stay in this order.
  def.boolean("needsSupport", data.needsSupport, data.solid);
  def.boolean("isFoliage", data.isFoliage, false);
  def.boolean("isFragile", data.isFragile, false);
  def.boolean("supportsTransport", data.supportsTransport, false);
  def.boolean("isSlopeable", data.isSlopeable, data.isSlopeable);
  def.integer<uint8_t>("priority", data.priority, 0);
  def.real("speed", data.speed);
  def.integer<uint8_t>("extra", data.extra, std::nullopt);
  uint8_t autotiling = 2;
  def.integer<uint8_t>("autotiling", autotiling, 2);
  data.autotiling = static_cast<AutotilingType>(autotiling);
  const PixelVector frameSize = def.value<PixelVector>("frameSize").value_or(PixelVector(20, 20));
  def.integer<uint8_t>("opacity", data.opacity, 128);
  def.integer<uint8_t>("intensity", data.intensity, 0);
  const Color white(255, 255, 255, 255);
  data.lightColor = def.value<Color>("lightColor").value_or(white);
  data.mapColor = def.value<Color>("mapColor").value_or(white);
  data.mapBackwallColor = def.value<Color>("mapBackwallColor").value_or(white);
  def.real("illumination", data.illumination);
  def.real("friction", data.friction);
  uint8_t drawLayer = 1;
  def.integer<uint8_t>("drawLayer", drawLayer, 1);
  data.drawLayer = static_cast<TileDrawLayer>(drawLayer);
  data.terrainSound = def.text("terrainSound").value_or("GENERIC");
  def.integer<uint8_t>("harvestSound", data.harvestSound, 0);
  def.integer<uint8_t>("maxBuildRadius", data.maxBuildRadius, 99);
  binding::Object tags = def.field("tags");
  if (tags.type() == LUA_TTABLE) {
    lua_State* L = tags.lua();
    tags.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      lua_pushvalue(L, -1);  // lua_tolstring turns a number into a string in place
      size_t length = 0;
      // Passing the length keeps tags with embedded zero bytes whole; values that are neither
      // strings nor numbers give null and are skipped.
      if (const char* tag = lua_tolstring(L, -1, &length)) data.tags.emplace(tag, length);
      // Pops the copy and the value, leaving the key for lua_next.
      lua_pop(L, 2);
    }
    lua_pop(L, 1);
  }

  // Every adaptation starts as the tile's own art; the definition's entries swap the texture only.
  const TileArt art = tileArt(atlas);
  const uint16_t material = tileMaterial();
  // The key holds the texture in the high half and the material in the low half: texture 5 with
  // material 3 gives 5 * 65536 + 3 = 327683.
  data.adaptations.fill({art.texture, tileDrawKey(art.textureHandle, material)});
  binding::Object adaptations = def.field("adaptations");
  if (adaptations.type() == LUA_TTABLE || adaptations.type() == LUA_TUSERDATA) {
    readAdaptations(data, adaptations, material, slot);
  }
  // Comes after `autotiling` has been stored, since cutFrames reads it to decide how many frames
  // to cut.
  data.cutFrames(art.rect, art.illumRect, frameSize);
  return slot;
}

void TileData::cutFrames(const PixelRect& region, const PixelRect& illumRegion, PixelVector frameSize) {
  const int32_t fw = frameSize.x;
  const int32_t fh = frameSize.y;
  // Centres the frame on a 16-pixel cell: a 20 x 20 frame gives an offset of (-2, -2).
  offset = PixelVector(-((fw - 16) / 2), -((fh - 16) / 2));
  // Guards the divisions below against a zero size.
  if (fw <= 0 || fh <= 0) {
    LOG_WARN << "Tile type of entity " << entityID << " has the frame size " << fw << " x " << fh << ": it has no frames";
    frame_count = 0;
    variant_count = 0;
    frames.clear();
    illumFrames.clear();
    return;
  }
  const bool illuminated = illumRegion.width != 0 || illumRegion.height != 0;
  frame_count = static_cast<uint8_t>(std::clamp(region.width / fw, 0, 255));
  // Every three rows of frames make one variant, rounded up, and illuminated art divides by three
  // once more. With 20 x 20 frames a 240 x 180 region has 12 columns and 9 rows: 3 variants, or 1
  // when illuminated.
  float variants = std::ceil(static_cast<float>(region.height / fh) / 3.0f);
  if (illuminated) variants = std::ceil(variants / 3.0f);
  variant_count = static_cast<uint8_t>(std::clamp(variants, 0.0f, 255.0f));
  // For that region with autotiling, 3 * 12 * 3 = 108 frames, or 1 * 12 * 3 = 36 when illuminated.
  const int32_t n = variant_count * frame_count * (autotiling != AutotilingType::NEVER ? 3 : 1);

  auto cut = [&](const PixelRect& from, std::vector<PixelRect>& into) {
    into.clear();
    into.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // Frames run left to right, then down: with 12 columns, frame 13 is column 1 of row 1. A
      // frame_count of 0 makes n 0, so the modulo is never reached.
      into.push_back({from.x + fw * (i % frame_count), from.y + fh * (i / frame_count), fw, fh});
    }
  };
  cut(region, frames);
  // Cut with the same n and order, so one index picks matching rectangles in both lists.
  if (illuminated) cut(illumRegion, illumFrames);
}

}  // namespace torvo
