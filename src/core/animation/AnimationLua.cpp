// The Lua faces of the animation registry: the records (Animation, AnimationFrame), the `animator`
// table and the none values of its handles.

#include "core/Entity.h"
#include "core/animation/Animations.h"
#include "core/animation/Animator.h"
#include "scripting/LuaApi.h"

namespace torvo {

// Each argument count of play and queue gets its own lambda because the address of a C++ function
// does not carry its default arguments. A script calling play(e, name) therefore reaches the C++
// defaults, loop false and restart true, and only the four-argument form can ask for no restart.
void lua_expose_usertypes_Animator(binding::StateView state) {
  state.set("INVALID_ANIMATION_HANDLE", animation::None);
  state.set("INVALID_ASSOCIATION_HANDLE", animation::NoAssociation);
  state.table("animator")
      .fn("isAnimation", &animator::isAnimation)
      .fn("getFrameAtlas", &animator::getFrameAtlas)
      .fn("play", [](Entity& e, HashedString name) { return animator::play(e, name); },
          [](Entity& e, HashedString name, bool loop) { return animator::play(e, name, loop); },
          [](Entity& e, HashedString name, bool loop, bool restart) { return animator::play(e, name, loop, restart); })
      .fn("queue", [](Entity& e, HashedString name) { return animator::queue(e, name); },
          [](Entity& e, HashedString name, bool loop) { return animator::queue(e, name, loop); })
      .fn("tryPlay",
          [](Entity& e, HashedString name, std::optional<bool> loop) {
            // The C++ tryPlay has no default for loop, so a missing value is turned into false
            // here.
            return animator::tryPlay(e, name, loop.value_or(false));
          })
      .fn("isPlaying", &animator::isPlaying)
      .fn("wasPlaying", &animator::wasPlaying)
      .fn("isCurrentlyPlaying", &animator::isCurrentlyPlaying)
      .fn("setAssociation", &animator::setAssociation)
      .fn("getDuration", &animator::getDuration)
      .fn("getAssociation", &animator::getAssociation);
}

// The fields are bound straight to the struct members: a script that fills frames has to set
// duration too, as neither the binding nor animation::add sums the frames. The name matters less,
// since add overwrites it with the name given at registration.
void lua_expose_usertypes_Animation(binding::StateView state) {
  state.usertype<AnimationFrame>("AnimationFrame")
      .constructors<AnimationFrame()>()
      .field("atlas", &AnimationFrame::atlas)
      .field("duration", &AnimationFrame::duration);
  state.usertype<Animation>("Animation")
      .constructors<Animation()>()
      .field("duration", &Animation::duration)
      .field("frames", &Animation::frames)
      .field("name", &Animation::name);
}

}  // namespace torvo
