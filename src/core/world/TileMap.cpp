/*
 * Holds the tile grid's reads, writes and change records. A recorded write checks its position,
 * invalidates the cell while it still has its old type, stores the old tile in a pending list,
 * changes the cell and invalidates again. Plain writes only change the cell. cleanup publishes the
 * pending lists once per frame, which gives readers a stable view of the previous frame's changes.
 * The grid is empty until initialize runs; until then reads give the boundary tile and writes
 * throw.
 */
#include "core/world/TileMap.h"

#include "core/image/Atlases.h"
#include "core/world/TileSegment.h"
#include "system/world/TileMapManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace torvo {

namespace {

[[noreturn]] void throwOutside(const char* what, const TileVector& p, const TileMap& map) {
  throw std::out_of_range(std::string("TileMap:") + what + ": position (" + std::to_string(p.x) + ", " +
                          std::to_string(p.y) + ") lies outside the map (" + std::to_string(map.width) + " x " +
                          std::to_string(map.height) + ")");
}

// `what` names the calling method in the message. The check keeps ids that have no slot out of the
// grid.
void checkType(const char* what, uint8_t id) {
  if (id >= TileData::Slots) {
    throw std::out_of_range(std::string("TileMap:") + what + ": tile type " + std::to_string(id) +
                            " is not a slot of the tile type table (0 to " + std::to_string(TileData::Slots - 1) + ")");
  }
}

}  // namespace

// A negative size becomes 0, so the later conversions to unsigned cannot turn it into a huge one.
TileMap::TileMap(TileVector size, uint16_t backLayer, uint16_t midLayer, uint16_t foreLayer)
    : width(std::max(size.x, 0)),
      height(std::max(size.y, 0)),
      backLayer(backLayer),
      midLayer(midLayer),
      foreLayer(foreLayer),
      drawLayers{backLayer, midLayer, foreLayer},
      renderTarget(atlases::get(HashString("main_pass"))) {}

TileMap::~TileMap() {
  *handle_ = nullptr;
  // The shared pointer is nulled before this, so holders of handle() already see the map as gone
  // while the rest is torn down.
  TileMapManager::forget(*this);
  clearSegments();
}

// Widens before multiplying so the product cannot overflow int32_t. Calling it again resets every
// cell.
void TileMap::initialize() { tiles.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Tile()); }

Tile& TileMap::cell(const TileVector& p) { return tiles[indexOf(p.x, p.y)]; }

TileArea TileMap::getArea(const TileRect& r) const {
  const int64_t x0 = std::max<int64_t>(r.x, 0);
  const int64_t y0 = std::max<int64_t>(r.y, 0);
  // The sums are made in 64 bits so a rectangle near the int32_t limit cannot wrap. A rectangle at
  // x = -2 with width 5 becomes x = 0 with width 3 on a map at least that wide.
  const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, width);
  const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, height);
  TileArea area;
  area.x = static_cast<int32_t>(x0);
  area.y = static_cast<int32_t>(y0);
  area.width = static_cast<int32_t>(std::max<int64_t>(0, x1 - x0));
  area.height = static_cast<int32_t>(std::max<int64_t>(0, y1 - y0));
  if (tiles.empty()) return area;
  area.tiles.reserve(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    const Tile* row = &tiles[indexOf(area.x, y)];
    area.tiles.insert(area.tiles.end(), row, row + area.width);
  }
  return area;
}

bool TileMap::isOpen(const TileRect& r) const {
  // Both ends count: a rectangle at (4, 4) with width 1 and height 0 tests cells (4, 4) and (5,
  // 4).
  for (int64_t y = r.y; y <= int64_t{r.y} + r.height; ++y) {
    for (int64_t x = r.x; x <= int64_t{r.x} + r.width; ++x) {
      const Tile& tile = get({static_cast<int32_t>(x), static_cast<int32_t>(y)});
      if (!tile.isEmpty() && tile.isSolid()) return false;
    }
  }
  return true;
}

