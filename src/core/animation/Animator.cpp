/*
 * Plays, queues and queries animations on an entity by resolving a name to a handle and then
 * changing the entity's AnimationComponent. Whenever the current frame changes here, showFrame
 * copies that frame's atlas region into the RenderComponent, so the image is right before the next
 * animation step. Names are resolved before anything is written, so an unknown name leaves the
 * entity as it was. The queries share the same resolution and differ only in how they treat an
 * animation that has just finished.
 */
#include "core/animation/Animator.h"

#include "core/Entity.h"
#include "core/animation/Animations.h"
#include "core/effect/AnimationComponent.h"
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"

#include <algorithm>

namespace torvo::animator {

namespace {

// The handle that counts as playing: the current one, or the one that just finished.
bool countsAsPlaying(const AnimationComponent& anim, uint32_t handle) {
  // After animation 5 ends, handle is None and previous is 5, so 5 still counts; once 6 starts, it
  // no longer does. Queries rule out None beforehand, because it would equal the handle of an idle
  // component.
  return handle == anim.handle || (anim.handle == animation::None && handle == anim.previous);
}

}  // namespace

// The RenderComponent is fetched first, so a missing one raises its error even for an unknown
// handle. An unknown handle or a record without frames leaves the image alone.
void showFrame(Entity& entity, uint32_t handle, uint8_t frameIndex) {
  RenderComponent& render = entity.get<RenderComponent>();
  const Animation* record = animation::tryGet(handle);
  if (record == nullptr || record->frames.empty()) return;
  // With 3 frames, index 5 shows frame 2. The empty check above keeps the subtraction from
  // wrapping.
  const size_t frame = std::min<size_t>(frameIndex, record->frames.size() - 1);
  render.atlas = record->frames[frame].atlas;
}

bool isAnimation(HashedString name) { return animation::isAnimation(name); }

// Looks the name up directly, as there is no entity whose association could apply, and does not
// clamp the index as showFrame does.
uint16_t getFrameAtlas(HashedString name, uint32_t frameIndex) {
  const Animation* record = animation::tryGet(animation::find(name));
  if (record == nullptr || frameIndex >= record->frames.size()) return atlases::None;
  return record->frames[frameIndex].atlas;
}

bool play(Entity& entity, HashedString name, bool loop, bool restart) {
  AnimationComponent& anim = entity.get<AnimationComponent>();
  const uint32_t handle = animation::resolve(anim, name);
  if (handle == animation::None) return false;
  // With the handle cleared, setAnimation sees the animation as a new one even if it was already
  // current, and so begins at frame 0.
  if (restart) anim.handle = animation::None;
  anim.setAnimation(handle);
  anim.loop = loop;
  // Has to follow setAnimation, which decides the frame index used here.
  showFrame(entity, anim.handle, anim.frameIndex);
  anim.playQueue.clear();
  return true;
}

bool queue(Entity& entity, HashedString name, bool loop) {
  AnimationComponent* anim = entity.find<AnimationComponent>();
  if (anim == nullptr) return false;
  const uint32_t handle = animation::resolve(*anim, name);
  if (handle == animation::None) return false;
  if (anim->isPlaying()) {
    // The handle is stored already resolved, so a later setAssociation does not change what the
    // queued entry plays.
    anim->playQueue.push_back({handle, loop});
    return true;
  }
  anim->setAnimation(handle);
  anim->loop = loop;
  showFrame(entity, anim->handle, anim->frameIndex);
  return true;
}

bool tryPlay(Entity& entity, HashedString name, bool loop) {
  // The component check keeps play from raising an error on an entity that has only an image. A
  // failed play has changed nothing, so falling through to the atlas is fine.
  if (entity.has<AnimationComponent>() && play(entity, name, loop, true)) return true;
  const uint16_t region = atlases::tryGet(name);
  if (region == atlases::None) return false;
  entity.get<RenderComponent>().atlas = region;
  return true;
}

bool isPlaying(Entity& entity, HashedString name) {
  const AnimationComponent& anim = entity.get<AnimationComponent>();
  const uint32_t handle = animation::resolve(anim, name);
  return handle != animation::None && countsAsPlaying(anim, handle);
}

// Right after an animation ends, isPlaying and wasPlaying are both true for it and
// isCurrentlyPlaying is false; while it runs, wasPlaying is the false one.
bool wasPlaying(Entity& entity, HashedString name) {
  const AnimationComponent& anim = entity.get<AnimationComponent>();
  const uint32_t handle = animation::resolve(anim, name);
  return handle != animation::None && anim.handle == animation::None && handle == anim.previous;
}

bool isCurrentlyPlaying(Entity& entity, HashedString name) {
  const AnimationComponent& anim = entity.get<AnimationComponent>();
  const uint32_t handle = animation::resolve(anim, name);
  return handle != animation::None && handle == anim.handle;
}

// An unknown association returns false before the component is touched. The first association an
// entity gets is just stored, since there are no old roles to translate from.
bool setAssociation(Entity& entity, HashedString association) {
  const uint16_t id = animation::getAssociation(association);
  if (id == animation::NoAssociation) return false;
  AnimationComponent& anim = entity.get<AnimationComponent>();
  if (anim.association == animation::NoAssociation) {
    anim.association = id;
    return true;
  }
  const animation::Association* old = animation::association(anim.association);
  const animation::Association roles = old != nullptr ? *old : animation::Association{};
  // Set before the loop because resolve reads the component's association to find the counterpart.
  anim.association = id;
  for (const auto& [role, handle] : roles) {
    // Only the first role matching the playing handle is used. If two roles share that handle, the
    // map's unspecified order picks between them.
    if (!countsAsPlaying(anim, handle)) continue;
    // A role absent from the new association may still resolve as a plain animation name; if that
    // fails too, the old animation stays.
    const uint32_t counterpart = animation::resolve(anim, role);
    if (counterpart != animation::None) {
      anim.previous = anim.handle;
      anim.handle = counterpart;
      // The kept frame may lie past the end of a shorter counterpart: it ends at its last frame.
      const Animation& record = animation::get(counterpart);
      // Frame 6 carried into a 4-frame counterpart becomes frame 3.
      if (!record.frames.empty() && anim.frameIndex >= record.frames.size()) {
        anim.frameIndex = static_cast<uint8_t>(record.frames.size() - 1);
      }
      showFrame(entity, anim.handle, anim.frameIndex);
    }
    break;
  }
  return true;
}

// An unresolved name becomes None, for which tryGet returns null, so the answer is 0.
uint32_t getDuration(Entity& entity, HashedString name) {
  const AnimationComponent& anim = entity.get<AnimationComponent>();
  const Animation* record = animation::tryGet(animation::resolve(anim, name));
  return record != nullptr ? record->duration : 0;
}

uint16_t getAssociation(HashedString name) { return animation::getAssociation(name); }

}  // namespace torvo::animator
