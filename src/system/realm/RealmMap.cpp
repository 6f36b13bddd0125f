/*
 * Keeps the world map as two grids of packed cells: mapMemory follows the real tiles, and shownMap
 * receives copies of it for the areas requested in visibleAreas. A cell combines an id, a kind and
 * a seen mark, and the map's material looks up the colour in a small colormap texture. Tile and
 * entity changes rewrite cells and widen a range of dirty rows; drawing uploads that range just
 * before the map sprite, so changes gather while the layer is inactive. initialize has to run
 * first, as it sizes both grids.
 */
#include "system/realm/RealmMap.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"
#include "core/Entity.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "core/transport/TransportTile.h"
#include "core/world/TileMap.h"
#include "profiler/Profiler.h"
#include "system/layers/SectionBytes.h"
#include "system/lighting/LightingLayer.h"
#include "system/realm/TransportTiles.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace torvo {

namespace {

constexpr uint32_t PlantCid = hash_str32("plant");
constexpr int32_t ColormapWidth = 255;
constexpr int32_t ColormapHeight = 4;

// Red goes into the lowest byte, so on a little-endian machine the bytes lie in memory as R, G, B,
// A, as RGBA8 expects. Color(0x85, 0x8A, 0xBA, 0xFF) becomes 0xFFBA8A85.
uint32_t packed(const Color& c) { return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{c.a} << 24; }

// The checks run in this order so that the type is asked only of a handle that is valid and
// current.
bool isTexture(ResourceHandle handle) {
  return handle.isValid() && resource::isCurrent(handle) && resource::typeOf(handle) == resource::ResourceType::Texture;
}

// A region can outlive its GPU texture, as ~RealmMap clears the handle and leaves the region
// registered; such a region counts as having none.
bool hasTexture(uint16_t region) {
  const AtlasRegion* found = atlases::find(region);
  return found != nullptr && isTexture(found->textureHandle) &&
         resource::getTexture(found->textureHandle).handle != resource::NoGpuHandle;
}

// A texture of RGBA8 texels registered as a region of its whole size.
uint16_t registerTexture(const char* key, int32_t width, int32_t height, const void* texels, uint16_t* gpuTexture = nullptr) {
  // Four bytes per texel, so the 255 x 4 colormap takes 4080. Without texels the texture starts
  // with no contents given, as for the map itself, which upload fills.
  const gpu::Memory* memory = texels != nullptr ? gpu::copy(texels, static_cast<uint32_t>(width * height * 4)) : nullptr;
  const gpu::TextureHandle texture = gpu::createTexture2D(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                                          gpu::TextureFormat::RGBA8, RealmMap::SamplerFlags, memory);
  if (gpuTexture != nullptr) *gpuTexture = texture.idx;
  const ResourceHandle handle =
      resource::registerTexture({texture.idx, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
  return atlases::registerRegion(HashString(key), "", handle, PixelRect(0, 0, width, height));
}

// Row = kind, column = id.
std::vector<uint32_t> colormap() {
  std::vector<uint32_t> texels(ColormapWidth * ColormapHeight, 0);
  const TileData::Table& tiles = TileData::table();
  const auto& lines = TransportTileData::getTable();
  for (int32_t id = 0; id < ColormapWidth; ++id) {
    texels[static_cast<size_t>(id)] = packed(tiles[static_cast<size_t>(id)].mapColor);
    texels[static_cast<size_t>(ColormapWidth + id)] = packed(tiles[static_cast<size_t>(id)].mapBackwallColor);
    texels[static_cast<size_t>(2 * ColormapWidth + id)] = packed(lines[static_cast<size_t>(id)].mapColor);
  }
  // Set after the loop, since it replaces the colour of tile 0: a cell of value 0 is an empty one
  // and reads this texel. The two texels of the last row belong to placed entities, id 0 for
  // ordinary ones and id 1 for plants.
  texels[0] = packed(Color(0x85, 0x8A, 0xBA, 0xFF));
  texels[3 * ColormapWidth] = packed(Color(0xE1, 0x8E, 0x35, 0xFF));
  texels[3 * ColormapWidth + 1] = packed(Color(0x51, 0xD2, 0x51, 0xFF));
  return texels;
}

}  // namespace

// Negative sizes become 0, so the cell counts computed from them cannot wrap round.
RealmMap::RealmMap(TileVector size) : width(std::max(size.x, 0)), height(std::max(size.y, 0)) {}

// The layer goes first, so that no draw can reach a map half torn down. The GPU texture is freed
// only while the renderer is still running.
RealmMap::~RealmMap() {
  layer_.reset();
  Renderer* renderer = Renderer::instance();
  if (gpuTexture_ == resource::NoGpuHandle || renderer == nullptr || !renderer->isInitialized()) return;
  if (AtlasRegion* region = atlases::find(mapRegion_); region != nullptr && isTexture(region->textureHandle)) {
    resource::TextureResource& texture = resource::getTexture(region->textureHandle);
    // Cleared only if the region still shows this map's texture: another map may have registered
    // its own under the same key.
    if (texture.handle == gpuTexture_) texture.handle = resource::NoGpuHandle;
  }
  gpu::destroy(gpu::TextureHandle{gpuTexture_});
}

void RealmMap::initialize(uint16_t layer) {
  layer_ = OwnedLayer(layer, RenderPassTypes::UI,
                      [this](Renderer& renderer, RenderLayer&, const PixelRect& view) { draw(renderer, view); });
  layer_.setActive(false);
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Sized before the renderer check, so the map keeps its memory without a renderer too. Cells
  // already present, for instance from deserialize, are kept.
  shownMap.resize(cells, 0);
  mapMemory.resize(cells, 0);
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr || !renderer->isInitialized() || cells == 0) return;
  // A colormap that still has its GPU texture is used again; the destructor frees only the map's
  // own texture.
  const uint16_t colors = atlases::tryGet(HashString("realm_map_colormap"));
  const uint16_t colormapRegion = colors != atlases::None && hasTexture(colors)
                                      ? colors
                                      : registerTexture("realm_map_colormap", ColormapWidth, ColormapHeight, colormap().data());
  mapRegion_ = registerTexture("realm_map", width, height, nullptr, &gpuTexture_);
  // The new texture holds nothing yet, so the next upload must send the whole image.
  uploadedOnce_ = false;
  ensureBlackness();
  if (Material* material = renderer->getMaterial(renderer->getMaterialHandle(HashString("realm_map")))) {
    material->setSampler(HashString("colormap"), colormapRegion, 1, 0, SamplerFlags);
    material->setUniform(HashString("tileCount"), static_cast<float>(ColormapWidth), static_cast<float>(ColormapHeight));
  }
}

// The backdrop of the map is a sprite of "blackness" coloured by its material: a region without
// an image gets a 1 x 1 white one.
void RealmMap::ensureBlackness() {
  const uint16_t blackness = atlases::get(HashString("blackness"));
  if (hasTexture(blackness)) return;
  const uint32_t white = 0xFFFFFFFF;
  registerTexture("blackness", 1, 1, &white);
}

void RealmMap::center() {
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr) return;
  const Rect& v = renderer->getViewport(RenderPassTypes::Main);
  scale = 4.0f;
  // With a viewport at x 1000 and 800 wide, position.x is -(1000 + 400 - 800) * 0.25 = -150.
  position = Vector(-(v.x + 0.5f * v.width - v.width) * 0.25f, -(v.y + 0.5f * v.height - v.height) * 0.25f);
}