bool TileMap::isOpen(const Rect& p) const {
  const float column = std::floor(p.x / 16.0f);
  const float row = std::floor(p.y / 16.0f);
  // At x = 8 and width 16 this is ceil(23.999 / 16) - 0 = 2 columns. The 0.001 absorbs float
  // rounding, so an edge that lands a hair past a cell border does not add a column.
  const float columns = std::ceil((p.x + p.width - 0.001f) / 16.0f) - column;
  const float rows = std::ceil((p.y + p.height - 0.001f) / 16.0f) - row;
  // NaN or infinite rectangles count as not open.
  if (!std::isfinite(column) || !std::isfinite(row) || !std::isfinite(columns) || !std::isfinite(rows)) return false;
  // Clamps first, because casting a float outside the int32_t range is undefined.
  auto whole = [](float v) { return static_cast<int32_t>(std::clamp(v, -2.0e9f, 2.0e9f)); };
  // The rectangle's cells, ends excluded: the TileRect form includes both ends.
  const int32_t x0 = whole(column), y0 = whole(row), nx = whole(columns), ny = whole(rows);
  for (int64_t y = y0; y < int64_t{y0} + ny; ++y) {
    for (int64_t x = x0; x < int64_t{x0} + nx; ++x) {
      const Tile& tile = get({static_cast<int32_t>(x), static_cast<int32_t>(y)});
      if (!tile.isEmpty() && tile.isSolid()) return false;
    }
  }
  return true;
}

bool TileMap::hasTag(const TileVector& p, const std::vector<std::string>& tags) const {
  // No tags asked for means no restriction; otherwise one matching tag is enough.
  if (tags.empty()) return true;
  const TileData& type = get(p).data();
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return type.hasTag(tag); });
}

void TileMap::invalidate(int32_t x, int32_t y) {
  // Positions outside are ignored, so callers can pass a whole neighbourhood without clipping it.
  if (!isValid({x, y}) || tiles.empty()) return;
  Tile& tile = tiles[indexOf(x, y)];
  // Types that never autotile keep the frame they have.
  if (tile.data().autotiling != AutotilingType::NEVER) tile.frame = Tile::Recompute;
  if (segments.empty()) return;
  const int32_t chunk = chunkOf(x, y);
  // The groups are found from the cell's present id, foliage and adaptation. A writer must
  // therefore call this before the change, for the groups the tile leaves, and after it, for those
  // it joins.
  invalidateGroup(chunk, tile.id, tile.adaptation);
  invalidateGroup(chunk, tile.foliage, tile.adaptation);
}

void TileMap::invalidateAround(const TileVector& p) {
  for (int32_t y = p.y - 2; y <= p.y + 2; ++y) {
    for (int32_t x = p.x - 2; x <= p.x + 2; ++x) invalidate(x, y);
  }
}

void TileMap::set(const TileVector& p, uint8_t id, uint16_t quantity) {
  if (!isValid(p) || tiles.empty()) throwOutside("set", p, *this);
  checkType("set", id);
  invalidate(p.x, p.y);
  Tile& tile = cell(p);
  // Stores the whole old tile, so readers can compare it with the cell's new content. Its frame
  // may already be marked for recompute by the call above.
  pendingChanged.push_back({p, tile});
  tile.id = id;
  tile.foliage = 0;
  tile.quantity = quantity;
  // Only the supporting-entity bit survives the change of type; the other bits come from the new
  // type.
  tile.extra = static_cast<uint8_t>((tile.extra & TileExtraData::SUPPORTING_ENTITY) | Tile::get(id).extra);
  invalidateAround(p);
}

void TileMap::destroy(const TileVector& p) {
  if (!isValid(p) || tiles.empty()) throwOutside("destroy", p, *this);
  // Recorded before invalidate, so this copy still has the frame the tile was drawn with; the
  // pendingChanged copy below is taken after it.
  pendingDestroyed.push_back({p, cell(p)});
  invalidate(p.x, p.y);
  Tile& tile = cell(p);
  pendingChanged.push_back({p, tile});
  tile.id = 0;
  tile.foliage = 0;
  tile.quantity = 0;
  tile.extra = static_cast<uint8_t>((tile.extra & TileExtraData::SUPPORTING_ENTITY) | Tile::get(0).extra);
  invalidateAround(p);
}

