/*
 * Publishes the particle effect definitions to Lua, so that scripts can build emitters channel by
 * channel and hand them to the manager. The quoted names are what scripts use: a C++ member can be
 * renamed freely as long as its string stays the same.
 */
#include "binding/Binding.h"
#include "scripting/LuaApi.h"
#include "system/particles/ParticleManager.h"

namespace torvo {

void lua_expose_usertypes_Particles(binding::StateView state) {
  // These values are read again on each step of a running channel or when it emits, for example
  // the deltas, colours and ranges used by stepChannel.
  state.usertype<EmitterChannel>("EmitterChannel")
      .constructors<EmitterChannel()>()
      .field("used", &EmitterChannel::used)
      .field("life", &EmitterChannel::life)
      .field("delay", &EmitterChannel::delay)
      .field("frequency", &EmitterChannel::frequency)
      .field("amount", &EmitterChannel::amount)
      .field("atlas", &EmitterChannel::atlas)
      .field("material", &EmitterChannel::material)
      .field("lifespan", &EmitterChannel::lifespan)
      .field("distribution", &EmitterChannel::distribution)
      .field("speed", &EmitterChannel::speed)
      .field("speedDelta", &EmitterChannel::speedDelta)
      .field("direction", &EmitterChannel::direction)
      .field("directionDelta", &EmitterChannel::directionDelta)
      .field("angle", &EmitterChannel::angle)
      .field("angleDelta", &EmitterChannel::angleDelta)
      .field("scale", &EmitterChannel::scale)
      .field("scaleDelta", &EmitterChannel::scaleDelta)
      .field("colorStart", &EmitterChannel::colorStart)
      .field("colorMid", &EmitterChannel::colorMid)
      .field("colorEnd", &EmitterChannel::colorEnd);
  state.usertype<Emitter>("Emitter")
      .constructors<Emitter()>()
      .field("key", &Emitter::key)
      .field("channels", &Emitter::channels);
  // Only the functions listed here are reachable through this type; setupComponent and get, which
  // the particle systems call, are not among them.
  state.usertype<ParticleManager>("ParticleManager")
      .constructors<ParticleManager()>()
      .fn("addEmitter", &ParticleManager::addEmitter)
      .fn("create", &ParticleManager::create)
      .fn("getActiveEmitter", &ParticleManager::getActiveEmitter)
      .fn("getEmitter", &ParticleManager::getEmitter)
      .fn("initializeEditor", &ParticleManager::initializeEditor)
      .fn("select", &ParticleManager::select)
      .fn("updateEmitterName", &ParticleManager::updateEmitterName);
}

}  // namespace torvo
