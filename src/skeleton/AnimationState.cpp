/*
 * Plays animations on numbered tracks and writes the resulting pose into a Skeleton's bones.
 * update advances the track clocks and hands over to queued entries; apply then reads those clocks
 * without changing them. apply writes local bone values only, so the skeleton's
 * updateWorldTransform has to follow it. Entries point into the shared SkeletonData, which data_
 * keeps alive.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace torvo::skeleton {

namespace {

// The pose a timeline gives at `time`: before its first key nothing (the setup pose stands), then
// each key held (stepped) or blended linearly towards the next.
void applyTimeline(const Timeline& timeline, float time, Bone& bone) {
  const std::vector<Key>& keys = timeline.keys;
  const BoneData& setup = *bone.data;
  if (time < keys.front().time) return;
  // upper_bound finds the first key later than `time`, so the key before it is in force, and of
  // keys at the same time the last one counts. This needs keys in time order and at least one of
  // them, which the JSON reader ensures.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& key) { return t < key.time; });
  const Key& key = *(next - 1);
  float x = key.x;
  float y = key.y;
  if (next != keys.end() && key.curve == Curve::Linear && next->time > key.time) {
    // A key of 10 at 1 s followed by 30 at 2 s gives alpha 0.25 and x = 15 at 1.25 s.
    const float alpha = (time - key.time) / (next->time - key.time);
    x += (next->x - key.x) * alpha;
    y += (next->y - key.y) * alpha;
  }
  // Rotation and translation add to the setup pose and scale multiplies it. The result replaces
  // the bone's value, so when two tracks drive the same property the higher track wins.
  switch (timeline.type) {
    case TimelineType::Rotate:
      bone.rotation = setup.rotation + x;
      break;
    case TimelineType::Translate:
      bone.x = setup.x + x;
      bone.y = setup.y + y;
      break;
    case TimelineType::Scale:
      bone.scaleX = setup.scaleX * x;
      bone.scaleY = setup.scaleY * y;
      break;
  }
}

// The track time of `last` at which an entry queued after it with this delay starts.
float startTime(const TrackEntry& last, float delay) {
  if (delay > 0.0f) return delay;
  const float duration = last.animation->duration;
  if (duration <= 0.0f) return last.trackTime;
  // The end of the current loop: duration 2 and trackTime 5 give 2 * (1 + 2) = 6. An entry still
  // in the queue has trackTime 0, which gives one full pass.
  if (last.loop) return duration * (1.0f + std::floor(last.trackTime / duration));
  return std::max(duration, last.trackTime);
}

}  // namespace

float TrackEntry::animationTime() const {
  const float duration = animation->duration;
  if (duration <= 0.0f) return 0.0f;
  return loop ? std::fmod(trackTime, duration) : std::min(trackTime, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

AnimationState::Track& AnimationState::track(uint32_t index) {
  if (index >= tracks_.size()) tracks_.resize(index + 1);
  return tracks_[index];
}

bool AnimationState::setAnimation(uint32_t index, std::string_view name, bool loop) {
  const AnimationData* animation = data_->findAnimation(name);
  if (animation == nullptr) return false;
  Track& t = track(index);
  t.queue.clear();
  t.current = TrackEntry{animation, loop, 0.0f, 0.0f};
  return true;
}

bool AnimationState::addAnimation(uint32_t index, std::string_view name, bool loop, float delay) {
  const AnimationData* animation = data_->findAnimation(name);
  if (animation == nullptr) return false;
  Track& t = track(index);
  // An idle track starts the animation at once, whatever the delay.
  if (!t.current) {
    t.current = TrackEntry{animation, loop, 0.0f, 0.0f};
    return true;
  }
  const TrackEntry& last = t.queue.empty() ? *t.current : t.queue.back();
  t.queue.push_back({animation, loop, 0.0f, startTime(last, delay)});
  return true;
}

void AnimationState::clearTrack(uint32_t index) {
  if (index < tracks_.size()) tracks_[index] = {};
}

void AnimationState::clearTracks() { tracks_.clear(); }

const TrackEntry* AnimationState::getCurrent(uint32_t index) const {
  return index < tracks_.size() && tracks_[index].current ? &*tracks_[index].current : nullptr;
}

void AnimationState::update(float seconds) {
  for (Track& t : tracks_) {
    if (!t.current) continue;
    t.current->trackTime += seconds;
    // Queued entries take over once their start is reached; the time past it carries over.
    while (!t.queue.empty() && t.current->trackTime >= t.queue.front().delay) {
      TrackEntry next = t.queue.front();
      t.queue.pop_front();
      // A trackTime of 2.3 against a delay of 2 starts the next entry at 0.3, and one long step
      // can pass through several entries.
      next.trackTime = t.current->trackTime - next.delay;
      next.delay = 0.0f;
      t.current = next;
    }
  }
}

void AnimationState::apply(Skeleton& skeleton) const {
  for (const Track& t : tracks_) {
    if (!t.current) continue;
    const float time = t.current->animationTime();
    for (const Timeline& timeline : t.current->animation->timelines) {
      if (timeline.bone < skeleton.bones.size()) applyTimeline(timeline, time, skeleton.bones[timeline.bone]);
    }
  }
}

}  // namespace torvo::skeleton
