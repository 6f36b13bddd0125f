// Shapes, transforms and entities as quads for the geometry of base/math/Geometry.h. A rectangle
// shape turns about its origin by its scale and angle; a transform does the same for a rectangle
// given with it; an entity is its render bounds under its transform. A convex shape is taken as
// its vertices stand (its scale, origin and angle are not applied).

#include "core/world/CollisionForms.h"

#include "base/math/Geometry.h"
#include "core/Entity.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "system/render/Shapes.h"

namespace torvo {

namespace {

using collision::Quad;

Quad quadOf(const RectangleShape& shape) { return collision::getVertices(shape.origin, shape.scale, shape.angle, shape.area); }

Quad quadOf(const TransformComponent& transform, const Rect& area) {
  return collision::getVertices(transform.origin, transform.scale, transform.angle, area);
}

// Without a transform or a render component this is the lookup error of the component map.
Quad quadOf(const Entity& entity) { return quadOf(entity.get<TransformComponent>(), entity.get<RenderComponent>().bounds); }

}  // namespace

void registerCollisionForms(binding::StateView state) {
  state.table("collision")
      .fn("check",
          [](const TransformComponent& a, const Rect& areaA, const TransformComponent& b, const Rect& areaB) {
            return collision::check(quadOf(a, areaA), quadOf(b, areaB));
          },
          [](const RectangleShape& a, const RectangleShape& b) { return collision::check(quadOf(a), quadOf(b)); },
          [](const RectangleShape& a, const ConvexShape& b) { return collision::checkConvex(quadOf(a), b.vertices); },
          [](const Entity& a, const Entity& b) { return collision::check(quadOf(a), quadOf(b)); })
      .fn("contains",
          [](const TransformComponent& transform, const Rect& area, const Vector& point) {
            return collision::contains(quadOf(transform, area), point);
          },
          [](const RectangleShape& shape, const Vector& point) { return collision::contains(quadOf(shape), point); },
          [](const Entity& entity, const Vector& point) { return collision::contains(quadOf(entity), point); })
      .fn("getCollidingTiles", [](const RectangleShape& shape) { return collision::getCollidingTiles(quadOf(shape)); });
}

}  // namespace torvo
