#pragma once

// Frame-by-frame sprite animation of an entity: what plays, where it stands, what follows. The
// animator (core/animation/Animator.h) starts animations, the AnimationSystem steps them.

#include "base/Event.h"
#include "base/HashedString.h"
#include "core/Component.h"

#include <deque>
#include <iosfwd>

namespace torvo {

struct Animation;
struct AnimationFrame;

using EventHashedString = Event<HashedString>;

struct AnimationComponent : ComponentKind<AnimationComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "animation";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr uint32_t None = 0xFFFFFFFF;
  static constexpr auto fields() {
    return std::tuple{&AnimationComponent::association, &AnimationComponent::handle,  &AnimationComponent::previous,
                      &AnimationComponent::frameTime,   &AnimationComponent::frameIndex, &AnimationComponent::playTime,
                      &AnimationComponent::loop,        &AnimationComponent::playQueue};
  }

  struct Queued {
    uint32_t handle = None;
    bool loop = false;
    friend bool operator==(const Queued&, const Queued&) = default;
  };

  // 20 bytes: association, handle, frameTime, frameIndex, playTime, loop, previous. Ids are mapped
  // by name on load; a record whose frame lies outside its animation is refused (std::runtime_error)
  // and leaves the component as it was.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  // Makes the handle current from its start; nothing when it is current already.
  void setAnimation(uint32_t next);
  // When something plays: it becomes `previous` and nothing plays. The queue stays.
  void stop();
  bool isPlaying() const { return handle != None; }
  // The record of `handle`, or of `previous` when nothing plays; throws std::out_of_range when
  // neither names an animation.
  const Animation& current() const;
  // Frame `frameIndex` of the playing animation; throws std::out_of_range when there is none.
  const AnimationFrame& frame() const;

  uint16_t association = 0xFFFF;
  uint32_t handle = None;
  uint32_t previous = None;
  float frameTime = 0.0f;  // milliseconds in the current frame
  uint8_t frameIndex = 0;
  float playTime = 0.0f;  // milliseconds since the animation started
  bool loop = false;
  std::deque<Queued> playQueue;
  EventHashedString onFinished;
};

std::ostream& operator<<(std::ostream& out, const AnimationComponent& component);

}  // namespace torvo