// Keeps the tile under the point in place. With position 0, point 100 and scale going from 4 to 8,
// position becomes -100, and the point is over tile 25 before and after. Both axes divide by the
// old scale, so scale is set last and must not be 0.
void RealmMap::zoomOnPosition(const Vector& point, float newScale) {
  const float dx = point.x - position.x;
  const float dy = point.y - position.y;
  position.x -= dx / scale * newScale - dx;
  position.y -= dy / scale * newScale - dy;
  scale = newScale;
}

// The inverse of the placement in draw. The result is not limited to the map, so callers must
// check it before using it as an index.
TileVector RealmMap::getTilePositionAt(const Vector& point) const {
  return TileVector(static_cast<int32_t>((point.x - position.x) / scale), static_cast<int32_t>((point.y - position.y) / scale));
}

// Clamps both corners rather than the size: x -3 with width 5 leaves x 0 and width 2. An area
// wholly outside comes back with a width or height of 0, which the loops over it skip.
TileRect RealmMap::clip(const TileRect& area) const {
  const int32_t x0 = std::clamp(area.x, 0, width);
  const int32_t y0 = std::clamp(area.y, 0, height);
  const int32_t x1 = std::clamp(area.x + std::max(area.width, 0), 0, width);
  const int32_t y1 = std::clamp(area.y + std::max(area.height, 0), 0, height);
  return TileRect(x0, y0, x1 - x0, y1 - y0);
}

