/*
 * Steps two kinds of animation once per update for the entities each system lists. Sprite
 * animations count milliseconds, move through the frames of a shared record and put the frame's
 * atlas region into the entity's RenderComponent. Skeletal animations count seconds and go from
 * transform to bones to world transforms. Both run through forEach, so an exception stops only the
 * entity that threw it.
 */
#include "system/animation/AnimationSystem.h"

#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/animation/Animations.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/SpineComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"

#include <exception>

namespace torvo {

namespace {

// Steps every listed entity; an error of one entity is logged and the others still step. The
// list is walked by index, so entities made by listeners join it safely.
template <class Step>
void forEach(const std::vector<uint32_t>& ids, const char* system, Step&& step) {
  EntityManager& manager = EntityManager::instance();
  for (size_t i = 0; i < ids.size(); ++i) {
    Entity* entity = manager.get(ids[i]);
    if (entity == nullptr) continue;
    try {
      step(*entity);
    } catch (const std::exception& error) {
      LOG_WARN << system << " failed for " << toString(*entity) << ": " << error.what();
    }
  }
}

// The caller must keep frameIndex within the record's frames, as it is not checked here.
void show(Entity& entity, const Animation& record, uint8_t frameIndex) {
  if (RenderComponent* render = entity.find<RenderComponent>()) render->atlas = record.frames[frameIndex].atlas;
}

}  // namespace

void AnimationSystem::update(FrameTime frameTime) {
  profiler::Zone zone("AnimationSystem Update");
  forEach(entities, "AnimationSystem", [&](Entity& entity) { step(entity, frameTime.milliseconds); });
}

void AnimationSystem::step(Entity& entity, float milliseconds) {
  AnimationComponent* anim = entity.find<AnimationComponent>();
  if (anim == nullptr || anim->handle == AnimationComponent::None) return;
  anim->frameTime += milliseconds;
  anim->playTime += milliseconds;
  const uint32_t playing = anim->handle;
  const Animation* record = animation::tryGet(playing);
  if (record == nullptr || record->frames.empty()) return;
  const size_t last = record->frames.size() - 1;
  // The index may lie past the end of this record, so it is clamped before it is used on frames.
  if (anim->frameIndex > last) anim->frameIndex = static_cast<uint8_t>(last);
  const uint16_t duration = record->frames[anim->frameIndex].duration;
  // Only whole milliseconds count: at 99.9 a frame of 100 is still shown.
  if (static_cast<uint16_t>(static_cast<int64_t>(anim->frameTime)) < duration) return;
  // Keeps the excess for the next frame: 130 ms into a frame of 100 leaves 30.
  anim->frameTime -= duration;

  if (anim->frameIndex < last) {
    ++anim->frameIndex;
    show(entity, *record, anim->frameIndex);
    return;
  }
  // A waiting queue ends even a looping animation after its last frame, and a looping animation
  // with a single frame also goes on to the ending below. Wrapping round starts frame 0 at time
  // zero.
  if (anim->loop && anim->playQueue.empty() && record->frames.size() >= 2) {
    anim->frameIndex = 0;
    anim->frameTime = 0.0f;
    show(entity, *record, 0);
    return;
  }

  // The animation has ended. Listeners may play, queue, remove the component or destroy the
  // entity: what they leave behind is looked at afresh.
  const bool queued = !anim->playQueue.empty();
  anim->onFinished.invoke(record->name);
  anim = entity.find<AnimationComponent>();
  // A different handle means a listener has started something else, which is left to play.
  if (anim == nullptr || anim->handle != playing) return;
  if (!queued) {
    anim->stop();
    return;
  }
  if (anim->playQueue.empty()) return;
  // Copied, because pop_front destroys the queue's element.
  const AnimationComponent::Queued next = anim->playQueue.front();
  anim->playQueue.pop_front();
  anim->setAnimation(next.handle);
  anim->loop = next.loop;
  const Animation* following = animation::tryGet(anim->handle);
  if (following == nullptr || following->frames.empty()) return;
  // The new animation may have fewer frames than the index assumes, and show does not check.
  if (anim->frameIndex >= following->frames.size()) anim->frameIndex = 0;
  show(entity, *following, anim->frameIndex);
}

void SpineAnimationSystem::update(FrameTime frameTime) {
  profiler::Zone zone("SpineAnimationSystem Update");
  forEach(entities, "SpineAnimationSystem", [&](Entity& entity) { step(entity, frameTime.seconds); });
}

// Position and root rotation are set and the tracks applied before updateWorldTransform, which
// derives the world values from all of them. Until ensureReady succeeds, the entity is skipped.
void SpineAnimationSystem::step(Entity& entity, float seconds) {
  SpineComponent* spine = entity.find<SpineComponent>();
  const TransformComponent* transform = entity.find<TransformComponent>();
  if (spine == nullptr || transform == nullptr || !spine->ensureReady()) return;
  skeleton::Skeleton& body = *spine->skeleton;
  body.setPosition(transform->position.x, transform->position.y);
  body.getRootBone().rotation = transform->angle;
  spine->state->update(seconds);
  spine->state->apply(body);
  body.updateWorldTransform();
}

}  // namespace torvo
