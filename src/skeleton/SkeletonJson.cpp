// Skeleton data from the skeleton tool's JSON export: "bones", "slots" and the bone timelines of
// "animations" (rotate keys by "value" or the older "angle"; translate and scale keys by "x" and
// "y"; a "curve" of "stepped" holds a key until the next one).

#include "base/log/Log.h"
#include "skeleton/Skeleton.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace torvo::skeleton {

namespace {

using Json = nlohmann::json;

// A missing key gives the fallback, but a present value of another type, null included, throws,
// and load turns that into a failed load.
float number(const Json& object, const char* key, float fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
  return it->get<float>();
}

// Unlike number, this takes null the same as a missing key and gives an empty text, which is how a
// bone without a parent or a slot without an attachment reads.
std::string text(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

// Returns a reference, so the list for a missing key has to outlive the call; hence the static
// empty array.
const Json& listOf(const Json& object, const char* key) {
  static const Json empty = Json::array();
  auto it = object.find(key);
  if (it == object.end()) return empty;
  if (!it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
  return *it;
}

// Fills data.bones in file order. Slots and animations look bones up by name, so this has to run
// before their readers.
void readBones(const Json& root, SkeletonData& data) {
  for (const Json& entry : listOf(root, "bones")) {
    BoneData bone;
    bone.name = text(entry, "name");
    const std::string parent = text(entry, "parent");
    if (!parent.empty()) {
      // Only bones already read can be found, so a parent's index is smaller than its child's.
      // updateWorldTransform relies on this to finish parents first in a single pass.
      bone.parent = data.findBone(parent);
      if (bone.parent < 0) throw std::runtime_error("bone " + bone.name + " names an unknown parent " + parent);
    } else if (!data.bones.empty()) {
      throw std::runtime_error("bone " + bone.name + " has no parent");
    }
    bone.length = number(entry, "length", 0.0f);
    bone.x = number(entry, "x", 0.0f);
    bone.y = number(entry, "y", 0.0f);
    bone.rotation = number(entry, "rotation", 0.0f);
    bone.scaleX = number(entry, "scaleX", 1.0f);
    bone.scaleY = number(entry, "scaleY", 1.0f);
    data.bones.push_back(std::move(bone));
  }
  // getRootBone takes the front of the bone list, so a skeleton without bones is refused here.
  if (data.bones.empty()) throw std::runtime_error("the skeleton has no bones");
}

void readSlots(const Json& root, SkeletonData& data) {
  for (const Json& entry : listOf(root, "slots")) {
    SlotData slot;
    slot.name = text(entry, "name");
    const int32_t bone = data.findBone(text(entry, "bone"));
    if (bone < 0) throw std::runtime_error("slot " + slot.name + " names an unknown bone");
    slot.bone = static_cast<uint32_t>(bone);
    slot.attachment = text(entry, "attachment");
    data.slots.push_back(std::move(slot));
  }
}

// Reads one bone property's keys and throws on the first malformed one. An empty list gives a
// timeline without keys, which readAnimations drops.
Timeline readTimeline(const Json& keys, TimelineType type, uint32_t bone) {
  if (!keys.is_array()) throw std::runtime_error("a timeline is not a list of keys");
  Timeline timeline{type, bone, {}};
  // An omitted axis must leave the setup pose as it is: scale keys multiply it, so they default to
  // 1, while the others add to it and default to 0.
  const float fallback = type == TimelineType::Scale ? 1.0f : 0.0f;
  for (const Json& entry : keys) {
    if (!entry.is_object()) throw std::runtime_error("a key is not an object");
    Key key;
    key.time = number(entry, "time", 0.0f);
    if (type == TimelineType::Rotate) {
      // "value" wins when a key has both names.
      key.x = entry.contains("value") ? number(entry, "value", 0.0f) : number(entry, "angle", 0.0f);
    } else {
      key.x = number(entry, "x", fallback);
      key.y = number(entry, "y", fallback);
    }
    auto curve = entry.find("curve");
    // A curve given as anything but the text "stepped", such as a list of numbers, leaves the key
    // linear.
    if (curve != entry.end() && curve->is_string() && *curve == "stepped") key.curve = Curve::Stepped;
    // applyTimeline searches the keys by bisection, which needs them sorted. Equal times pass this
    // check.
    if (!timeline.keys.empty() && key.time < timeline.keys.back().time) {
      throw std::runtime_error("keys out of time order");
    }
    timeline.keys.push_back(key);
  }
  return timeline;
}

// Turns each animation's bone timelines into one flat list with bone names resolved to indices. A
// missing "animations" is fine and leaves the skeleton with its setup pose only.
void readAnimations(const Json& root, SkeletonData& data) {
  auto animations = root.find("animations");
  if (animations == root.end()) return;
  if (!animations->is_object()) throw std::runtime_error("\"animations\" is not an object");
  for (const auto& [name, body] : animations->items()) {
    AnimationData animation{name, 0.0f, {}};
    auto bones = body.find("bones");
    if (bones != body.end()) {
      for (const auto& [boneName, timelines] : bones->items()) {
        const int32_t bone = data.findBone(boneName);
        if (bone < 0) throw std::runtime_error("animation " + name + " names an unknown bone " + boneName);
        for (const auto& [kind, keys] : timelines.items()) {
          TimelineType type;
          if (kind == "rotate") {
            type = TimelineType::Rotate;
          } else if (kind == "translate") {
            type = TimelineType::Translate;
          } else if (kind == "scale") {
            type = TimelineType::Scale;
          } else {
            continue;  // shear and the split timelines of newer exports are not played
          }
          Timeline timeline = readTimeline(keys, type, static_cast<uint32_t>(bone));
          // applyTimeline reads the first key without checking, so a timeline without keys must
          // not get in.
          if (timeline.keys.empty()) continue;
          // Keys are sorted, so the last one ends its timeline: a rotation ending at 1.2 s and a
          // translation ending at 0.8 s give a duration of 1.2. Skipped kinds do not count.
          animation.duration = std::max(animation.duration, timeline.keys.back().time);
          animation.timelines.push_back(std::move(timeline));
        }
      }
    }
    data.animations.push_back(std::move(animation));
  }
}

}  // namespace

// A linear search in which the first of several equal names wins; -1 means not found, so callers
// check the sign before using the result as an index.
int32_t SkeletonData::findBone(std::string_view boneName) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == boneName) return static_cast<int32_t>(i);
  }
  return -1;
}

