/*
 * Runs a particle effect from the waiting entity to its last faded particle. An entity whose
 * bounds lie wholly inside the Main viewport has its ParticleComponent swapped for an emitter set
 * up under the same key. From then on the emitter's channels are stepped against the shared
 * definition in ParticleManager, while the component holds the running state. Both updates walk a
 * copy of their entity list, since swapping or destroying changes it, and look each id up again
 * before use. Drawing comes from a layer callback and only reads that state.
 */
#include "system/particles/ParticleSystems.h"

#include "base/math/Random.h"
#include "core/EntityManager.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"
#include "system/particles/ParticleManager.h"

#include <algorithm>
#include <cmath>

namespace torvo {

namespace {

// One byte of a weighted sum, truncated toward zero.
uint8_t mix(uint8_t a, float wa, uint8_t b, float wb) {
  return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(a) * wa + static_cast<float>(b) * wb));
}

// Blends by age f, from 0 at birth to just under 1 at the end of the lifespan. The two weights sum
// to one, so a channel stays within a byte. With start.r 200, mid.r 100 and f 0.25 the red is 200
// * 0.75 + 100 * 0.25 = 175.
Color particleColor(const EmitterChannel& channel, float f) {
  const Color& mid = channel.colorMid;
  if (f <= 0.5f) {
    const Color& start = channel.colorStart;
    return Color(mix(start.r, 1 - f, mid.r, f), mix(start.g, 1 - f, mid.g, f), mix(start.b, 1 - f, mid.b, f),
                 mix(start.a, 1 - f, mid.a, f));
  }
  const Color& end = channel.colorEnd;
  return Color(mix(end.r, f, mid.r, 1 - f), mix(end.g, f, mid.g, 1 - f), mix(end.b, f, mid.b, 1 - f),
               mix(end.a, f, mid.a, 1 - f));
}

void emit(const EmitterChannel& channel, EmitterChannelState& state, Vector position, Generator& random) {
  state.countdown = static_cast<float>(random.getRange(channel.frequency));
  // Fills the free slots behind the live particles, cut off at Capacity: with 10 live and an
  // amount of 3, slots 10 to 12 are written. A negative amount makes n smaller than the count; the
  // loop is then skipped and the max below keeps the count.
  const int32_t n = std::min(state.count + random.getRange(channel.amount), EmitterChannelState::Capacity);
  for (int32_t k = state.count; k < n; ++k) {
    Particle& p = state.particles[static_cast<size_t>(k)];
    p.atlas = channel.atlas;
    p.elapsed = 0.0f;
    p.lifespan = random.getRange(channel.lifespan);
    p.angle = random.getRange(channel.angle);
    p.color = channel.colorStart;
    p.direction = random.getRange(channel.direction);
    p.speed = random.getRange(channel.speed);
    p.scale = random.getRange(channel.scale);
    const Rect& area = channel.distribution;
    p.x = random.get(area.x, area.x + area.width) + position.x;
    p.y = random.get(area.y, area.y + area.height) + position.y;
  }
  state.count = std::max(state.count, n);
}

}  // namespace

bool stepChannel(const EmitterChannel& channel, EmitterChannelState& state, Vector position, float dt, Generator& random) {
  bool active = false;
  if (state.life > 0.0f) {
    active = true;
    state.life -= dt;
    state.countdown -= dt;
    // At most one batch per call, however long dt is. It comes before the motion loop, so new
    // particles are already aged and moved by dt in this same call.
    if (state.countdown <= 0.0f) emit(channel, state, position, random);
  }
  const float steps = dt / ParticleStepMilliseconds;
  for (int32_t k = 0; k < state.count;) {
    Particle& p = state.particles[static_cast<size_t>(k)];
    p.elapsed += dt;
    // Also retires a particle with a lifespan of zero, before the division by it below.
    if (!(static_cast<float>(p.lifespan) > p.elapsed)) {
      // The last live particle fills the gap, and k stays put so that the moved one is stepped
      // too. Order among particles is not kept.
      p = state.particles[static_cast<size_t>(state.count - 1)];
      --state.count;
      continue;
    }
    const float f = p.elapsed / static_cast<float>(p.lifespan);
    p.direction += channel.directionDelta * steps;
    // Outside mode 1 the angle follows the direction, which replaces the random angle drawn in
    // emit.
    p.angle = channel.angleMode == 1 ? p.angle + channel.angleDelta * steps : p.direction;
    p.speed += channel.speedDelta * steps;
    p.scale += channel.scaleDelta * steps;
    // Direction is in degrees, and the negated sine makes 90 point to smaller y: at speed 2 and
    // one step, y drops by 2.
    const float r = p.direction * 0.017453292f;
    p.x += std::cos(r) * p.speed * steps;
    p.y += -std::sin(r) * p.speed * steps;
    p.color = particleColor(channel, f);
    ++k;
  }
  return active || state.count > 0;
}