void TileMap::setFoliage(const TileVector& p, uint8_t foliage) {
  if (!isValid(p) || tiles.empty()) throwOutside("setFoliage", p, *this);
  checkType("setFoliage", foliage);
  invalidate(p.x, p.y);
  pendingChanged.push_back({p, cell(p)});
  cell(p).foliage = foliage;
  // Only this cell is invalidated, not its neighbours, unlike in set and destroy.
  invalidate(p.x, p.y);
}

void TileMap::setSupportTiles(const std::vector<TileVector>& positions, bool set, bool flag) {
  // Checks all positions first, so a bad one throws before any cell has changed.
  for (const TileVector& p : positions) {
    if (!isValid(p) || tiles.empty()) throwOutside("setSupportTiles", p, *this);
  }
  for (const TileVector& p : positions) {
    Tile& tile = cell(p);
    const bool marked = (tile.extra & TileExtraData::SUPPORTING_ENTITY) != 0;
    // Cells already in the wanted state are skipped, so repeated positions do nothing more and a
    // marked cell keeps its first support flag.
    if (set && !marked) {
      tile.extra |= TileExtraData::SUPPORTING_ENTITY;
      tile.setSupportFlag(flag);
      invalidate(p.x, p.y);
    } else if (!set && marked) {
      tile.extra &= static_cast<uint8_t>(~TileExtraData::SUPPORTING_ENTITY);
      tile.setSupportFlag(false);
      invalidate(p.x, p.y);
    }
  }
}

void TileMap::setFast(const TileVector& p, uint8_t id, uint8_t foliage, uint16_t quantity) {
  if (!isValid(p) || tiles.empty()) throwOutside("setFast", p, *this);
  setAtIndex(indexOf(p.x, p.y), id, foliage, quantity);
}

// Leaves frame, extra and adaptation as they are. The bound is the real tile count, so it also
// refuses everything on a grid not yet initialized.
void TileMap::setAtIndex(uint32_t index, uint8_t id, uint8_t foliage, uint16_t quantity) {
  if (index >= tiles.size()) {
    throw std::out_of_range("TileMap:setAtIndex: index " + std::to_string(index) + " lies outside the map (" +
                            std::to_string(tiles.size()) + " tiles)");
  }
  checkType("setAtIndex", id);
  checkType("setAtIndex", foliage);
  Tile& tile = tiles[index];
  tile.id = id;
  tile.foliage = foliage;
  tile.quantity = quantity;
}

void TileMap::setQuantity(const TileVector& p, uint16_t quantity) {
  if (!isValid(p) || tiles.empty()) throwOutside("setQuantity", p, *this);
  cell(p).quantity = quantity;
}

void TileMap::setAdaptation(int32_t x, int32_t y, uint8_t adaptation) {
  if (!isValid({x, y}) || tiles.empty()) throwOutside("setAdaptation", {x, y}, *this);
  if (adaptation >= TileData::Adaptations) {
    throw std::out_of_range("TileMap:setAdaptation: adaptation " + std::to_string(adaptation) + " is not 0 to 15");
  }
  // Draw groups depend on the adaptation, so a caller that wants a redraw must invalidate both
  // before and after this.
  cell({x, y}).adaptation = adaptation;
}

void TileMap::setFrame(const TileVector& p, uint8_t frame) {
  if (!isValid(p) || tiles.empty()) throwOutside("setFrame", p, *this);
  Tile& tile = cell(p);
  tile.frame = frame;
  // Drops edges computed for the earlier frame. A later invalidate marks the frame for recompute
  // again if the type autotiles.
  tile.setEdges(0);
}

void TileMap::cleanup() {
  // Replaces the last frame's records, so each one is visible for a single interval between calls.
  // A cell written twice has two records, the older first.
  changed = pendingChanged;
  pendingChanged.clear();
  destroyed = pendingDestroyed;
  pendingDestroyed.clear();
  ageSegments();
}

}  // namespace torvo
