// The light computation of a frame: the window, the sources and the spreading, all on the CPU.

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/image/Atlases.h"
#include "core/image/Blend.h"
#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileMap.h"
#include "profiler/Profiler.h"
#include "system/lighting/LightingLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvo {

namespace {

// Red sits in the lowest byte: (255, 128, 0, 255) gives 0xFF0080FF. The value serves both as the
// cell format of colorGrid and as the key by which colours are compared and sorted.
uint32_t packed(const Color& c) { return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{c.a} << 24; }

// A neighbour's offset and the factor on the opacity paid to reach it; diagonals cost half as much
// again, which rounds the light's outline.
struct Step {
  int32_t dx, dy;
  float factor;
};
constexpr Step Neighbours[8] = {{0, -1, 1.0f}, {1, -1, 1.5f}, {1, 0, 1.0f}, {1, 1, 1.5f},
                                {0, 1, 1.0f},  {-1, 1, 1.5f}, {-1, 0, 1.0f}, {-1, -1, 1.5f}};

int32_t ceilDiv(int32_t a, int32_t b) { return static_cast<int32_t>(std::ceil(static_cast<double>(a) / b)); }

}  // namespace

// Order matters here. The window fixes the cell numbering, tiles set the opacities that entities
// then raise, and the ambient pass has to finish before the coloured ones mix their levels into
// levelGrid.
void LightingLayer::compute(const PixelRect& view) {
  profiler::Zone zone("LightingLayer compute");
  computeWindow(view);
  const size_t cells = static_cast<size_t>(window_.width) * static_cast<size_t>(window_.height);
  // Only the window's cells are reset, so the grids must hold at least that many entries; anything
  // beyond is stale.
  std::fill_n(colorGrid.begin(), cells, 0u);
  std::fill_n(levelGrid.begin(), cells, 0);
  std::fill_n(opacityGrid.begin(), cells, uint8_t{0});
  sources_.clear();
  queue_.clear();
  if (cells == 0) return;
  collectTiles();
  collectEntities();
  ambientPass();
  colorPasses();
}

// Whole blocks of 16 tiles around the view with two to spare on each side, cut at the world's
// edge and at the texture (a wide, low view would otherwise make rows longer than it).
void LightingLayer::computeWindow(const PixelRect& view) {
  constexpr int32_t BlockPixels = BlockTiles * TilePixels;
  const int32_t blocksW = width_ / BlockTiles;
  const int32_t blocksH = height_ / BlockTiles;
  // With 256-pixel blocks, a view at x = 1000 and 1280 wide gives block 3 - 2 = 1 and 5 + 4 = 9
  // blocks: tiles 16 to 159, around the visible 62 to 142. The margin lets lights just outside the
  // view shine into it.
  const int32_t cx = view.x / BlockPixels - 2;
  const int32_t cy = view.y / BlockPixels - 2;
  window_.x = std::max(std::min(blocksW, cx), 0) * BlockTiles;
  window_.y = std::max(std::min(blocksH, cy), 0) * BlockTiles;
  window_.width = std::min(blocksW, ceilDiv(view.width, BlockPixels) + 4) * BlockTiles;
  window_.height = std::min(blocksH, ceilDiv(view.height, BlockPixels) + 4) * BlockTiles;
  // The start was clamped on its own, so the size is cut again to what remains of the world. A
  // view far past the edge ends with size 0, and compute then stops early.
  window_.width = std::max(std::min({window_.width, width_ - window_.x, TextureSize}), 0);
  window_.height = std::max(std::min({window_.height, height_ - window_.y, TextureSize}), 0);
}

