/*
 * Connects behaviour leaves to the animator and the audio system. The animation leaves act in
 * initialize, once per run, and their update merely reports whether the run is over; the sound
 * leaf does its work in update instead. Both animation leaves reach their owner through a helper
 * that insists on an animation component.
 */
#include "core/behavior/leaves/AnimationNodes.h"

#include "core/animation/Animator.h"
#include "core/audio/Audio.h"
#include "core/behavior/LeafSettings.h"
#include "core/behavior/Owner.h"
#include "core/effect/AnimationComponent.h"
#include "core/render/TransformComponent.h"

namespace torvo {

namespace {
// The animator's calls skip entities without animations; the leaves require them.
Entity& animated(const BehaviorData& data) {
  Entity& owner = requireOwner(data);
  // Without this check a creature lacking animations would pass through the animator's calls
  // unnoticed and the leaf would report Success.
  if (!owner.has<AnimationComponent>()) throwMissingComponent();
  return owner;
}
}  // namespace

PlayAnimationNode::PlayAnimationNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name),
      animation(settings.key("name")),
      loop(settings.flagOr("loop", false)),
      blocking(settings.flagOr("blocking", false)),
      restart(settings.flagOr("restart", false)) {}

void PlayAnimationNode::initialize(BehaviorData& data) { animator::play(animated(data), animation, loop, restart); }

BehaviorStatus PlayAnimationNode::update(FrameTime, BehaviorData& data) {
  // The owner is only looked up when blocking is set. A looping animation that blocks keeps the
  // node Running until the animator reports that it no longer plays.
  if (blocking && animator::isCurrentlyPlaying(animated(data), animation)) return BehaviorStatus::Running;
  return BehaviorStatus::Success;
}

QueueAnimationNode::QueueAnimationNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), animation(settings.key("name")), loop(settings.flagOr("loop", false)) {}

void QueueAnimationNode::initialize(BehaviorData& data) { animator::queue(animated(data), animation, loop); }

// Success comes on the first tick, whether or not the queued animation has started.
BehaviorStatus QueueAnimationNode::update(FrameTime, BehaviorData&) { return BehaviorStatus::Success; }

PlaySoundNode::PlaySoundNode(HashedString name, const LeafSettings& settings)
    : BehaviorNode(name), sound(settings.text("sound")) {}

BehaviorStatus PlaySoundNode::update(FrameTime, BehaviorData& data) {
  audio::start(sound, requireOwner(data).get<TransformComponent>().position);
  return BehaviorStatus::Success;
}

}  // namespace torvo