// The pointer leads into the animations vector, so it is valid only while the SkeletonData lives
// and that vector is unchanged.
const AnimationData* SkeletonData::findAnimation(std::string_view animationName) const {
  for (const AnimationData& animation : animations) {
    if (animation.name == animationName) return &animation;
  }
  return nullptr;
}

// Reads the atlas first, then bones, slots and animations. The data is handed out as const only
// when everything has been read, so bones and track entries can keep pointers into its vectors.
std::shared_ptr<const SkeletonData> load(std::string_view atlasText, std::span<const uint8_t> json,
                                         std::string_view name) {
  auto data = std::make_shared<SkeletonData>();
  data->name = std::string(name);
  std::string error;
  std::optional<Atlas> atlas = parseAtlas(atlasText, error);
  if (!atlas) {
    LOG_FAIL << "Failed to load skeleton " << name << ": atlas " << error;
    return nullptr;
  }
  data->atlas = std::move(*atlas);
  // JSON syntax errors and the readers' own errors both derive from std::exception, so one handler
  // covers them and the half-filled data is dropped.
  try {
    const Json root = Json::parse(json.begin(), json.end());
    if (!root.is_object()) throw std::runtime_error("the file is not a JSON object");
    readBones(root, *data);
    readSlots(root, *data);
    readAnimations(root, *data);
  } catch (const std::exception& failure) {
    LOG_FAIL << "Failed to load skeleton " << name << ": " << failure.what();
    return nullptr;
  }
  return data;
}

}  // namespace torvo::skeleton
