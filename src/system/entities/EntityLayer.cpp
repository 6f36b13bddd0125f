/*
 * Keeps the entities of one world layer in a spatial hash and draws those in view in two passes.
 * Each update refits every entity's bounds and rebuilds the hash; the illumination pass then
 * queries it into visibleEntities, and the main pass draws from that same list along with the
 * dispenser and fluid indicators. Entities are held by id and looked up at each use, so a
 * destroyed one is skipped. A registry of layer pointers, which it does not own, lets all layers
 * be cleared together.
 */
#include "system/entities/EntityLayer.h"

#include "base/math/Geometry.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/PrefabComponent.h"
#include "core/image/Atlases.h"
#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/transport/FluidComponents.h"
#include "core/transport/TransportComponents.h"
#include "core/world/PlacementComponent.h"
#include "profiler/Profiler.h"
#include "system/entities/Indicators.h"
#include "ui/screens/UIManager.h"

#include <algorithm>

namespace torvo {

namespace {

std::vector<EntityLayer*>& registered() {
  static std::vector<EntityLayer*> list;
  return list;
}

}  // namespace

// The pump's prefab id is looked up once here, so drawIndicators only compares numbers.
EntityLayer::EntityLayer(uint16_t layer, Vector size, int32_t cellSize)
    : layer(layer), spatialHash(size, cellSize), pumpPrefab(Prefab::getID(HashString("structure.pump"))) {}

// The registry holds raw pointers, so a layer must leave it before its memory goes.
EntityLayer::~EntityLayer() { EntityLayerManager::forget(*this); }

// Writes the entity's bounds and centre and returns the box for the hash, which is shifted by the
// origin while bounds is not. For position (100, 200), origin (16, 32) and a 32 by 64 image,
// bounds starts at (100, 200), the centre is (100, 200) and the box starts at (84, 168). Without a
// known image the size is 1 by 1.
Rect EntityLayer::fit(Entity& entity) {
  const TransformComponent& transform = entity.get<TransformComponent>();
  RenderComponent& render = entity.get<RenderComponent>();
  float w = 1.0f;
  float h = 1.0f;
  if (render.atlas != atlases::None) {
    if (const AtlasRegion* region = atlases::find(render.atlas)) {
      w = static_cast<float>(region->textureRect.width);
      h = static_cast<float>(region->textureRect.height);
    }
  }
  render.bounds = Rect(transform.position.x, transform.position.y, w, h);
  render.center = Vector(render.bounds.x + w / 2 - transform.origin.x, render.bounds.y + h / 2 - transform.origin.y);
  return Rect(render.bounds.x - transform.origin.x, render.bounds.y - transform.origin.y, w, h);
}

void EntityLayer::add(Entity& entity) {
  // Fitting comes first, so an entity lacking a component throws before either list has changed.
  const Rect box = fit(entity);
  entities.push_back(entity.id);
  spatialHash.add(entity.id, box);
}

void EntityLayer::remove(Entity& entity) {
  std::erase(entities, entity.id);
  if (entity.has<TransformComponent>() && entity.has<RenderComponent>()) {
    const TransformComponent& transform = entity.get<TransformComponent>();
    const Rect& bounds = entity.get<RenderComponent>().bounds;
    // Rebuilds the box from the stored bounds rather than the position, as the entity may have
    // moved since it was fitted. The origin must still be the one used then, or the box differs
    // from the one added.
    spatialHash.remove(entity.id, Rect(bounds.x - transform.origin.x, bounds.y - transform.origin.y, bounds.width, bounds.height));
  }
}

void EntityLayer::update(FrameTime) {
  profiler::Zone zone("EntityLayer update");
  spatialHash.clear();
  EntityManager& manager = EntityManager::instance();
  for (uint32_t id : entities) {
    if (Entity* entity = manager.get(id)) spatialHash.add(id, fit(*entity));
  }
}

void EntityLayer::clear() {
  illumLayer_.reset();
  mainLayer_.reset();
  entities.clear();
}

// Takes candidates from a 64 by 64 square around the point, then tests each exactly. The first hit
// in the hash's order wins, so overlapping entities are not ranked; null means no hit.
Entity* EntityLayer::queryForNonPlayer(const Vector& point) const {
  EntityManager& manager = EntityManager::instance();
  for (uint32_t id : spatialHash.queryCulled(Rect(point.x - 32, point.y - 32, 64, 64))) {
    Entity* entity = manager.get(id);
    if (entity == nullptr || entity->contains(PlayerCid)) continue;
    const TransformComponent* transform = entity->find<TransformComponent>();
    const RenderComponent* render = entity->find<RenderComponent>();
    if (transform == nullptr || render == nullptr) continue;
    // Uses the position as it is now and takes only the size from bounds, so a move since the last
    // update counts. The quad follows the entity's scale and angle.
    const collision::Quad box = collision::getVertices(
        transform->origin, transform->scale, transform->angle,
        Rect(transform->position.x, transform->position.y, render->bounds.width, render->bounds.height));
    if (collision::contains(box, point)) return entity;
  }
  return nullptr;
}

// Both callbacks capture this, so the layer must stay at its address while they are registered.
void EntityLayer::addLayers() {
  illumLayer_ = OwnedLayer(layer, RenderPassTypes::Illum,
                           [this](Renderer& renderer, RenderLayer&, const PixelRect& view) { drawIllumination(renderer, view); });
  mainLayer_ = OwnedLayer(layer, RenderPassTypes::Main,
                          [this](Renderer& renderer, RenderLayer&, const PixelRect& view) { draw(renderer, view); });
}

void EntityLayer::drawIllumination(Renderer& renderer, const PixelRect& view) {
  // Fills the list that draw reads, so this pass has to run before the main pass of the same
  // frame; otherwise draw works on the entities of an earlier view.
  visibleEntities = spatialHash.queryCulled(Rect(static_cast<float>(view.x), static_cast<float>(view.y),
                                                 static_cast<float>(view.width), static_cast<float>(view.height)));
  EntityManager& manager = EntityManager::instance();
  for (uint32_t id : visibleEntities) {
    const Entity* entity = manager.get(id);
    if (entity == nullptr) continue;
    const IlluminationComponent* illumination = entity->find<IlluminationComponent>();
    if (illumination == nullptr) continue;
    const RenderComponent& render = entity->get<RenderComponent>();
    // Only entities with an illumination component are drawn here, but all the others stay in the
    // list for the main pass.
    if (render.atlas != atlases::None) renderer.draw(entity->get<TransformComponent>(), render, *illumination);
  }
}

void EntityLayer::draw(Renderer& renderer, const PixelRect& view) {
  EntityManager& manager = EntityManager::instance();
  const auto left = static_cast<float>(view.x) - CullMargin;
  const auto top = static_cast<float>(view.y) - CullMargin;
  const auto right = static_cast<float>(view.x + view.width) + CullMargin;
  const auto bottom = static_cast<float>(view.y + view.height) + CullMargin;
  // One sprite serves every indicator of the frame: all images share the first one's centre.
  Sprite indicator(HashString("dispenser_indicator-1"), Vector());
  indicator.centerOrigin();
  const UIManager* ui = UIManager::getInstance();
  // Fluid indicators are hidden in capture mode; without a UI they are allowed.
  const bool fluids = ui == nullptr || !ui->inCaptureMode();
  for (uint32_t id : visibleEntities) {
    const Entity* entity = manager.get(id);
    if (entity == nullptr) continue;
    const TransformComponent& transform = entity->get<TransformComponent>();
    const RenderComponent& render = entity->get<RenderComponent>();
    const Vector& p = transform.position;
    // Tests the position alone, not the image's extent, so CullMargin has to cover how far an
    // image can reach from its position.
    if (p.x < left || p.x >= right || p.y < top || p.y >= bottom) continue;
    // Layer 255 suppresses just the image; the indicators below are still drawn.
    if (render.atlas != atlases::None && render.layer != 255) renderer.draw(transform, render);
    if (const PlacementComponent* placement = entity->find<PlacementComponent>()) {
      drawIndicators(renderer, *entity, *placement, indicator, fluids);
    }
  }
}

void EntityLayer::drawIndicators(Renderer& renderer, const Entity& entity, const PlacementComponent& placement,
                                 Sprite& indicator, bool fluids) const {
  // Reuses the one sprite by changing its image and position; an indicator without an image is
  // passed over.
  auto show = [&](uint16_t atlas, const Vector& position) {
    if (atlas == atlases::None) return;
    indicator.atlas = atlas;
    indicator.position = position;
    renderer.draw(indicator, IndicatorDepth);
  };
  // A disabled dispenser shows nothing, even with the layer-wide switch on.
  if (const DispenserComponent* dispenser = entity.find<DispenserComponent>();
      dispenser != nullptr && dispenser->isEnabled && (showDispenserIndicators || dispenser->showIndicator)) {
    // The dispenser's position counts 16-pixel tiles, and adding 8 gives the tile's centre: tile
    // (3, 5) becomes (56, 88).
    show(indicators::dispenser(placement.direction),
         Vector(16.0f * static_cast<float>(dispenser->position.x) + 8, 16.0f * static_cast<float>(dispenser->position.y) + 8));
  }
  if (!fluids) return;
  // Ports are listed from the first; a port without fluid ends the list.
  if (const FluidSinkComponent* sink = entity.find<FluidSinkComponent>();
      sink != nullptr && (sink->showIndicator || showFluidIndicators)) {
    for (const FluidIO& port : sink->inputs) {
      if (port.type == FluidType::None) break;
      // A port for which no position comes back is skipped, and the ports after it are still
      // shown.
      if (const auto at = indicators::sinkPosition(port)) {
        show(indicators::sink(static_cast<uint8_t>(port.type), static_cast<uint8_t>(port.direction)), *at);
      }
    }
  }
  if (const FluidSourceComponent* source = entity.find<FluidSourceComponent>();
      source != nullptr && (source->showIndicator || showFluidIndicators)) {
    const bool pump = entity.get<PrefabComponent>().entityID == pumpPrefab;
    for (const FluidIO& port : source->outputs) {
      if (port.type == FluidType::None) break;
      // A pump's outlets share one row of images whatever fluid they carry; other sources pick the
      // row by fluid type.
      const uint8_t row = pump ? indicators::PumpRow : static_cast<uint8_t>(port.type);
      if (const auto at = indicators::sourcePosition(port)) {
        show(indicators::source(row, static_cast<uint8_t>(port.direction)), *at);
      }
    }
  }
}

namespace EntityLayerManager {

// Only the pointer is stored: the caller keeps the layer alive, and its destructor takes the
// pointer out again.
void add(EntityLayer& layer) {
  registered().push_back(&layer);
  layer.addLayers();
}

// Empties the layers without destroying them. A cleared layer has lost its draw callbacks and its
// place in the registry, so it must be added again before it shows anything.
void clear() {
  for (EntityLayer* layer : registered()) layer->clear();
  registered().clear();
}

// Does nothing for a layer that was never added or was already cleared, so the destructor can call
// it in every case.
void forget(EntityLayer& layer) { std::erase(registered(), &layer); }

const std::vector<EntityLayer*>& layers() { return registered(); }

}  // namespace EntityLayerManager

}  // namespace torvo
