/*
 * Keeps the playback state of one sprite animation: the record that plays, the frame it stands on
 * and how long it has run. Starting and stopping both move the old handle to previous, so
 * current() can still find a record when nothing plays, while frame() needs a playing one. Loading
 * reads the whole record into locals first; the queue and the onFinished event are neither saved
 * nor changed by it.
 */
#include "core/effect/AnimationComponent.h"

#include "base/stream/DataStream.h"
#include "core/animation/Animations.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace torvo {

void AnimationComponent::serialize(WriteStream& out) {
  out.writeUint16(association);
  out.append(handle);
  out.append(frameTime);
  out.append(frameIndex);
  out.append(playTime);
  out.append(static_cast<uint8_t>(loop ? 1 : 0));
  out.append(previous);
}

void AnimationComponent::deserialize(ReadStream& in) {
  const uint16_t savedAssociation = in.readAssociation();
  const uint32_t savedHandle = in.readAnimation();
  const float savedFrameTime = in.read<float>();
  const uint8_t savedFrame = in.read<uint8_t>();
  const float savedPlayTime = in.read<float>();
  const bool savedLoop = in.read<uint8_t>() != 0;
  const uint32_t savedPrevious = in.readAnimation();
  // Frames count from 0, so frame 4 of a four-frame animation is refused. With None there is no
  // record to check against, and the saved index is taken as it is.
  if (savedHandle != None) {
    const Animation* playing = animation::tryGet(savedHandle);
    if (playing == nullptr || savedFrame >= playing->frames.size()) {
      throw std::runtime_error("animation record names frame " + std::to_string(savedFrame) + " of an animation with " +
                               std::to_string(playing != nullptr ? playing->frames.size() : 0) + " frames");
    }
  }
  association = savedAssociation;
  handle = savedHandle;
  frameTime = savedFrameTime;
  frameIndex = savedFrame;
  playTime = savedPlayTime;
  loop = savedLoop;
  previous = savedPrevious;
}

void AnimationComponent::setAnimation(uint32_t next) {
  // Asking again for the animation that plays must not restart it, nor make previous equal to
  // handle.
  if (next == handle) return;
  previous = handle;
  frameTime = 0.0f;
  playTime = 0.0f;
  handle = next;
  frameIndex = 0;
}

void AnimationComponent::stop() {
  // Without this a second stop would put None into previous, and current() would lose the record
  // it falls back on.
  if (handle == None) return;
  previous = handle;
  frameTime = 0.0f;
  playTime = 0.0f;
  handle = None;
  frameIndex = 0;
}

const Animation& AnimationComponent::current() const {
  const Animation* record = animation::tryGet(handle != None ? handle : previous);
  if (record == nullptr) throw std::out_of_range("The animation component has no current animation");
  return *record;
}

const AnimationFrame& AnimationComponent::frame() const {
  const Animation* record = animation::tryGet(handle);
  if (record == nullptr || frameIndex >= record->frames.size()) {
    throw std::out_of_range("The animation component plays no frame");
  }
  return record->frames[frameIndex];
}

std::ostream& operator<<(std::ostream& out, const AnimationComponent& c) {
  // A uint8_t would print as a character, so the index is widened to int.
  return out << "Animation<\n    frameIndex= " << static_cast<int>(c.frameIndex) << "\n     frameTime= " << c.frameTime
             << "\n     playTime=" << c.playTime << "\n>";
}

}  // namespace torvo
