#pragma once

// The two entity systems of particle effects. "Particle" waits until an entity with a
// ParticleComponent is fully on screen and swaps it for a live EmitterComponent; "Emitter" spawns,
// moves, fades and retires the particles every frame and draws them on layer 70 of the Main pass.
// A finished emitter turns back into a ParticleComponent (when it started that way) or destroys
// its entity.

#include "base/math/Vector.h"
#include "core/System.h"
#include "core/effect/ParticleComponents.h"
#include "system/layers/OwnedLayer.h"

namespace torvo {

class Generator;
struct EmitterChannel;
class Renderer;

// The frame time at which one step of a channel's per-step values (speed, deltas) applies once.
inline constexpr float ParticleStepMilliseconds = 1000.0f / 60.0f;

// One channel of one emitter for a frame of `dt` milliseconds: emission, then motion and colour of
// every live particle. Motion and the deltas are scaled by dt / ParticleStepMilliseconds, so an
// effect moves the same distance per second at any frame rate. True while the channel still
// emits or has live particles.
bool stepChannel(const EmitterChannel& channel, EmitterChannelState& state, Vector position, float dt, Generator& random);

class ParticleSystem : public EntitySystem {
public:
  void update(FrameTime frameTime) override;

  EmitterComponent emitterTemplate;

private:
  std::vector<uint32_t> walk_;  // the list as the pass started (the pass changes the list)
};

class EmitterSystem : public EntitySystem {
public:
  static constexpr uint16_t Layer = 70;

  // Adds its layer to the running renderer (none without one); the layer goes with the system.
  EmitterSystem();

  void update(FrameTime frameTime) override;
  void draw(Renderer& renderer);

  ParticleComponent particleTemplate;

private:
  std::vector<uint32_t> walk_;
  OwnedLayer layer_;
};

}  // namespace torvo
