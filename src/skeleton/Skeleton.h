#pragma once

// Skeletal animation, as far as the engine uses it: atlas pages and regions from the skeleton
// tool's text atlas, skeleton data (bones in their setup pose, slots, draw order, animations of
// rotate / translate / scale keys, linear or stepped) from the tool's JSON export, and per entity a
// Skeleton (the posed bones) with an AnimationState (tracks of playing and queued animations).
//
//   auto data = skeleton::load(atlasText, jsonBytes, "creatures/bat.json");  // null when unreadable
//   skeleton::Skeleton bat(data);
//   skeleton::AnimationState state(data);
//   state.setAnimation(0, "fly", true);
//   ...each frame: state.update(seconds); state.apply(bat); bat.updateWorldTransform();
//
// Angles are degrees; y grows upward inside a skeleton as the tool exports it. Curves other than
// linear and stepped play as linear. Nothing here draws.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvo::skeleton {

struct AtlasPage {
  std::string name;  // the image file, relative to the atlas
  int32_t width = 0;
  int32_t height = 0;
};

struct AtlasRegion {
  std::string name;
  uint32_t page = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool rotate = false;
  int32_t index = -1;
};

struct Atlas {
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;
  const AtlasRegion* findRegion(std::string_view name) const;
};

// The text atlas; nullopt with the reason in `error` when it is malformed.
std::optional<Atlas> parseAtlas(std::string_view text, std::string& error);

struct BoneData {
  std::string name;
  int32_t parent = -1;  // an earlier bone, -1 for the root
  float length = 0.0f;
  float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
};

struct SlotData {
  std::string name;
  uint32_t bone = 0;
  std::string attachment;  // shown in the setup pose; empty for none
};

enum class Curve : uint8_t { Linear, Stepped };

struct Key {
  float time = 0.0f;  // seconds
  float x = 0.0f;  // the angle of a rotate key
  float y = 0.0f;
  Curve curve = Curve::Linear;  // towards the next key
};

enum class TimelineType : uint8_t { Rotate, Translate, Scale };

struct Timeline {
  TimelineType type = TimelineType::Rotate;
  uint32_t bone = 0;
  std::vector<Key> keys;  // by time
};

struct AnimationData {
  std::string name;
  float duration = 0.0f;  // the last key's time
  std::vector<Timeline> timelines;
};

struct SkeletonData {
  std::string name;
  Atlas atlas;
  std::vector<BoneData> bones;  // parents before their children
  std::vector<SlotData> slots;  // in setup draw order
  std::vector<AnimationData> animations;

  int32_t findBone(std::string_view name) const;
  const AnimationData* findAnimation(std::string_view name) const;
};

// The entry the resource loader calls with a skeleton's two files: null, after one log line naming
// `name` and the reason, when either cannot be read.
std::shared_ptr<const SkeletonData> load(std::string_view atlasText, std::span<const uint8_t> json,
                                         std::string_view name);

struct Bone {
  const BoneData* data = nullptr;
  float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;  // local pose
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, worldX = 0.0f, worldY = 0.0f;  // world transform
  float worldRotation() const;
};

struct Slot {
  const SlotData* data = nullptr;
  std::string attachment;
};

class Skeleton {
public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  // World transforms of every bone from the local poses, the skeleton's position at the root.
  void updateWorldTransform();

  void setPosition(float newX, float newY) {
    x = newX;
    y = newY;
  }
  Bone& getRootBone() { return bones.front(); }
  Bone* findBone(std::string_view name);
  const SkeletonData& getData() const { return *data_; }

  float x = 0.0f;
  float y = 0.0f;
  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<uint32_t> drawOrder;  // slot indices, back to front

private:
  std::shared_ptr<const SkeletonData> data_;
};

struct TrackEntry {
  const AnimationData* animation = nullptr;
  bool loop = false;
  float trackTime = 0.0f;  // seconds since it started
  float delay = 0.0f;  // of a queued entry: the track time of the entry before at which it starts

  // The animation time the entry shows: wrapped when looping, held at the end otherwise.
  float animationTime() const;
};

class AnimationState {
public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  // Plays the animation on the track at once, dropping what was queued there. False (nothing
  // changes) for an unknown name.
  bool setAnimation(uint32_t track, std::string_view name, bool loop);
  // Queues it after the track's last entry: a delay above 0 is that entry's track time at which it
  // starts, otherwise it starts at the end of that entry (of its current loop when it loops).
  bool addAnimation(uint32_t track, std::string_view name, bool loop, float delay);
  void clearTrack(uint32_t track);
  void clearTracks();
  const TrackEntry* getCurrent(uint32_t track) const;

  void update(float seconds);
  // Poses the skeleton's bones from every track, lowest first.
  void apply(Skeleton& skeleton) const;

private:
  struct Track {
    std::optional<TrackEntry> current;
    std::deque<TrackEntry> queue;
  };
  Track& track(uint32_t index);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
};

}  // namespace torvo::skeleton
