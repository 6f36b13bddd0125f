#pragma once

// Keeps entities fastened to named points of other entities: each attached entity is placed with
// its joint point on its parent's joint point at the parent's scale, and, when the point is
// synchronised, plays the counterpart of the parent's animation ("hat" + ".walk" while the parent
// plays "player.walk") from the parent's frame.

#include "core/System.h"

#include <cstdint>

namespace torvo {

class Entity;
struct AttachmentPoint;
struct RenderComponent;

class AttachmentSystem : public EntitySystem {
public:
  void update(FrameTime frameTime) override;

  static void step(Entity& parent);
  static void synchronise(Entity& parent, const RenderComponent& parentRender, Entity& child, AttachmentPoint& point);
};

}  // namespace torvo