void RealmMap::markDirty(int32_t y0, int32_t y1, bool shown) {
  int32_t* range = shown ? shownDirty_ : memoryDirty_;
  // Equal ends mean an empty range, which is replaced and not merged, or row 0 would be drawn in
  // each time. Ranges are half-open and have no gaps: rows 10 to 12 and then 40 to 41 give 10 to
  // 41.
  if (range[0] == range[1]) {
    range[0] = y0;
    range[1] = y1;
  } else {
    range[0] = std::min(range[0], y0);
    range[1] = std::max(range[1], y1);
  }
}

// Light is recorded before the visible areas are copied, so shownMap receives cells with their new
// seen marks in the same call.
void RealmMap::update(const LightingLayer& lighting) {
  profiler::Zone zone("RealmMap update");
  const TileRect& window = lighting.window();
  if (mapMemory.size() == static_cast<size_t>(width) * static_cast<size_t>(height)) {
    const size_t cells = static_cast<size_t>(window.width) * static_cast<size_t>(window.height);
    for (size_t c = 0; c < cells && c < lighting.levelGrid.size(); ++c) {
      if (lighting.levelGrid[c] == 0) continue;
      // The grid is stored row by row: in a window at x 50 and 20 wide, c = 45 is column 55 in the
      // window's third row.
      const int32_t x = window.x + static_cast<int32_t>(c % static_cast<size_t>(window.width));
      const int32_t y = window.y + static_cast<int32_t>(c / static_cast<size_t>(window.width));
      if (x >= width || y >= height) continue;
      uint32_t& cell = mapMemory[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
      // Only ever adds the mark, so a cell that turns dark again stays seen.
      cell |= realmCell(0, 0, 1);
    }
    if (cells > 0) markDirty(window.y, std::min(window.y + window.height, height), false);
  }
  const size_t rowLength = static_cast<size_t>(width);
  if (shownMap.size() == mapMemory.size()) {
    for (const TileRect& requested : visibleAreas) {
      const TileRect area = clip(requested);
      if (area.width == 0 || area.height == 0) continue;
      for (int32_t y = area.y; y < area.y + area.height; ++y) {
        const size_t first = static_cast<size_t>(area.x) + static_cast<size_t>(y) * rowLength;
        std::copy_n(mapMemory.begin() + static_cast<std::ptrdiff_t>(first), area.width, shownMap.begin() + static_cast<std::ptrdiff_t>(first));
      }
      markDirty(area.y, area.y + area.height, true);
    }
  }
  // Requests last for one update, even when the grids were not ready to serve them.
  visibleAreas.clear();
}

// Rebuilds one cell from the current tiles: foreground hides transport, which hides background. A
// placed entity hides all three, so its cell is left alone until handleEntityRemoved clears the
// kind. Indexes past the grid are ignored, which covers calls made before initialize.
void RealmMap::recompute(uint32_t index, const TileMap& foreground, const TileMap& background, const TransportTiles* transport) {
  if (index >= mapMemory.size()) return;
  uint32_t& cell = mapMemory[index];
  if (((cell >> 8) & 0xFF) == RealmKind::Placed) return;
  const auto seen = static_cast<uint8_t>(cell >> 24);
  const Tile& front = foreground.getAtIndex(index);
  const uint8_t line = transport != nullptr ? transport->idAt(index) : 0;
  const Tile& back = background.getAtIndex(index);
  if (!front.isEmpty()) {
    cell = realmCell(front.id, RealmKind::Foreground, seen);
  } else if (line != 0) {
    cell = realmCell(line, RealmKind::Transport, seen);
  } else if (!back.isEmpty()) {
    cell = realmCell(back.id, RealmKind::Background, seen);
  } else {
    // An empty cell is plain 0, seen mark included.
    cell = 0;
  }
  const auto y = static_cast<int32_t>(index / static_cast<uint32_t>(std::max(width, 1)));
  markDirty(y, y + 1, false);
}

// A position listed in several change lists does no harm, because recompute reads the present
// state of the three layers instead of the change itself.
void RealmMap::handleTileChanges(const TileMap& foreground, const TileMap& background, const TransportTiles* transport) {
  auto at = [this](const TileVector& p) -> int64_t {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return -1;
    return static_cast<int64_t>(p.x) + static_cast<int64_t>(p.y) * width;
  };
  auto apply = [&](const TileVector& p) {
    if (const int64_t index = at(p); index >= 0) recompute(static_cast<uint32_t>(index), foreground, background, transport);
  };
  for (const ChangedTile& changed : foreground.getChanged()) apply(changed.position);
  if (transport != nullptr) {
    for (size_t i = 0, count = transport->changeCount(); i < count; ++i) apply(transport->changeAt(i));
  }
  for (const ChangedTile& changed : background.getChanged()) apply(changed.position);
}

void RealmMap::handleEntityPlaced(const Entity& entity, const TileRect& requested) {
  const TileRect area = clip(requested);
  // The id picks one of the two colours in the last colormap row.
  const uint8_t id = entity.contains(PlantCid) ? 1 : 0;
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    for (int32_t x = area.x; x < area.x + area.width; ++x) {
      uint32_t& cell = mapMemory[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
      // Keeps the seen mark, so building over a cell neither reveals nor hides it.
      cell = realmCell(id, RealmKind::Placed, static_cast<uint8_t>(cell >> 24));
    }
  }
  if (area.height > 0) markDirty(area.y, area.y + area.height, false);
}

void RealmMap::handleEntityRemoved(const TileRect& requested, const TileMap& foreground, const TileMap& background,
                                   const TransportTiles* transport) {
  const TileRect area = clip(requested);
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    for (int32_t x = area.x; x < area.x + area.width; ++x) {
      const size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
      // Has to come before recompute, which returns early while the cell still counts as placed.
      mapMemory[index] &= ~realmCell(0, 0xFF, 0);  // no longer a placed entity
      recompute(static_cast<uint32_t>(index), foreground, background, transport);
    }
  }
}

