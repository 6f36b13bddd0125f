#pragma once

// Particle effect definitions: named emitters of up to ten channels, loaded from "particle.dat" at
// start-up and edited from Lua (the particle editor). Definitions live for the process; nothing is
// ever removed. Main thread only.

#include "base/math/Color.h"
#include "base/HashedString.h"
#include "base/math/Range.h"
#include "base/math/Rect.h"

#include <absl/container/node_hash_map.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace torvo {

struct EmitterComponent;

struct EmitterChannel {
  bool used = false;
  IntRange life{5000, 5000};  // ms the channel keeps emitting
  IntRange delay{0, 0};  // ms before the first burst
  IntRange frequency{500, 1000};  // ms between bursts
  IntRange amount{1, 1};  // particles per burst
  uint16_t atlas = 0;
  uint16_t material = 0;
  uint8_t angleMode = 0;  // 1: the angle turns by angleDelta; else it follows the direction
  IntRange lifespan{1000, 2000};  // ms
  Rect distribution;  // spawn area relative to the entity
  // Per-step values are per 1/60 s: at other frame rates they are scaled by the frame's time.
  FloatRange speed{0.0f, 1.0f};
  float speedDelta = 0.0f;
  FloatRange direction{0.0f, 359.0f};  // degrees
  float directionDelta = 0.0f;
  FloatRange angle{0.0f, 359.0f};
  float angleDelta = 0.0f;
  FloatRange scale{1.0f, 1.0f};
  float scaleDelta = 0.0f;
  Color colorStart{255, 255, 255, 255};
  Color colorMid{255, 255, 255, 255};
  Color colorEnd{255, 255, 255, 255};
};

struct Emitter {
  HashedString key;
  std::vector<EmitterChannel> channels;
};

class ParticleManager {
public:
  static constexpr std::string_view FileName = "particle.dat";
  static constexpr size_t EditorChannels = 10;

  static ParticleManager& instance();

  // Reads "particle.dat" when it exists. Each emitter of the file is reset and gets the file's
  // channels; definitions the file does not name stay. A damaged file is logged and its emitters
  // up to the damage are kept.
  static void load();
  // Seeds the component's channel states (life and first countdown) from the key's definition.
  static void setupComponent(const HashedString& key, EmitterComponent& component);
  // The definition of the key, inserted empty when missing. References stay valid (node map).
  static Emitter& get(const HashedString& key);

  // The Lua editing functions.
  static Emitter& addEmitter(const HashedString& key);
  static Emitter& create(const HashedString& name);
  static Emitter& getActiveEmitter();
  static Emitter& getEmitter(const HashedString& key);
  static void initializeEditor();
  static void select(const HashedString& name);
  static void updateEmitterName(const HashedString& name);

  absl::node_hash_map<HashedString, Emitter> emitters;
  HashedString active;
};

}  // namespace torvo
