/*
 * Finds which of a list of entities lies under a point, in one pass that keeps the best hit so
 * far. Stale ids, the player and untargetable structures drop out first, then a quad is built from
 * the entity's transform and render components and tested. An entity that gets as far as the quad
 * therefore needs both components.
 */
#include "core/physics/Targeting.h"

#include "base/HashedString.h"
#include "base/math/Geometry.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/PlacementComponent.h"

#include <algorithm>

namespace torvo {

namespace {

constexpr uint32_t PlayerCid = hash_str32("player");

// The box a point must fall in to target the entity, as a quad.
collision::Quad hitQuad(const Entity& entity) {
  const TransformComponent& t = entity.get<TransformComponent>();
  const RenderComponent& render = entity.get<RenderComponent>();
  static const HashedString interact = HashString("interact");
  if (const AtlasRegion* region = atlases::find(render.atlas); region != nullptr && region->hasMeta(interact)) {
    const Rect& meta = region->getMeta(interact).bounds;
    // The pivot is re-based onto the area's corner so the area turns about the same point as the
    // sprite: origin (8, 16) with an area at (2, 4) gives (6, 12).
    return collision::getVertices({t.origin.x - meta.x, t.origin.y - meta.y}, t.scale, t.angle,
                                  {t.position.x, t.position.y, meta.width, meta.height});
  }
  return collision::getVertices(t.origin, {1.0f, 1.0f}, 0.0f, render.bounds);
}

}  // namespace

Entity* getTargeted(const std::vector<uint32_t>& ids, const Vector& point) {
  Entity* best = nullptr;
  for (uint32_t id : ids) {
    Entity* entity = EntityManager::instance().get(id);
    if (entity == nullptr || entity->contains(PlayerCid)) continue;
    // An entity without a placement component stays a candidate.
    if (const PlacementComponent* placement = entity->find<PlacementComponent>();
        placement != nullptr && (placement->features & PlacementFeatures::Targetable) == 0) {
      continue;
    }
    if (!collision::contains(hitQuad(*entity), point)) continue;
    // The strict comparison keeps the first of equals: layers 3, 5, 5 pick the second id.
    if (best == nullptr || entity->get<RenderComponent>().layer > best->get<RenderComponent>().layer) best = entity;
  }
  return best;
}

}  // namespace torvo