void RealmMap::initializeTrueMemory(const TileMap& foreground, const TileMap& background, const TransportTiles* transport,
                                    bool seen) {
  for (uint32_t index = 0; index < mapMemory.size(); ++index) {
    recompute(index, foreground, background, transport);
    // Recompute keeps an old mark or drops it, so the mark is set afterwards, to the same value
    // for the whole map.
    mapMemory[index] = (mapMemory[index] & 0x00FFFFFFu) | realmCell(0, 0, seen ? 1 : 0);
  }
  markDirty(0, height, false);
}

// Writes mapMemory and then shownMap, each as a cell count followed by the raw cells; deserialize
// depends on that order.
void RealmMap::serialize(WriteStream& out) const {
  out.partition();
  for (const std::vector<uint32_t>* image : {&mapMemory, &shownMap}) {
    out.append(static_cast<uint32_t>(image->size()));
    out.write(image->data(), static_cast<uint32_t>(image->size() * sizeof(uint32_t)));
  }
  out.merge();
}

bool RealmMap::deserialize(ReadStream& in) {
  in.partition();
  const uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // Both images are read into temporaries, so a failure in the second leaves the current map
  // untouched.
  std::array<std::vector<uint32_t>, 2> images;
  for (std::vector<uint32_t>& image : images) {
    const uint32_t count = in.read<uint32_t>();
    // The count is checked against the world and the bytes left before anything is allocated. A
    // 200 x 100 world needs exactly 20000 cells, or 80000 bytes, per image.
    if (in.failed() || count != cells || sectionBytesLeft(in) < uint64_t{count} * sizeof(uint32_t)) {
      LOG_FAIL << "Realm map section holds " << count << " cells (" << sectionBytesLeft(in) << " bytes) where the world has "
               << cells << ": the map is not loaded";
      // The failure path closes the section as well, as the normal path does after the loop.
      in.merge();
      return false;
    }
    image.resize(count);
    const uint8_t* bytes = in.readBytes(count * static_cast<uint32_t>(sizeof(uint32_t)));
    if (bytes != nullptr) std::memcpy(image.data(), bytes, image.size() * sizeof(uint32_t));
  }
  in.merge();
  mapMemory = std::move(images[0]);
  shownMap = std::move(images[1]);
  // The texture still shows the previous cells, and the dirty ranges know nothing of the loaded
  // ones.
  uploadedOnce_ = false;
  return true;
}

