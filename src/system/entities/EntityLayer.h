#pragma once

// Entities drawn through a render layer: a layer keeps the ids assigned to it and a spatial index
// over their sprite boxes. Registered with EntityLayerManager, it draws twice a frame: in the Illum
// pass it finds the entities touching the view and draws their illumination; in the Main pass it
// draws the same entities' sprites and, for placed machines, the indicators of dispensers and
// fluid ports (the fluid ones not while the UI captures the screen). The render layers belong to
// the EntityLayer: destroying it removes them and unregisters it.

#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "base/time/Time.h"
#include "core/world/SpatialHash.h"
#include "system/layers/OwnedLayer.h"

#include <cstdint>
#include <vector>

namespace torvo {

class Entity;
struct PlacementComponent;
struct Sprite;

class EntityLayer {
public:
  static constexpr uint32_t PlayerCid = 0x2C99C300;  // the "player" component
  static constexpr float CullMargin = 1024.0f;
  static constexpr uint8_t IndicatorDepth = 200;

  EntityLayer(uint16_t layer, Vector size, int32_t cellSize);
  ~EntityLayer();
  EntityLayer(const EntityLayer&) = delete;
  EntityLayer& operator=(const EntityLayer&) = delete;

  void add(Entity& entity);
  void remove(Entity& entity);
  void update(FrameTime frameTime);
  // Removes the two render layers and empties the entity list.
  void clear();
  // The first entity other than the player whose oriented box holds the point; null when none.
  Entity* queryForNonPlayer(const Vector& point) const;

  void drawIllumination(Renderer& renderer, const PixelRect& view);
  void draw(Renderer& renderer, const PixelRect& view);
  // Adds the Illum and Main layers (EntityLayerManager::add).
  void addLayers();

  uint16_t layer = 0;
  SpatialHash spatialHash;
  bool showDispenserIndicators = false;
  bool showFluidIndicators = false;
  std::vector<uint32_t> entities;
  std::vector<uint32_t> visibleEntities;
  uint32_t pumpPrefab = 0;

private:
  // Sets the render component's bounds and centre from the region's size; returns the box.
  static Rect fit(Entity& entity);
  void drawIndicators(Renderer& renderer, const Entity& entity, const PlacementComponent& placement, Sprite& indicator,
                      bool fluids) const;

  OwnedLayer illumLayer_;
  OwnedLayer mainLayer_;
};

// The registered layers (not owned), in registration order.
namespace EntityLayerManager {
void add(EntityLayer& layer);
// Every registered layer's render layers go and its entities are forgotten; then the list empties.
void clear();
// Called by a layer that goes away.
void forget(EntityLayer& layer);
const std::vector<EntityLayer*>& layers();
}  // namespace EntityLayerManager

}  // namespace torvo
