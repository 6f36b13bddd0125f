/*
 * Exposes the effect components to Lua: first the component types with their fields and methods,
 * then functions on Entity that fetch or add them. The add functions put a new component on the
 * entity and return a reference to it, so a script can go on setting it up. Only addAnimation
 * takes a table, which it reads key by key, throwing when a name has the wrong type.
 */
#include "core/effect/EffectLua.h"

#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/PrefabComponent.h"
#include "core/animation/Animations.h"
#include "core/animation/Animator.h"
#include "core/effect/AnimationComponent.h"
#include "core/effect/AttachmentComponent.h"
#include "core/effect/ParticleComponents.h"
#include "core/effect/SpineComponent.h"
#include "core/render/TableKeys.h"
#include "skeleton/Resources.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvo {

namespace {

// Without "association" the association is named by the prefab key's last part ("props.lantern"
// gives "lantern"); the entity must then have a PrefabComponent.
AnimationComponent& addAnimation(Entity& entity, const binding::Object& table) {
  HashedString association;
  if (keys::has(table, "association")) {
    // A key that is present but unreadable is an error; falling back to the prefab key here would
    // hide a script's mistake.
    if (!keys::read(table, "association", association)) {
      throw std::runtime_error("addAnimation: \"association\" must be a string or HashedString");
    }
  } else {
    const HashedString key = entity.get<PrefabComponent>().key;
    // The key may have no text, and a string_view must not be built from a null pointer; an empty
    // name is hashed instead.
    std::string_view name = key.str() != nullptr ? key.str() : "";
    // For "props.lantern" the last dot is at 5, so 6 characters go and "lantern" is left. A key
    // without a dot is used whole.
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    association = HashString(name);
  }
  // The association is settled before this point, so an error in it throws with the entity
  // unchanged. A wrong "start" throws later, when the new component is already set.
  auto& c = entity.set(std::make_unique<AnimationComponent>());
  // Must come before play, which gets only the entity and so can learn the association only from
  // the component on it.
  c.association = animation::getAssociation(association);
  if (keys::has(table, "start")) {
    std::string start;
    if (!keys::read(table, "start", start)) throw std::runtime_error("addAnimation: \"start\" must be a string");
    bool loop = false;
    // The result is not checked: unlike "start", "loop" is optional and raises no error here.
    keys::read(table, "loop", loop);
    animator::play(entity, HashString(start), loop);
  } else {
    c.stop();
  }
  return entity.get<AnimationComponent>();
}

}  // namespace

// The component types are registered first, then the existing Entity usertype is extended with
// functions that return references to them. The getters go through Entity::get, the add functions
// through Entity::set with a component made on the spot.
void registerEffectComponents(binding::StateView state) {
  // Scripts can write the playback fields directly, which skips the bookkeeping of setAnimation:
  // assigning handle neither updates previous nor rewinds frameIndex and the times. playQueue is
  // not exposed.
  componentType<AnimationComponent>(state, "AnimationComponent")
      .field("association", &AnimationComponent::association)
      .field("handle", &AnimationComponent::handle)
      .field("previous", &AnimationComponent::previous)
      .field("frameTime", &AnimationComponent::frameTime)
      .field("frameIndex", &AnimationComponent::frameIndex)
      .field("playTime", &AnimationComponent::playTime)
      .field("loop", &AnimationComponent::loop)
      .field("onFinished", &AnimationComponent::onFinished)
      .fn("current", [](const AnimationComponent& c) -> const Animation& { return c.current(); })
      .fn("frame", [](const AnimationComponent& c) -> const AnimationFrame& { return c.frame(); })
      .fn("isPlaying", &AnimationComponent::isPlaying)
      .fn("stop", &AnimationComponent::stop)
      .meta(binding::Meta::ToString, &printed<AnimationComponent>);
  // A plain usertype, as a point is an element of AttachmentComponent's list and not a component
  // itself.
  state.usertype<AttachmentPoint>("AttachmentPoint")
      .field("name", &AttachmentPoint::name)
      .field("entityID", &AttachmentPoint::entityID)
      .field("sync", &AttachmentPoint::sync)
      .field("atlas", &AttachmentPoint::atlas)
      .field("stem", &AttachmentPoint::stem)
      .field("joint", &AttachmentPoint::joint);
  // Writing sync on a point through the list leaves its atlas alone, whereas setSync also resets
  // it.
  componentType<AttachmentComponent>(state, "AttachmentComponent")
      .field("attachments", &AttachmentComponent::attachments)
      .fn("attach", &AttachmentComponent::attach)
      .fn("detach", &AttachmentComponent::detach)
      .fn("get", &AttachmentComponent::get)
      .fn("has", &AttachmentComponent::has)
      .fn("isSynced", &AttachmentComponent::isSynced)
      .fn("setSync", &AttachmentComponent::setSync);
  componentType<SpineComponent>(state, "SpineComponent").meta(binding::Meta::ToString, [](const SpineComponent&) {
    return std::string("Spine<>");
  });
  componentType<ParticleComponent>(state, "ParticleComponent");
  componentType<EmitterComponent>(state, "EmitterComponent");

  state.usertype<Entity>()
      .fn("getAnimation", [](Entity& e) -> AnimationComponent& { return e.get<AnimationComponent>(); })
      .fn("getAttachment", [](Entity& e) -> AttachmentComponent& { return e.get<AttachmentComponent>(); })
      .fn("getSpine", [](Entity& e) -> SpineComponent& { return e.get<SpineComponent>(); })
      .fn("getParticle", [](Entity& e) -> ParticleComponent& { return e.get<ParticleComponent>(); })
      .fn("getEmitter", [](Entity& e) -> EmitterComponent& { return e.get<EmitterComponent>(); })
      .fn("addAnimation", [](Entity& e, binding::Object table) -> AnimationComponent& { return addAnimation(e, table); })
      .fn("addAttachment",
          [](Entity& e) -> AttachmentComponent& { return e.set(std::make_unique<AttachmentComponent>()); })
      .fn("addSpine",
          [](Entity& e, std::string atlas, std::string skeleton) -> SpineComponent& {
            // The component gets just the resource handle; this constructor builds no skeleton,
            // even if the data is already loaded. That is left to ensureReady, which the copy
            // constructor calls for each clone.
            return e.set(std::make_unique<SpineComponent>(skeleton::requestLoad(atlas, skeleton)));
          })
      .fn("addParticle",
          [](Entity& e, std::string key) -> ParticleComponent& {
            auto& c = e.set(std::make_unique<ParticleComponent>());
            // Only the hash is stored; whether an emitter definition of that key exists is not
            // checked here.
            c.key = HashString(key);
            return c;
          })
      .fn("addEmitter", [](Entity& e, std::string key) -> EmitterComponent& {
        // restore keeps its default of false, so an emitter added this way does not turn back into
        // a ParticleComponent when it finishes.
        auto& c = e.set(std::make_unique<EmitterComponent>());
        c.key = HashString(key);
        return c;
      });
}

}  // namespace torvo
