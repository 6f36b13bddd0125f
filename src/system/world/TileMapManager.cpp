/*
 * Keeps the list of tile maps that need upkeep and ties each one to the renderer through layers.
 * The layer callbacks bring the map's chunks up to date and then queue their batches, so building
 * happens on demand during a pass. Both the list and the callbacks hold plain pointers to the map,
 * which is why forget has to run before the map is gone. A map's target and material are set
 * before add, because add decides from them which layers to create.
 */
#include "system/world/TileMapManager.h"

#include "base/log/Log.h"
#include "core/image/Atlases.h"
#include "core/world/TileMap.h"
#include "profiler/Profiler.h"
#include "system/render/Renderer.h"

#include <algorithm>

namespace torvo {

namespace {

std::vector<TileMap*>& maps() {
  // Created at first use, so the list exists no matter which static object asks for it first.
  static std::vector<TileMap*> list;
  return list;
}

TileBatch toBatch(const TileChunkBatch& built) {
  TileBatch batch;
  batch.owner = built.key;
  batch.texture = built.texture;
  batch.material = built.material;
  batch.vertices = built.vertexBuffer;
  batch.illuminationVertices = built.illumVertexBuffer;
  batch.illumination = built.illumination;
  batch.quadCount = built.quads;
  return batch;
}

// The first draw of a frame (the Illum pass comes before Main) builds what is missing; the second
// finds the chunks built.
void drawMap(Renderer& renderer, TileMap& map, const PixelRect& view, bool illumination) {
  map.draw(Rect(static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.width),
                static_cast<float>(view.height)));
  for (int32_t chunk : map.visibleChunks) {
    const auto segment = map.segments.find(chunk);
    if (segment == map.segments.end()) continue;
    for (const TileChunkBatch& built : segment->second.batches) {
      // In the Illum pass a batch without illuminated art is skipped; one without an art buffer is
      // skipped in both passes.
      if (illumination && built.illumVertexBuffer == 0xFFFF) continue;
      if (built.vertexBuffer == 0xFFFF) continue;
      renderer.drawTileBatch(toBatch(built));
    }
  }
}

void addLayers(Renderer& renderer, TileMap& map) {
  TileMap* target = &map;  // the layers leave the renderer in the map's destructor
  // The Illum layer gets no render target argument, unlike the Main layer below, which is given
  // the map's own.
  map.renderLayers.push_back(renderer.addLayer(
      map.backLayer, RenderPassTypes::Illum,
      [target](Renderer& r, RenderLayer&, const PixelRect& view) { drawMap(r, *target, view, true); }));
  map.renderLayers.push_back(renderer.addLayer(
      map.backLayer, RenderPassTypes::Main,
      [target](Renderer& r, RenderLayer&, const PixelRect& view) { drawMap(r, *target, view, false); },
      map.renderTarget));
  // Whether this layer exists is settled here, once. Its callback reads the map's target and
  // material each time it draws, and its index of backLayer + 1 sets it apart from the map's own
  // two layers.
  if (map.backwallMaterial != 0xFFFF) {
    map.renderLayers.push_back(renderer.addLayer(
        static_cast<uint16_t>(map.backLayer + 1), RenderPassTypes::Main,
        [target](Renderer& r, RenderLayer& layer, const PixelRect&) {
          r.drawFullscreen(layer, target->renderTarget, target->backwallMaterial);
        }));
  }
}

}  // namespace

const std::vector<TileMap*>& TileMapManager::getMaps() { return maps(); }

void TileMapManager::add(TileMap& map) {
  // Listed twice, a map would rotate its change lists twice a frame and lose them.
  if (std::find(maps().begin(), maps().end(), &map) != maps().end()) {
    LOG_WARN << "TileMapManager.add: the map is already listed";
    return;
  }
  maps().push_back(&map);
  // Without a renderer the map is listed but gets no layers. A map that still has its layers, such
  // as one added again after clear, does not receive a second set.
  if (Renderer* renderer = Renderer::instance(); renderer != nullptr && map.renderLayers.empty()) {
    addLayers(*renderer, map);
  }
}

void TileMapManager::setMaterial(TileMap& map, const HashedString& material) {
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr) {
    LOG_WARN << "TileMap:setMaterial: no renderer is running";
    return;
  }
  map.renderTarget = atlases::get(HashString("backwall_tiles"));
  // An existing target of this name is shared; a new one starts fully transparent.
  if (renderer->findRenderTarget(map.renderTarget) == 0xFFFF) renderer->createRenderTarget(map.renderTarget, Color(0, 0, 0, 0));
  map.backwallMaterial = renderer->getMaterialHandle(material);
}

void TileMapManager::cleanup() {
  profiler::Zone zone("Tile Map Cleanup");
  for (TileMap* map : maps()) map->cleanup();
}

void TileMapManager::clear() { maps().clear(); }

void TileMapManager::forget(TileMap& map) {
  // Erasing a map that is not listed does nothing, so forget also works after clear, when only the
  // layers are left to remove.
  std::erase(maps(), &map);
  Renderer* renderer = Renderer::instance();
  for (const std::shared_ptr<RenderLayer>& layer : map.renderLayers) {
    if (renderer != nullptr) renderer->removeLayer(layer);
    layer->active = false;  // a frame walking a copy of its pass skips it
  }
  map.renderLayers.clear();
}

}  // namespace torvo
