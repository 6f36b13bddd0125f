#pragma once

// The systems that step animations: AnimationSystem advances frame-by-frame sprite animations and
// shows each entity's current frame; SpineAnimationSystem poses skeletons at their entities'
// transforms. Both step in the variable update and skip an entity that lacks what its step reads.

#include "core/System.h"

namespace torvo {

class Entity;

class AnimationSystem : public EntitySystem {
public:
  void update(FrameTime frameTime) override;
  // One entity's step: at most one frame is passed per step, the rest of the time carries over.
  static void step(Entity& entity, float milliseconds);
};

class SpineAnimationSystem : public EntitySystem {
public:
  void update(FrameTime frameTime) override;
  static void step(Entity& entity, float seconds);
};

}  // namespace torvo
