/*
 * Keeps the process-wide table of transport tile definitions and fills it from prefab tables. A
 * prefab's registration finds or claims a slot, then derives texture, frames and previews from the
 * script's keys and the render component's atlas region. Grid cells store only the slot number and
 * look the definition up through it, so a slot must keep its meaning while cells refer to it.
 * Resetting the table returns it to the built-in slots and frees the rest for reuse.
 */
#include "core/transport/TransportTile.h"

#include "base/log/Log.h"
#include "core/Entity.h"
#include "core/behavior/LeafSettings.h"
#include "core/render/RenderComponent.h"
#include "core/world/TileArt.h"

#include <cmath>
#include <stdexcept>

namespace torvo {

namespace {

struct Table {
  std::array<TransportTileData, TransportTileData::Capacity> entries{};
  uint8_t count = 0;

  Table() { reset(); }
  void reset() {
    entries.fill(TransportTileData{});
    entries[TransportTileData::FluidSinkId].type = TransportTileType::FluidSink;
    entries[TransportTileData::FluidSourceId].type = TransportTileType::FluidSource;
    // Counts the reserved slots 0 to 2, so it is also the next free slot.
    count = 3;
  }
};

Table& table() {
  static Table instance;
  return instance;
}

uint16_t preview(const LeafSettings& read, const char* key) {
  if (!read.has(key)) return 0;
  return tileAtlas(read.name(key));
}

}  // namespace

const TransportTile TransportTile::empty{};

const TransportTileData& TransportTile::data() const { return TransportTileData::get(id); }

const TransportTileData& TransportTileData::get(size_t index) {
  // The bound is the table's capacity, not the number registered: an unused slot returns a default
  // definition, while index 255 throws.
  if (index >= Capacity) throw std::out_of_range("invalid array<T, N> subscript");
  return table().entries[index];
}

const std::array<TransportTileData, TransportTileData::Capacity>& TransportTileData::getTable() { return table().entries; }

uint8_t TransportTileData::count() { return table().count; }

void TransportTileData::reset() { table().reset(); }

uint8_t TransportTileData::add(const Entity& prefab, const RenderComponent& render, const binding::Table& definition) {
  Table& all = table();
  uint8_t slot = 0;
  // A prefab registered again keeps its slot, so ids already handed out stay valid. Id 0 is
  // excluded because the built-in slots carry it too and would otherwise be overwritten.
  for (uint8_t i = 1; i < all.count; ++i) {
    if (all.entries[i].entityID == prefab.id && prefab.id != 0) slot = i;
  }
  if (slot == 0) {
    // The last slot handed out is 254, after which count is 255 and still fits its uint8_t.
    if (all.count >= Capacity) {
      LOG_FAIL << "Cannot register the transport tile of prefab " << prefab.id << ": all " << Capacity
               << " transport tile slots are taken";
      return 0;
    }
    slot = all.count++;
  }
  TransportTileData& data = all.entries[slot];
  const LeafSettings read(definition);

  // "type" counts only as a whole number.
  data.type = static_cast<TransportTileType>(read.smallOr("type", 0));
  data.entityID = prefab.id;
  const TileArt art = tileArt(render.atlas);
  data.texture = art.texture;
  data.material = tileMaterial();
  // The GPU texture is found when a chunk is built (images load after prefabs); its resource slot
  // names it as well.
  data.groupId = tileDrawKey(art.texture.slot(), data.material);
  data.speed = static_cast<uint16_t>(read.whole("speed"));
  data.mapColor = read.has("mapColor") ? read.object<Color>("mapColor") : Color(255, 255, 255, 255);

  // Frames are 16-pixel squares running right from the region's corner: with x at 64, frame 2
  // starts at 96. Clearing first keeps a repeated registration from appending.
  auto frames = [&](uint32_t count) {
    data.frames.clear();
    for (uint32_t j = 0; j < count; ++j) {
      data.frames.push_back({art.rect.x + static_cast<int32_t>(16 * j), art.rect.y, 16, 16});
    }
  };
  auto directional = [&] {
    data.previews = {preview(read, "up_preview"), preview(read, "right_preview"), preview(read, "down_preview"),
                     preview(read, "left_preview")};
  };
  switch (data.type) {
    case TransportTileType::Tube:
      directional();
      frames(32);
      data.extraFrame = 16;
      break;
    case TransportTileType::Bypass:
    case TransportTileType::BypassOutput:
      frames(30);
      data.extraFrame = 8;
      break;
    case TransportTileType::Pipe:
    case TransportTileType::LargePipe: {
      const uint16_t vertical = preview(read, "vertical_preview");
      const uint16_t horizontal = preview(read, "horizontal_preview");
      // Opposite directions share a picture: getPreview finds the vertical one at 0 and 2, the
      // horizontal one at 1 and 3.
      data.previews = {vertical, horizontal, vertical, horizontal};
      frames(11);
      break;
    }
    case TransportTileType::PipeBypass:
    case TransportTileType::LargePipeBypass:
      directional();
      frames(6);
      break;
    case TransportTileType::Splitter:
      frames(8);
      data.extraFrame = 4;
      break;
    default:
      break;
  }
  return slot;
}

}  // namespace torvo