void LightingLayer::collectTiles() {
  const uint32_t ambientPacked = packed(ambientColor);
  // If the exploration map does not match the world's size, no cell counts as explored; this also
  // keeps the index below within bounds.
  const bool exploredKnown = explored.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_);
  auto addSource = [&](int32_t cell, const TileData& data) {
    // Tile lights in the ambient colour are left out, so the ambient sources that ambientPass
    // finds come from entities.
    if (data.intensity > 0 && packed(data.lightColor) != ambientPacked) sources_.push_back({cell, data.intensity, data.lightColor});
  };
  for (int32_t y = window_.y; y < window_.y + window_.height; ++y) {
    for (int32_t x = window_.x; x < window_.x + window_.width; ++x) {
      const uint32_t world = foreground_.indexOf(x, y);
      // A skipped cell keeps opacity 0, which spread reads as a stop: light may reach its edge but
      // is not passed on.
      if (!exploredKnown || (explored[world] & ExploredState::Explored) == 0) continue;
      const int32_t c = cellOf(x, y);
      opacityGrid[static_cast<size_t>(c)] = OpenOpacity;
      const Tile& front = foreground_.getAtIndex(world);
      const TileData& data = front.data();
      addSource(c, data);
      // A solid tile hides the wall behind it, so neither the background's light nor the sky
      // counts here. A slope blocks half as much: opacity 40 becomes 20.
      if (data.solid && data.opacity != 0) {
        const bool sloped = (front.extra & TileExtraData::SLOPES) == TileExtraData::SLOPES;
        opacityGrid[static_cast<size_t>(c)] = sloped ? static_cast<uint8_t>(data.opacity >> 1) : data.opacity;
        continue;
      }
      const Tile& back = background_.get({x, y});
      if (back.isEmpty()) {
        // An open cell without a back wall, in a row up to the cutoff, is sky: it starts at the
        // full ambient level and is queued as a starting point for ambientPass.
        if (y <= ambientCuttoff) {
          levelGrid[static_cast<size_t>(c)] = ambient;
          queue_.push_back(c);
        }
      } else {
        opacityGrid[static_cast<size_t>(c)] = OpenOpacity;
        addSource(c, back.data());
      }
    }
  }
}

void LightingLayer::collectEntities() {
  EntityManager& manager = EntityManager::instance();
  const Rect pixels(static_cast<float>(window_.x * TilePixels), static_cast<float>(window_.y * TilePixels),
                    static_cast<float>(window_.width * TilePixels), static_cast<float>(window_.height * TilePixels));
  static const HashedString LightArea = HashString("light");
  static const HashedString IntensityValue = HashString("intensity");
  for (uint32_t id : spatial_.query(pixels)) {
    Entity* entity = manager.get(id);
    // The spatial index can still hold an id whose entity is gone.
    if (entity == nullptr) continue;
    if (const LightComponent* light = entity->find<LightComponent>()) {
      const TransformComponent& transform = entity->get<TransformComponent>();
      const RenderComponent& render = entity->get<RenderComponent>();
      const AtlasRegion* region = atlases::find(render.atlas);
      if (region == nullptr) continue;
      const auto meta = region->metas.find(LightArea);
      if (meta == region->metas.end()) continue;
      // The light sits where the sprite's "light" area is, measured from the sprite's top left
      // corner. A sprite without that area gives no light.
      const float px = transform.position.x - transform.origin.x + meta->second.bounds.x;
      const float py = transform.position.y - transform.origin.y + meta->second.bounds.y;
      // Rounds down, but a whole negative multiple of 16 lands one tile further left.
      const int32_t tx = px >= 0 ? static_cast<int32_t>(px / TilePixels) : -static_cast<int32_t>(-px / TilePixels) - 1;
      const int32_t ty = static_cast<int32_t>(py / TilePixels);
      uint8_t intensity = light->intensity;
      // An "intensity" value on the sprite's region overrides the component's.
      if (const auto value = region->values.find(IntensityValue); value != region->values.end()) {
        intensity = static_cast<uint8_t>(value->second);
      }
      // The query works on boxes, so an entity can touch the window while its light lies outside;
      // cellOf needs a tile within it.
      if (tx < window_.x || ty < window_.y || tx >= window_.x + window_.width || ty >= window_.y + window_.height) continue;
      if (light->needsExploration && (getExplorationState({tx, ty}) & ExploredState::Explored) == 0) continue;
      const int32_t c = cellOf(tx, ty);
      sources_.push_back({c, intensity, light->color});
      // Without this, a lamp in an unexplored cell would have opacity 0 and its light could not
      // leave the cell.
      opacityGrid[static_cast<size_t>(c)] = std::max(opacityGrid[static_cast<size_t>(c)], OpenOpacity);
    } else if (const OcclusionComponent* occlusion = entity->find<OcclusionComponent>()) {
      const TileRect& a = occlusion->area;
      const int32_t x0 = std::max(a.x, window_.x);
      const int32_t y0 = std::max(a.y, window_.y);
      const int32_t x1 = std::min(a.x + a.width, window_.x + window_.width);
      const int32_t y1 = std::min(a.y + a.height, window_.y + window_.height);
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          uint8_t& o = opacityGrid[static_cast<size_t>(cellOf(x, y))];
          o = std::max(o, occlusion->opacity);
        }
      }
    }
  }
}

