/*
 * Reads particle emitter definitions from a binary file into one process-wide map and offers the
 * editing functions that work on it. load builds each emitter completely before storing it;
 * setupComponent then turns a definition into starting values for one entity's channels. The
 * editor functions share the active name, which create, select and initializeEditor set and
 * getActiveEmitter reads. Lookups through get insert missing keys, so code that must not add an
 * entry uses find instead.
 */
#include "system/particles/ParticleManager.h"

#include "base/log/Log.h"
#include "base/math/Random.h"
#include "base/stream/DataStream.h"
#include "core/effect/ParticleComponents.h"
#include "core/image/Atlases.h"
#include "file/File.h"
#include "file/FileQueries.h"
#include "system/render/Renderer.h"

#include <algorithm>

namespace torvo {

namespace {

// Without a renderer the handle is 0, so definitions can still be loaded; they keep that 0 until
// they are loaded or created again.
uint16_t spriteMaterial() {
  Renderer* renderer = Renderer::instance();
  return renderer != nullptr ? renderer->getMaterialHandle(HashString("sprite")) : 0;
}

// The minimum comes first in the file, and reading it in its own statement keeps that order plain.
// readFloatRange does the same.
IntRange readIntRange(ReadStream& in) {
  const int32_t min = in.read<int32_t>();
  return {min, in.read<int32_t>()};
}

FloatRange readFloatRange(ReadStream& in) {
  const float min = in.read<float>();
  return {min, in.read<float>()};
}

Color readColor(ReadStream& in) {
  Color color;
  color.r = in.read<uint8_t>();
  color.g = in.read<uint8_t>();
  color.b = in.read<uint8_t>();
  color.a = in.read<uint8_t>();
  return color;
}

// One channel record of the file; the atlas name becomes a region id.
EmitterChannel readChannel(ReadStream& in, uint16_t material) {
  // The order of these reads is the file format, so moving a line or changing a type shifts
  // everything after it. Failure is not checked between the fields; the caller tests the stream
  // after the record and discards it if damaged.
  EmitterChannel channel;
  channel.used = true;
  channel.material = material;
  channel.life = readIntRange(in);
  channel.delay = readIntRange(in);
  channel.frequency = readIntRange(in);
  channel.amount = readIntRange(in);
  const std::string atlas = in.string();
  channel.angleMode = in.read<uint8_t>();
  channel.lifespan = readIntRange(in);
  channel.distribution.x = in.read<float>();
  channel.distribution.y = in.read<float>();
  channel.distribution.width = in.read<float>();
  channel.distribution.height = in.read<float>();
  channel.speed = readFloatRange(in);
  channel.speedDelta = in.read<float>();
  channel.direction = readFloatRange(in);
  channel.directionDelta = in.read<float>();
  channel.angle = readFloatRange(in);
  channel.angleDelta = in.read<float>();
  channel.scale = readFloatRange(in);
  channel.scaleDelta = in.read<float>();
  channel.colorStart = readColor(in);
  channel.colorMid = readColor(in);
  channel.colorEnd = readColor(in);
  // The name is resolved only once the whole record was read, so a cut-off string is never looked
  // up.
  if (!in.failed()) channel.atlas = atlases::get(HashString(atlas));
  return channel;
}

}  // namespace

ParticleManager& ParticleManager::instance() {
  static ParticleManager manager;
  return manager;
}

void ParticleManager::load() {
  // A missing file is no error: the definitions already in memory stay as they are.
  if (!file::exists(FileName)) return;
  ReadStream in = file::load(FileName);
  ParticleManager& manager = instance();
  const uint16_t material = spriteMaterial();
  const uint64_t count = in.read<uint64_t>();
  // The counts are outside input: each emitter needs at least its key length and channel count,
  // so a count the remaining bytes cannot hold stops at the damage instead of spinning.
  for (uint64_t e = 0; e < count && !in.failed(); ++e) {
    const HashedString key = in.hashedString();
    const uint8_t channels = in.read<uint8_t>();
    if (in.failed()) break;
    // The emitter is built in a local and moved into the map after the last check, so a half-read
    // one never replaces a good definition. The channel count is one byte, which limits the
    // reserve to 255.
    Emitter loaded{key, {}};
    loaded.channels.reserve(channels);
    for (uint8_t c = 0; c < channels && !in.failed(); ++c) loaded.channels.push_back(readChannel(in, material));
    if (in.failed()) break;
    // When a key occurs twice, the later emitter wins. Assigning to an existing entry keeps the
    // Emitter's address but replaces its channels, so references to single channels must not be
    // held across a load.
    manager.emitters[key] = std::move(loaded);
  }
  if (in.failed()) LOG_FAIL << "Damaged particle file " << FileName << ": the emitters after the damage are not loaded";
}

void ParticleManager::setupComponent(const HashedString& key, EmitterComponent& component) {
  component.key = key;
  // An unknown key yields an empty definition, and all channel states are then set to zero.
  const Emitter& definition = get(key);
  Generator& random = Generator::instance();
  // The definition may hold more or fewer channels than the component has room for; extra ones are
  // ignored.
  const size_t channels = std::min(definition.channels.size(), EmitterComponent::ChannelCount);
  for (size_t j = 0; j < EmitterComponent::ChannelCount; ++j) {
    EmitterChannelState& state = component.channels[j];
    if (j < channels && definition.channels[j].used) {
      state.countdown = static_cast<float>(random.getRange(definition.channels[j].delay));
      state.life = static_cast<float>(random.getRange(definition.channels[j].life));
    } else {
      // Slots without a used channel are zeroed so that a component given a new key keeps nothing
      // from its previous effect.
      state.countdown = 0.0f;
      state.life = 0.0f;
    }
  }
}

Emitter& ParticleManager::get(const HashedString& key) { return instance().emitters[key]; }

Emitter& ParticleManager::addEmitter(const HashedString& key) {
  Emitter& emitter = instance().emitters[key];
  // Resets an existing definition in place: references to the Emitter stay good, references into
  // its old channels do not.
  emitter = Emitter{key, {}};
  return emitter;
}

// Starts a fresh definition and makes it active; an emitter already stored under this name loses
// its channels. All EditorChannels slots exist from the start, but only the first is switched on.
Emitter& ParticleManager::create(const HashedString& name) {
  ParticleManager& manager = instance();
  manager.active = name;
  Emitter& emitter = addEmitter(name);
  emitter.channels.resize(EditorChannels);
  const uint16_t material = spriteMaterial();
  for (EmitterChannel& channel : emitter.channels) {
    channel.atlas = 0;
    channel.material = material;
  }
  emitter.channels[0].used = true;
  return emitter;
}

Emitter& ParticleManager::getActiveEmitter() { return get(instance().active); }

Emitter& ParticleManager::getEmitter(const HashedString& key) { return get(key); }

void ParticleManager::initializeEditor() {
  load();
  ParticleManager& manager = instance();
  // With no file, or one that gave no emitters, a default is created so the editor has an active
  // emitter to work on.
  if (manager.emitters.empty()) {
    create(HashString("default"));
    return;
  }
  // The hash map has no meaningful order, so which emitter starts as active is arbitrary.
  auto first = manager.emitters.begin();
  manager.active = first->first;
  // Brings the list to exactly ten: three loaded channels gain seven unused ones, while twelve
  // would lose the last two.
  first->second.channels.resize(EditorChannels);
}

void ParticleManager::select(const HashedString& name) {
  ParticleManager& manager = instance();
  // Uses find rather than get so that an unknown name neither adds an empty emitter nor changes
  // the selection.
  if (auto it = manager.emitters.find(name); it != manager.emitters.end()) manager.active = it->second.key;
}

void ParticleManager::updateEmitterName(const HashedString& name) {
  ParticleManager& manager = instance();
  manager.active = name;
  manager.emitters[name].key = name;
}

}  // namespace torvo
