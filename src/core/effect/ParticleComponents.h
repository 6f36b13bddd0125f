#pragma once

// The two states of a particle effect on an entity: waiting off screen (ParticleComponent) and
// emitting (EmitterComponent). The particle systems turn one into the other.

#include "base/math/Color.h"
#include "base/HashedString.h"
#include "core/Component.h"

#include <array>
#include <cstdint>

namespace torvo {

struct Particle {
  float x = 0.0f;  // pixels
  float y = 0.0f;
  float elapsed = 0.0f;  // ms
  int32_t lifespan = 0;  // ms
  float speed = 0.0f;
  float direction = 0.0f;  // degrees
  float angle = 0.0f;  // degrees
  float scale = 0.0f;
  Color color;
  uint16_t atlas = 0xFFFF;
  friend bool operator==(const Particle&, const Particle&) = default;
};

struct EmitterChannelState {
  static constexpr int32_t Capacity = 100;
  float life = 0.0f;  // ms left to emit
  float countdown = 0.0f;  // ms to the next burst
  std::array<Particle, Capacity> particles{};
  int32_t count = 0;  // the live particles are the first `count`
  friend bool operator==(const EmitterChannelState&, const EmitterChannelState&) = default;
};

struct ParticleComponent : ComponentKind<ParticleComponent, Saved::No> {
  static constexpr std::string_view TypeName = "particle";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&ParticleComponent::key}; }

  HashedString key;  // the emitter definition
};

// Its particles live inline, so emitting never allocates and a clone is one block copy that
// shares nothing with its source.
struct EmitterComponent : ComponentKind<EmitterComponent, Saved::No> {
  static constexpr std::string_view TypeName = "emitter";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr size_t ChannelCount = 10;
  static constexpr auto fields() {
    return std::tuple{&EmitterComponent::key, &EmitterComponent::channels, &EmitterComponent::restore};
  }

  HashedString key;
  std::array<EmitterChannelState, ChannelCount> channels{};
  bool restore = false;  // finished: become a ParticleComponent again instead of going away
};

}  // namespace torvo