void ParticleSystem::update(FrameTime) {
  profiler::Zone zone("ParticleSystem Update");
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr) return;
  const Rect view = renderer->getViewport(RenderPassTypes::Main);
  EntityManager& manager = EntityManager::instance();
  // Swapping components takes entities out of the list: walk the list as it was.
  walk_ = entities;
  for (uint32_t id : walk_) {
    Entity* entity = manager.get(id);
    if (entity == nullptr || !entity->has<ParticleComponent>()) continue;
    const Rect& b = entity->get<RenderComponent>().bounds;
    // Partly visible is not enough, so an entity larger than the viewport keeps waiting.
    const bool inside = b.x >= view.x && view.x + view.width >= b.x + b.width && b.y >= view.y &&
                        view.y + view.height >= b.y + b.height;
    if (!inside) continue;
    // Copied out before the component that holds it is removed.
    const HashedString key = entity->get<ParticleComponent>().key;
    manager.addComponent(id, emitterTemplate);
    EmitterComponent& emitter = entity->get<EmitterComponent>();
    ParticleManager::setupComponent(key, emitter);
    // Tells EmitterSystem to put the ParticleComponent back at the end; if the entity is then
    // still in view, a later pass here starts the effect again.
    emitter.restore = true;
    manager.removeComponent(id, ParticleComponent::Cid);
  }
}

// The callback captures this, so the system has to stay at its address while the layer exists.
EmitterSystem::EmitterSystem()
    : layer_(Layer, RenderPassTypes::Main, [this](Renderer& renderer, RenderLayer&, const PixelRect&) { draw(renderer); }) {}

void EmitterSystem::update(FrameTime frameTime) {
  profiler::Zone zone("EmitterSystem Update");
  EntityManager& manager = EntityManager::instance();
  Generator& random = Generator::instance();
  const float dt = frameTime.milliseconds;
  walk_ = entities;
  for (uint32_t id : walk_) {
    Entity* entity = manager.get(id);
    if (entity == nullptr || !entity->has<EmitterComponent>()) continue;
    const Vector position = entity->get<TransformComponent>().position;
    EmitterComponent& component = entity->get<EmitterComponent>();
    const Emitter& definition = ParticleManager::get(component.key);
    const size_t channels = std::min(definition.channels.size(), EmitterComponent::ChannelCount);
    bool active = false;
    for (size_t j = 0; j < channels; ++j) {
      // The call stands left of the ||, so a channel is stepped even when an earlier one is
      // active; swapped round, short-circuiting would freeze it.
      active = stepChannel(definition.channels[j], component.channels[j], position, dt, random) || active;
    }
    if (active) continue;
    if (component.restore) {
      ParticleComponent particle = particleTemplate;
      particle.key = definition.key;
      manager.addComponent(id, particle);
      manager.removeComponent(id, EmitterComponent::Cid);
    } else {
      manager.destroy(id);
    }
  }
}

void EmitterSystem::draw(Renderer& renderer) {
  EntityManager& manager = EntityManager::instance();
  // Walks the list itself, without a copy, as drawing adds and removes no components.
  for (uint32_t id : entities) {
    Entity* entity = manager.get(id);
    if (entity == nullptr) continue;
    const EmitterComponent* component = entity->find<EmitterComponent>();
    if (component == nullptr) continue;
    const Emitter& definition = ParticleManager::get(component->key);
    const size_t channels = std::min(definition.channels.size(), EmitterComponent::ChannelCount);
    for (size_t j = 0; j < channels; ++j) {
      const EmitterChannelState& state = component->channels[j];
      for (int32_t k = 0; k < state.count; ++k) {
        renderer.drawParticle(state.particles[static_cast<size_t>(k)], definition.channels[j].material);
      }
    }
  }
}

}  // namespace torvo
