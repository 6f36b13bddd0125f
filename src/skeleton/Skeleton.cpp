/*
 * Holds one posed copy of a skeleton's bones and slots and turns the local bone poses into world
 * transforms. The constructor links each bone and slot to its data and fills in the setup pose.
 * After that, callers change local values and then run updateWorldTransform, because world values
 * stay stale until it runs.
 */
#include "skeleton/Skeleton.h"

#include <cmath>
#include <numbers>

namespace torvo::skeleton {

namespace {
constexpr float Radians = std::numbers::pi_v<float> / 180.0f;
}

// (a, c) is the bone's x axis in world space, so a = 0 and c = 1 give 90 degrees; the result lies
// between -180 and 180.
float Bone::worldRotation() const { return std::atan2(c, a) / Radians; }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  bones.reserve(data_->bones.size());
  // These pointers stay valid because data_ shares ownership of the const data.
  for (const BoneData& bone : data_->bones) bones.push_back({&bone});
  slots.reserve(data_->slots.size());
  for (const SlotData& slot : data_->slots) slots.push_back({&slot, {}});
  setToSetupPose();
}

void Skeleton::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
  for (Bone& bone : bones) {
    bone.x = bone.data->x;
    bone.y = bone.data->y;
    bone.rotation = bone.data->rotation;
    bone.scaleX = bone.data->scaleX;
    bone.scaleY = bone.data->scaleY;
  }
}

void Skeleton::setSlotsToSetupPose() {
  drawOrder.resize(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].attachment = slots[i].data->attachment;
    drawOrder[i] = static_cast<uint32_t>(i);
  }
}

void Skeleton::updateWorldTransform() {
  for (Bone& bone : bones) {
    const float rotation = bone.rotation * Radians;
    // Scale applies before rotation: at 90 degrees with scaleX 2, la is about 0 and lc is 2.
    const float la = std::cos(rotation) * bone.scaleX;
    const float lb = -std::sin(rotation) * bone.scaleY;
    const float lc = std::sin(rotation) * bone.scaleX;
    const float ld = std::cos(rotation) * bone.scaleY;
    if (bone.data->parent < 0) {
      bone.a = la;
      bone.b = lb;
      bone.c = lc;
      bone.d = ld;
      bone.worldX = bone.x + x;
      bone.worldY = bone.y + y;
      continue;
    }
    // Parents come first, so the parent's world transform is this pass's.
    const Bone& parent = bones[static_cast<size_t>(bone.data->parent)];
    // The local offset goes through the parent's matrix, so the parent's rotation and scale move
    // the child too.
    bone.worldX = parent.a * bone.x + parent.b * bone.y + parent.worldX;
    bone.worldY = parent.c * bone.x + parent.d * bone.y + parent.worldY;
    bone.a = parent.a * la + parent.b * lc;
    bone.b = parent.a * lb + parent.b * ld;
    bone.c = parent.c * la + parent.d * lc;
    bone.d = parent.c * lb + parent.d * ld;
  }
}

Bone* Skeleton::findBone(std::string_view name) {
  const int32_t index = data_->findBone(name);
  return index >= 0 ? &bones[static_cast<size_t>(index)] : nullptr;
}

}  // namespace torvo::skeleton
