/*
 * Keeps attached entities, such as a hat on a player, in place on their parent. For each
 * attachment point, step first lets synchronise switch the child to the animation matching the
 * parent's, then lines up the joint of the same name in both images. The parent is only read; the
 * child's animation, image and transform are written. Resolved animation pairs are kept in a cache
 * shared by all entities.
 */
#include "system/animation/AttachmentSystem.h"

#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/animation/Animations.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"

#include <absl/container/flat_hash_map.h>

#include <exception>
#include <string>
#include <string_view>

namespace torvo {

namespace {

// Point name -> parent animation -> the attached entity's counterpart. A name is built only the
// first time a pair is met; entries live as long as the program.
using Counterparts = absl::flat_hash_map<uint32_t, uint32_t>;
absl::flat_hash_map<HashedString, Counterparts>& attachmentAnimationCache() {
  static absl::flat_hash_map<HashedString, Counterparts> cache;
  return cache;
}

// stem + the parent's name from its first dot: "hat" and "player.walk" give "hat.walk".
uint32_t counterpart(const AttachmentPoint& point, uint32_t parentHandle) {
  // This reference leads into a flat_hash_map, where a later insertion can move the elements, so
  // it must not be kept beyond this call.
  Counterparts& known = attachmentAnimationCache()[point.name];
  if (auto it = known.find(parentHandle); it != known.end()) return it->second;
  const Animation* parent = animation::tryGet(parentHandle);
  if (parent == nullptr || parent->name.str() == nullptr) return animation::None;
  const std::string_view name = parent->name.str();
  // Everything from the first dot is kept, so "player.walk.up" with the stem "hat" gives
  // "hat.walk.up". A parent name without a dot has no counterpart.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return animation::None;
  const HashedString childName = HashString(point.stem + std::string(name.substr(dot)));
  if (!animation::isAnimation(childName)) return animation::None;  // tried again next step
  const uint32_t child = animation::find(childName);
  // Only successful lookups are stored, so a failed one is worked out again on the next call.
  known.emplace(parentHandle, child);
  return child;
}

// Null when either the region or the named joint is missing; the pointer leads into the region's
// own metas.
const AtlasMeta* joint(uint16_t region, const HashedString& name) {
  const AtlasRegion* found = atlases::find(region);
  if (found == nullptr) return nullptr;
  auto it = found->metas.find(name);
  return it != found->metas.end() ? &it->second : nullptr;
}

}  // namespace

void AttachmentSystem::update(FrameTime) {
  profiler::Zone zone("AttachmentSystem Update");
  EntityManager& manager = EntityManager::instance();
  // The size is read again on each pass, so the loop also copes with a list that grows while it
  // runs.
  for (size_t i = 0; i < entities.size(); ++i) {
    Entity* parent = manager.get(entities[i]);
    if (parent == nullptr) continue;
    try {
      step(*parent);
    } catch (const std::exception& error) {
      LOG_WARN << "AttachmentSystem failed for " << toString(*parent) << ": " << error.what();
    }
  }
}

void AttachmentSystem::step(Entity& parent) {
  AttachmentComponent* attachment = parent.find<AttachmentComponent>();
  const RenderComponent* pr = parent.find<RenderComponent>();
  const TransformComponent* pt = parent.find<TransformComponent>();
  if (attachment == nullptr || pr == nullptr || pt == nullptr) return;
  EntityManager& manager = EntityManager::instance();
  for (AttachmentPoint& point : attachment->attachments) {
    Entity* child = manager.get(point.entityID);
    if (child == nullptr) continue;
    // This comes before the joints are read, because it may change the child's image and with it
    // the joint's place.
    if (point.sync) synchronise(parent, *pr, *child, point);
    const RenderComponent* cr = child->find<RenderComponent>();
    TransformComponent* ct = child->find<TransformComponent>();
    if (cr == nullptr || ct == nullptr || cr->atlas == atlases::None) continue;
    // A region without the joint (an image not loaded yet, a frame without the slice) places nothing.
    const AtlasMeta* parentJoint = joint(pr->atlas, point.joint);
    const AtlasMeta* childJoint = parentJoint != nullptr ? joint(cr->atlas, point.joint) : nullptr;
    if (childJoint == nullptr) continue;
    const Rect& jp = parentJoint->bounds;
    const Rect& jc = childJoint->bounds;
    // With its origin on its own joint, the child's position is the point where the joint lands.
    ct->origin = {jc.x, jc.y};
    // The parent joint's distance from the parent's origin, scaled and added to its position:
    // position 100, origin 16, joint 20 and scale 2 give 100 + (20 - 16) * 2 = 108. Angles play no
    // part.
    ct->position = {pt->position.x + (jp.x - pt->origin.x) * pt->scale.x,
                    pt->position.y + (jp.y - pt->origin.y) * pt->scale.y};
    ct->scale = pt->scale;
  }
}

// Does its work only when the parent's image differs from the one noted in point.atlas, so between
// changes the child's animation runs by itself.
void AttachmentSystem::synchronise(Entity& parent, const RenderComponent& pr, Entity& child, AttachmentPoint& point) {
  if (point.atlas == pr.atlas) return;
  const AnimationComponent* pa = parent.find<AnimationComponent>();
  if (pa == nullptr) return;
  // When the parent plays nothing, its previous animation picks the counterpart, so a stopped
  // parent can still be matched.
  const uint32_t h = pa->handle != animation::None ? pa->handle : pa->previous;
  if (h == animation::None) return;
  const uint32_t c = counterpart(point, h);
  if (c == animation::None) return;
  // Noted only once a counterpart is found; until then the early returns above leave it unchanged
  // and each step tries again.
  point.atlas = pr.atlas;
  AnimationComponent* ca = child.find<AnimationComponent>();
  RenderComponent* cr = child.find<RenderComponent>();
  // A child already on the counterpart keeps its own frame and time.
  if (ca == nullptr || cr == nullptr || ca->handle == c) return;
  const Animation& record = animation::get(c);
  // The counterpart may have fewer frames than the parent's animation: frame 5 fits a record of 6
  // frames but not one of 4. When it fits, the timing is copied too, so both change frames in
  // step.
  if (pa->frameIndex < record.frames.size()) {
    ca->handle = c;
    ca->frameIndex = pa->frameIndex;
    ca->frameTime = pa->frameTime;
    ca->playTime = pa->playTime;
    ca->loop = pa->loop;
    cr->atlas = record.frames[ca->frameIndex].atlas;
  } else {
    cr->atlas = atlases::None;  // hidden until the parent's image changes again
  }
}

}  // namespace torvo