void RealmMap::upload() {
  if (gpuTexture_ == resource::NoGpuHandle) return;
  const std::vector<uint32_t>& image = renderTrue ? mapMemory : shownMap;
  if (image.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  int32_t* range = renderTrue ? memoryDirty_ : shownDirty_;
  int32_t y0 = range[0];
  int32_t y1 = range[1];
  // One texture serves both images, and a dirty range covers only changes to its own image, so
  // switching between them sends all rows.
  if (!uploadedOnce_ || uploadedTrue_ != renderTrue) {
    y0 = 0;
    y1 = height;
  }
  range[0] = range[1] = 0;
  uploadedOnce_ = true;
  uploadedTrue_ = renderTrue;
  if (y1 <= y0) return;
  // Whole rows are sent: for rows 10 to 12 of a map 200 wide, 1600 bytes starting at cell 2000.
  const size_t first = static_cast<size_t>(y0) * static_cast<size_t>(width);
  gpu::updateTexture2D(gpu::TextureHandle{gpuTexture_}, 0, static_cast<uint16_t>(y0), static_cast<uint16_t>(width),
                       static_cast<uint16_t>(y1 - y0),
                       gpu::copy(image.data() + first, static_cast<uint32_t>(static_cast<size_t>(y1 - y0) * width * 4)));
}

void RealmMap::draw(Renderer& renderer, const PixelRect& view) {
  profiler::Zone zone("RealmMap draw");
  Sprite backdrop(atlases::get(HashString("blackness")), Vector(static_cast<float>(view.x), static_cast<float>(view.y)));
  backdrop.scale = Vector(static_cast<float>(view.width), static_cast<float>(view.height));
  backdrop.material = renderer.getMaterialHandle(HashString("solid_color"));
  if (Material* material = renderer.getMaterial(backdrop.material)) {
    material->setUniform(HashString("color"), Color(24, 24, 24, 255));
  }
  renderer.draw(backdrop, 0);
  // Brings the texture up to date before the sprite that shows it is drawn. The second argument of
  // the draw calls rises from backdrop to map to grid lines.
  upload();
  Sprite map(mapRegion_, position);
  map.scale = Vector(scale, scale);
  map.material = renderer.getMaterialHandle(HashString("realm_map"));
  renderer.draw(map, 1);
  if (!gridLines) return;
  LineShape line;
  // The <= includes the line at 0 and, when the width is a multiple of GridSpacing, the one on the
  // far edge.
  for (int32_t k = 0; k <= width / GridSpacing; ++k) {
    const float x = position.x + static_cast<float>(GridSpacing * k) * scale;
    line.start = Vector(x, position.y);
    line.end = Vector(x, position.y + static_cast<float>(height) * scale);
    renderer.draw(line, 2);
  }
  for (int32_t k = 0; k <= height / GridSpacing; ++k) {
    const float y = position.y + static_cast<float>(GridSpacing * k) * scale;
    line.start = Vector(position.x, y);
    line.end = Vector(position.x + static_cast<float>(width) * scale, y);
    renderer.draw(line, 2);
  }
}

}  // namespace torvo