void LightingLayer::ambientPass() {
  const uint32_t ambientPacked = packed(ambientColor);
  // Ambient-coloured sources join the sky cells already queued and leave the list, so that
  // colorPasses does not add them a second time.
  std::erase_if(sources_, [&](const LightSource& source) {
    if (packed(source.color) != ambientPacked) return false;
    int32_t& level = levelGrid[static_cast<size_t>(source.cell)];
    if (source.intensity > level) {
      level = source.intensity;
      queue_.push_back(source.cell);
    }
    return true;
  });
  spread(levelGrid);
  // levelGrid holds nothing but ambient light at this point. Once colorPasses has run, it holds
  // the strongest level of any colour.
  addColor(levelGrid, ambientPacked);
}

// One pass per distinct colour, in ascending order of the colour's value.
void LightingLayer::colorPasses() {
  // Sorting puts equal colours side by side, so each run can be handled as one pass. Within a pass
  // the strongest level wins, while passes add up: two red lamps reaching a cell with 60 and 100
  // give 100 red, and a blue one adds on top.
  std::sort(sources_.begin(), sources_.end(),
            [](const LightSource& a, const LightSource& b) { return packed(a.color) < packed(b.color); });
  const size_t cells = static_cast<size_t>(window_.width) * static_cast<size_t>(window_.height);
  size_t first = 0;
  while (first < sources_.size()) {
    const uint32_t color = packed(sources_[first].color);
    std::fill_n(workGrid.begin(), cells, 0);
    queue_.clear();
    size_t next = first;
    for (; next < sources_.size() && packed(sources_[next].color) == color; ++next) {
      const LightSource& source = sources_[next];
      int32_t& level = workGrid[static_cast<size_t>(source.cell)];
      if (source.intensity > level) {
        level = source.intensity;
        int32_t& best = levelGrid[static_cast<size_t>(source.cell)];
        best = std::max(best, level);
        queue_.push_back(source.cell);
      }
    }
    spread(workGrid);
    addColor(workGrid, color);
    first = next;
  }
  sources_.clear();
}

// Floods the levels outward from the queued cells. A cell is queued again whenever a stronger
// level reaches it. Each step costs at least 1, so levels fall along every path and the flood
// ends.
void LightingLayer::spread(std::vector<int32_t>& grid) {
  const int32_t w = window_.width;
  const int32_t h = window_.height;
  // Indexed rather than iterated, because push_back below may move the queue's storage.
  for (size_t head = 0; head < queue_.size(); ++head) {
    const int32_t p = queue_[head];
    // Read as signed, so opacities from 128 up turn negative and stop light like 0 does: 200
    // becomes -56.
    const auto opacity = static_cast<int8_t>(opacityGrid[static_cast<size_t>(p)]);
    if (opacity <= 0) continue;
    const int32_t cx = p % w;
    const int32_t cy = p / w;
    const int32_t v = grid[static_cast<size_t>(p)];
    for (const Step& step : Neighbours) {
      const int32_t nx = cx + step.dx;
      const int32_t ny = cy + step.dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const int32_t n = ny * w + nx;
      // The cost is the opacity of the cell being left, cut to a whole number: level 100 leaving
      // opacity 15 gives 85 straight and 100 - 22 = 78 diagonally.
      const int32_t candidate = v - static_cast<int32_t>(static_cast<float>(opacity) * step.factor);
      if (candidate <= grid[static_cast<size_t>(n)]) continue;
      grid[static_cast<size_t>(n)] = candidate;
      int32_t& best = levelGrid[static_cast<size_t>(n)];
      // Has no effect when grid is levelGrid itself, as in the ambient pass.
      best = std::max(best, candidate);
      queue_.push_back(n);
    }
  }
  queue_.clear();
}

void LightingLayer::addColor(const std::vector<int32_t>& levels, uint32_t color) {
  static const image::Blender add = image::getRgbaBlender(image::LayerBlendMode::Addition, true);
  const size_t cells = static_cast<size_t>(window_.width) * static_cast<size_t>(window_.height);
  for (size_t c = 0; c < cells; ++c) {
    const int32_t level = levels[c];
    // The level is the strength of the blend, held to 0 to 255. Larger levels still spread further
    // but colour no stronger.
    if (level != 0) colorGrid[c] = add(colorGrid[c], color, std::clamp(level, 0, 255));
  }
}

}  // namespace torvo
