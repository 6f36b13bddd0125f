/*
 * Plays the events of loaded banks through a fixed set of mixer voices. loadBank parses a bank and
 * decodes its sounds, getEvent turns a path into an event handle, and createInstance makes
 * something that can be started. Calls on an instance mostly record what is wanted; update()
 * carries it out, moving instances through their states and handing new gains to the voices, so it
 * has to run regularly. The samples are produced by the device's callback, or by mix() for manual
 * output. The voice table is shared with the audio thread and is changed under the device lock
 * when a device is open.
 */
#include "audio/SoundSystem.h"

#include "audio/BankFormat.h"
#include "audio/Mixer.h"
#include "audio/Sound.h"
#include "base/log/Log.h"
#include "base/time/Time.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace torvo::audio {

// Mixes each byte in turn into 32 bits, wrapping on overflow, so the id depends on the case and
// order of the characters. The same name gives the same id in every bank.
ParameterId parameterIdOf(std::string_view name) {
  uint32_t hash = 0x811c9dc5u;
  for (char c : name) {
    // The cast stops bytes above 127 from being sign-extended where char is signed, which would
    // change the hash between platforms.
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return {hash, 0};
}

namespace {

// Gives each system its own number, which its handles carry, so a handle from one system is
// refused by another. Atomic, so systems made on different threads still get different numbers.
std::atomic<uint32_t> nextSystemSerial{1};

// busVolumes runs parallel to data.buses and sounds to data.events; the same index must be valid
// in both of each pair.
struct Bank {
  uint32_t generation = 0;  // 0: free slot
  std::string path;
  BankData data;
  std::vector<float> busVolumes;
  std::vector<std::shared_ptr<const Sound>> sounds;  // per event; null plays silently
};

// A reusable slot. `event` points into the bank's event list, so the instance must be freed before
// that bank's data goes. `sound` keeps the samples alive while a voice reads them, and
// `parameters` holds one value for each entry of event->parameters.
struct Instance {
  uint32_t generation = 1;
  bool live = false;
  bool released = false;
  uint32_t bank = 0;
  const EventInfo* event = nullptr;
  std::shared_ptr<const Sound> sound;
  std::vector<float> parameters;
  float volume = 1;
  Attributes3D attributes;
  PlaybackState state = PlaybackState::Stopped;
  float fade = 1;  // 1 while playing, down to 0 over the event's fadeOut while stopping
  float finalVolume = 0;
  int voice = -1;
};

struct GlobalParameter {
  ParameterInfo info;
  float value = 0;
};

Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

struct SoundSystem::Impl {
  SystemOptions options;
  uint32_t serial = nextSystemSerial.fetch_add(1);
  int rate = 48000;
  SDL_AudioDeviceID device = 0;
  bool audioSubsystem = false;
  Mixer mixer;
  std::vector<int> freeVoices;

  std::vector<Bank> banks;  // slots; load order is `order`
  // Lookups and global parameters follow load order, which differs from slot order once a freed
  // slot is used again.
  std::vector<uint32_t> order;
  // Shared by all slots, so a bank loaded into a reused slot gets a different generation from the
  // one before it.
  uint32_t nextBankGeneration = 1;
  std::vector<Instance> instances;
  std::vector<uint32_t> freeInstances;
  std::vector<GlobalParameter> globals;
  std::unordered_map<std::string, std::shared_ptr<const Sound>> soundCache;  // null: failed once

  Attributes3D listener;
  float distanceFactor = 1;
  float dopplerScale = 1;
  float rolloffScale = 1;
  uint64_t lastUpdate = 0;  // nanoseconds of options.clock
  double pendingFrames = 0;  // clock time not yet passed to a deviceless mixer

  // Initialisation follows declaration order: `options` comes before `rate` and `mixer`, whose
  // initialisers read it.
  explicit Impl(SystemOptions given) : options(std::move(given)), rate(options.sampleRate), mixer(voiceCount()) {
    if (!options.clock) options.clock = steadyNanoseconds;
    lastUpdate = options.clock();
    // Pushed from the highest down, so voice 0 is at the back and is taken first.
    for (int i = static_cast<int>(mixer.voices().size()) - 1; i >= 0; --i) freeVoices.push_back(i);
    if (options.output == SystemOptions::Output::Device) openDevice();
  }

  ~Impl() {
    if (device) SDL_CloseAudioDevice(device);
    if (audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  uint32_t voiceCount() const { return static_cast<uint32_t>(std::max(options.maxVoices, 1)); }

  // Called on SDL's audio thread with a length in bytes. 4096 bytes are 512 frames of two 4-byte
  // floats.
  static void callback(void* user, Uint8* stream, int length) {
    static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream),
                                      static_cast<uint32_t>(length) / (2 * sizeof(float)));
  }

  // Failure is not an error for the caller: `device` stays 0 and update() moves the voices by the
  // clock instead.
  void openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      LOG_WARN << "No audio output (" << SDL_GetError() << "); the game runs without sound";
      return;
    }
    audioSubsystem = true;
    SDL_AudioSpec wanted{};
    wanted.freq = options.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = &Impl::callback;
    // SDL keeps this pointer while the device is open, so the mixer must not move; the owning
    // SoundSystem holds Impl on the heap.
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // Only the rate and buffer size may differ from the request. SDL converts format and channels
    // itself, so the callback can count on stereo floats.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
      LOG_WARN << "No audio output (" << SDL_GetError() << "); the game runs without sound";
      // The subsystem is given back here and the flag cleared, so the destructor does not quit it
      // a second time.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioSubsystem = false;
      return;
    }
    // The rate the device really runs at, to which sounds are decoded; it has to be known before
    // the first bank is loaded.
    rate = obtained.freq;
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device, 0);
  }

  // The main thread's hold on the voice table: short, once per update or teardown.
  struct VoiceLock {
    // An id of 0 makes the lock do nothing, so the same code serves manual output and a missing
    // device.
    explicit VoiceLock(SDL_AudioDeviceID id) : id(id) {
      if (id) SDL_LockAudioDevice(id);
    }
    ~VoiceLock() {
      if (id) SDL_UnlockAudioDevice(id);
    }
    SDL_AudioDeviceID id;
  };

  // ---- handles ----

  Bank* findBank(BankHandle handle) {
    // The generation tells a slot's present bank from earlier ones: a handle with generation 3
    // fails once slot 0 has been reloaded with generation 4. Generation 0 marks a free slot and is
    // never matched.
    if (handle.system != serial || handle.slot >= banks.size()) return nullptr;
    Bank& bank = banks[handle.slot];
    return bank.generation != 0 && bank.generation == handle.generation ? &bank : nullptr;
  }

  Instance* findInstance(InstanceHandle handle) {
    if (handle.system != serial || handle.slot >= instances.size()) return nullptr;
    Instance& instance = instances[handle.slot];
    // A released instance may still be playing, but its handle no longer reaches it.
    return instance.live && !instance.released && instance.generation == handle.generation ? &instance : nullptr;
  }

  // ---- banks ----

  std::shared_ptr<const Sound> loadSound(const EventInfo& event, const std::string& bankPath) {
    if (event.sound.empty()) return nullptr;
    auto cached = soundCache.find(event.sound);
    // A cached null is returned too, so a file that failed is not read and logged again for each
    // event naming it.
    if (cached != soundCache.end()) return cached->second;
    std::shared_ptr<const Sound> sound;
    std::vector<std::byte> bytes;
    // With no reader set, the bytes stay empty and the sound is reported as missing.
    if (options.readFile) bytes = options.readFile(event.sound);
    std::string error = "is missing";
    if (!bytes.empty()) sound = decodeSound(bytes, rate, &error);
    if (!sound)
      LOG_WARN << "Sound " << event.sound << " of event " << event.id << " (" << bankPath << ") " << error
               << "; the event plays silently";
    soundCache.emplace(event.sound, sound);
    return sound;
  }

  // Where several banks define the same global, the one loaded first supplies its range and curve.
  // Current values survive by name, clamped to the new range: a value of 20 becomes 12 if the
  // remaining definition ends at 12. Names not seen before start at their default.
  void rebuildGlobals() {
    std::vector<GlobalParameter> previous = std::move(globals);
    globals.clear();
    for (uint32_t slot : order) {
      for (const ParameterInfo& info : banks[slot].data.parameters) {
        if (findGlobal(info.name)) continue;
        GlobalParameter global{info, info.defaultValue};
        for (const GlobalParameter& old : previous) {
          if (old.info.name == info.name) global.value = info.clamp(old.value);
        }
        globals.push_back(std::move(global));
      }
    }
  }

  GlobalParameter* findGlobal(std::string_view name) {
    for (GlobalParameter& global : globals) {
      if (global.info.name == name) return &global;
    }
    return nullptr;
  }

  // ---- instances ----

  void freeVoice(Instance& instance) {
    // Clearing `playing` makes the mixer pass over the voice. When a device is open, the lock must
    // be held if the instance has a voice.
    if (instance.voice < 0) return;
    mixer.voices()[static_cast<size_t>(instance.voice)].playing = false;
    freeVoices.push_back(instance.voice);
    instance.voice = -1;
  }

  // The voice goes back first, because resetting the instance forgets its number and drops its
  // hold on the samples. The raised generation then makes old handles fail, and 0 is skipped when
  // it wraps.
  void freeInstance(uint32_t slot) {
    Instance& instance = instances[slot];
    freeVoice(instance);
    const uint32_t generation = instance.generation + 1;
    instance = Instance{};
    instance.generation = generation == 0 ? 1 : generation;
    freeInstances.push_back(slot);
  }

  // The two overloads let the setter templates take a name or an id. The index written is valid in
  // both the event's parameters and the instance's values; it is left alone when nothing matches.
  const ParameterInfo* parameterOf(const Instance& instance, std::string_view name, size_t* index) const {
    const std::vector<ParameterInfo>& parameters = instance.event->parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].name == name) {
        *index = i;
        return &parameters[i];
      }
    }
    return nullptr;
  }

  const ParameterInfo* parameterOf(const Instance& instance, ParameterId id, size_t* index) const {
    const std::vector<ParameterInfo>& parameters = instance.event->parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].id == id) {
        *index = i;
        return &parameters[i];
      }
    }
    return nullptr;
  }

  // Multiplies the volumes from the bus up to its top parent: 0.5 under a parent at 0.5 gives
  // 0.25. A bus of -1 gives 1.
  float busGain(const Bank& bank, int bus) const {
    float gain = 1;
    for (; bus >= 0; bus = bank.data.buses[static_cast<size_t>(bus)].parent) gain *= bank.busVolumes[static_cast<size_t>(bus)];
    return gain;
  }

  // Left and right gains of the instance as the mix stands now.
  void gains(const Instance& instance, float* left, float* right) const {
    const EventInfo& event = *instance.event;
    float gain = instance.volume * event.volume * instance.fade;
    for (size_t i = 0; i < event.parameters.size(); ++i) gain *= event.parameters[i].gainAt(instance.parameters[i]);
    // Globals scale every instance, whichever bank defined them.
    for (const GlobalParameter& global : globals) gain *= global.info.gainAt(global.value);
    gain *= busGain(banks[instance.bank], event.bus);
    // Runs from -1 for left to 1 for right. The far side is lowered and the near side is never
    // raised: 0.5 gives left 0.5 and right 1, and 0 leaves both at full gain.
    float pan = 0;
    if (event.spatial) {
      const Vector3 offset = instance.attributes.position - listener.position;
      const float length = std::sqrt(dot(offset, offset));
      const float distance = length * distanceFactor;
      // Full gain up to minDistance, then a straight line down to 0 at maxDistance: with 1 and 20,
      // a distance of 10.5 gives 0.5. When both limits are equal, anything beyond them lands in
      // the first branch, so the division below never sees a zero span.
      if (distance >= event.maxDistance && distance > event.minDistance) gain = 0;
      else if (distance > event.minDistance)
        gain *= 1 - (distance - event.minDistance) / (event.maxDistance - event.minDistance);
      // A source at the listener's own position has no direction and stays centred; the test also
      // avoids dividing by zero.
      if (length > 1e-6f) {
        // Points to the listener's right: up (0, 1, 0) and forward (0, 0, 1) give (1, 0, 0).
        // Dividing by both lengths below yields a cosine, so the listener's vectors need not have
        // length 1.
        Vector3 side = cross(listener.up, listener.forward);
        const float sideLength = std::sqrt(dot(side, side));
        if (sideLength > 1e-6f) pan = std::clamp(dot(offset, side) / (length * sideLength), -1.0f, 1.0f);
      }
    }
    *left = gain * std::min(1.0f, 1 - pan);
    *right = gain * std::min(1.0f, 1 + pan);
  }

  void startVoice(Instance& instance) {
    // A restarted instance keeps the voice it has and begins again at position 0.
    if (instance.voice < 0) {
      if (freeVoices.empty()) return;  // every voice is busy: the instance plays unheard
      instance.voice = freeVoices.back();
      freeVoices.pop_back();
    }
    Voice& voice = mixer.voices()[static_cast<size_t>(instance.voice)];
    // Without a sound the voice has 0 frames: a one-shot ends the next time the mixer runs, while
    // a loop stays silent and playing.
    voice.samples = instance.sound ? instance.sound->samples.data() : nullptr;
    voice.frames = instance.sound ? instance.sound->frames() : 0;
    voice.position = 0;
    voice.loop = instance.event->loop;
    gains(instance, &voice.target[0], &voice.target[1]);
    // Starts at the target gain, so the first buffer does not ramp from whatever the voice's last
    // user left behind.
    voice.gain[0] = voice.target[0];
    voice.gain[1] = voice.target[1];
    voice.playing = true;
  }

  // One step of the state machine, run by update() for each live instance with the device lock
  // held.
  void advance(Instance& instance, uint32_t slot, float seconds) {
    if (instance.state == PlaybackState::Starting) {
      startVoice(instance);
      // If no voice was free, a loop counts as playing unheard, while a one-shot is over at once.
      instance.state = instance.voice >= 0 || instance.event->loop ? PlaybackState::Playing : PlaybackState::Stopped;
    } else if (instance.state == PlaybackState::Playing || instance.state == PlaybackState::Stopping) {
      // Without a voice only a loop goes on; with one, the mixer clearing `playing` means the
      // sound has ended, even during a fade.
      if (instance.voice < 0 ? !instance.event->loop : !mixer.voices()[static_cast<size_t>(instance.voice)].playing)
        instance.state = PlaybackState::Stopped;
    }
    if (instance.state == PlaybackState::Stopping) {
      // stop() enters Stopping only when fadeOut is above 0, so this does not divide by zero. With
      // a fadeOut of 0.25, an update of 0.05 seconds takes 0.2 off the fade.
      instance.fade -= seconds / instance.event->fadeOut;
      if (instance.fade <= 0) instance.state = PlaybackState::Stopped;
    }
    if (instance.state == PlaybackState::Stopped) {
      freeVoice(instance);
      instance.finalVolume = 0;
      // Freeing resets the instance in place, so nothing may use it afterwards.
      if (instance.released) freeInstance(slot);
      return;
    }
    float left = 0;
    float right = 0;
    gains(instance, &left, &right);
    instance.finalVolume = std::max(left, right);
    if (instance.voice >= 0) {
      Voice& voice = mixer.voices()[static_cast<size_t>(instance.voice)];
      voice.target[0] = left;
      voice.target[1] = right;
    }
  }

  // Parameters here have no seek speed: a value takes effect at the next update whether or not the
  // caller asks to skip seeking, so the flag is accepted and has nothing to change.
  template <class Key>
  Result setParameter(InstanceHandle handle, const Key& key, float value) {
    Instance* instance = findInstance(handle);
    if (!instance) return Result::ErrInvalidHandle;
    // Rejected before clamp(), which would pass NaN through because both of its comparisons are
    // false.
    if (!std::isfinite(value)) return Result::ErrInvalidFloat;
    size_t index = 0;
    const ParameterInfo* parameter = parameterOf(*instance, key, &index);
    if (!parameter) return Result::ErrEventNotFound;
    instance->parameters[index] = parameter->clamp(value);
    return Result::Ok;
  }

  template <class Key>
  Result setParameterLabel(InstanceHandle handle, const Key& key, std::string_view label) {
    Instance* instance = findInstance(handle);
    if (!instance) return Result::ErrInvalidHandle;
    size_t index = 0;
    const ParameterInfo* parameter = parameterOf(*instance, key, &index);
    if (!parameter) return Result::ErrEventNotFound;
    const int labelIndex = parameter->labelIndex(label);
    if (labelIndex < 0) return Result::ErrInvalidParam;
    // The label's position is the value: with "Low", "Mid", "High", "Max" and a range of 0 to 3,
    // "High" sets 2. A range ending at 1 would hold it to 1.
    instance->parameters[index] = parameter->clamp(static_cast<float>(labelIndex));
    return Result::Ok;
  }

  // Tests `live` rather than going through handles, so released instances that still play are
  // freed too.
  void stopBankInstances(uint32_t bankSlot) {
    for (uint32_t slot = 0; slot < instances.size(); ++slot) {
      if (instances[slot].live && instances[slot].bank == bankSlot) freeInstance(slot);
    }
  }
};

SoundSystem::SoundSystem(SystemOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SoundSystem::~SoundSystem() {
  // The device stops before the voices' sounds go.
  if (impl_->device) {
    SDL_CloseAudioDevice(impl_->device);
    // Zeroed so that Impl's destructor does not close the device again.
    impl_->device = 0;
  }
}

bool SoundSystem::hasDevice() const { return impl_->device != 0; }
int SoundSystem::sampleRate() const { return impl_->rate; }

Result SoundSystem::loadBank(std::span<const std::byte> bytes, std::string_view path, BankHandle* bank) {
  Impl& s = *impl_;
  if (bank) *bank = {};
  for (uint32_t slot : s.order) {
    // The path identifies a bank, so the same contents under another path load as a separate bank.
    if (s.banks[slot].path == path) {
      LOG_WARN << "Audio bank " << path << " is loaded already";
      return Result::ErrEventAlreadyLoaded;
    }
  }
  std::string error;
  Result result = Result::Ok;
  std::optional<BankData> data = parseBank(bytes, &error, &result);
  if (!data) {
    LOG_WARN << "Audio bank " << path << " failed to load: " << error;
    return result;
  }
  uint32_t slot = 0;
  while (slot < s.banks.size() && s.banks[slot].generation != 0) ++slot;
  // Growing the list moves the banks, but a moved vector keeps its elements where they are, so the
  // event pointers held by instances stay valid.
  if (slot == s.banks.size()) s.banks.emplace_back();
  Bank& loaded = s.banks[slot];
  loaded.generation = s.nextBankGeneration++;
  loaded.path = std::string(path);
  loaded.data = std::move(*data);
  loaded.busVolumes.assign(loaded.data.buses.size(), 1.0f);
  loaded.sounds.clear();
  // Pushes an entry for each event, null included, to keep the indices aligned. Decoding happens
  // here, so starting an event later reads no file.
  for (const EventInfo& event : loaded.data.events) loaded.sounds.push_back(s.loadSound(event, loaded.path));
  // Must come before rebuildGlobals, which visits only the slots in `order`.
  s.order.push_back(slot);
  s.rebuildGlobals();
  if (bank) *bank = {slot, loaded.generation, s.serial};
  return Result::Ok;
}

Result SoundSystem::unloadBank(BankHandle handle) {
  Impl& s = *impl_;
  Bank* bank = s.findBank(handle);
  if (!bank) return Result::ErrInvalidHandle;
  {
    // The lock covers the teardown only. Once it is over no voice reads this bank's samples, so
    // the data can go without holding up the audio thread.
    Impl::VoiceLock lock(s.device);
    s.stopBankInstances(handle.slot);
  }
  *bank = Bank{};
  // The slot leaves `order` before the globals are rebuilt, so they no longer include this bank's.
  // Failed cache entries are dropped below as well, which gives those files another try at a later
  // load.
  s.order.erase(std::find(s.order.begin(), s.order.end(), handle.slot));
  // Sounds no loaded event uses any more are decoded anew when a bank names them again.
  std::erase_if(s.soundCache, [](const auto& entry) { return !entry.second || entry.second.use_count() == 1; });
  s.rebuildGlobals();
  return Result::Ok;
}

Result SoundSystem::getBusCount(BankHandle handle, int* count) const {
  const Bank* bank = impl_->findBank(handle);
  *count = bank ? static_cast<int>(bank->busVolumes.size()) : 0;
  return bank ? Result::Ok : Result::ErrInvalidHandle;
}

Result SoundSystem::getBusVolume(BankHandle handle, int index, float* volume) const {
  const Bank* bank = impl_->findBank(handle);
  *volume = 0;
  if (!bank) return Result::ErrInvalidHandle;
  if (index < 0 || static_cast<size_t>(index) >= bank->busVolumes.size()) return Result::ErrInvalidParam;
  *volume = bank->busVolumes[static_cast<size_t>(index)];
  return Result::Ok;
}

Result SoundSystem::setBusVolume(BankHandle handle, int index, float volume) {
  Bank* bank = impl_->findBank(handle);
  if (!bank) return Result::ErrInvalidHandle;
  if (index < 0 || static_cast<size_t>(index) >= bank->busVolumes.size()) return Result::ErrInvalidParam;
  if (!std::isfinite(volume)) return Result::ErrInvalidFloat;
  // Negative volumes become 0 and there is no upper limit. Playing instances pick the change up at
  // the next update().
  bank->busVolumes[static_cast<size_t>(index)] = std::max(volume, 0.0f);
  return Result::Ok;
}

// Two steps: the path is looked up in each bank's strings to get an id, then the id among the
// events of all banks, so one bank may hold the names and another the events. If an id has no
// loaded event, the search goes on with later entries of the same path.
Result SoundSystem::getEvent(std::string_view path, EventHandle* event) const {
  const Impl& s = *impl_;
  *event = {};
  for (uint32_t stringsSlot : s.order) {
    for (const auto& [name, id] : s.banks[stringsSlot].data.strings) {
      if (name != path) continue;
      for (uint32_t slot : s.order) {
        const std::vector<EventInfo>& events = s.banks[slot].data.events;
        for (size_t i = 0; i < events.size(); ++i) {
          if (events[i].id == id) {
            *event = {slot, static_cast<uint32_t>(i), s.banks[slot].generation, s.serial};
            return Result::Ok;
          }
        }
      }
    }
  }
  return Result::ErrEventNotFound;
}

Result SoundSystem::createInstance(EventHandle handle, InstanceHandle* instance) {
  Impl& s = *impl_;
  *instance = {};
  // An event handle carries its bank's generation, so it stops working when that bank is unloaded.
  const Bank* bank = s.findBank({handle.bank, handle.generation, handle.system});
  if (!bank || handle.index >= bank->data.events.size()) return Result::ErrInvalidHandle;
  uint32_t slot = 0;
  if (!s.freeInstances.empty()) {
    slot = s.freeInstances.back();
    s.freeInstances.pop_back();
  } else {
    slot = static_cast<uint32_t>(s.instances.size());
    // May move every instance, so a reference or pointer to one must not be kept across this call.
    s.instances.emplace_back();
  }
  Instance& made = s.instances[slot];
  made.live = true;
  made.bank = handle.bank;
  made.event = &bank->data.events[handle.index];
  made.sound = bank->sounds[handle.index];
  // The slot's list is empty here, being either new or reset by freeInstance, so the values line
  // up with the event's parameters.
  for (const ParameterInfo& parameter : made.event->parameters) made.parameters.push_back(parameter.defaultValue);
  *instance = {slot, made.generation, s.serial};
  return Result::Ok;
}

// The voice is claimed at the next update(). Starting an instance that already plays restarts it
// from the beginning, and setting the fade to 1 cancels a fade-out under way.
Result SoundSystem::start(InstanceHandle handle) {
  Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  instance->state = PlaybackState::Starting;
  instance->fade = 1;
  return Result::Ok;
}

Result SoundSystem::stop(InstanceHandle handle, StopMode mode) {
  Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  // Stopping twice is no error.
  if (instance->state == PlaybackState::Stopped) return Result::Ok;
  // A start that update() has not yet acted on is cancelled without a fade. Otherwise a stopped
  // instance keeps its voice until the next update() frees it.
  if (mode == StopMode::AllowFadeOut && instance->event->fadeOut > 0 && instance->state != PlaybackState::Starting)
    instance->state = PlaybackState::Stopping;
  else if (mode == StopMode::AllowFadeOut || mode == StopMode::Immediate)
    instance->state = PlaybackState::Stopped;
  else
    return Result::ErrInvalidParam;
  return Result::Ok;
}

// Gives up the handle, not the sound: an instance still playing is freed by update() once it
// stops. A loop has to be stopped first, as nothing can reach it by handle afterwards and it would
// play until its bank is unloaded.
Result SoundSystem::release(InstanceHandle handle) {
  Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  instance->released = true;
  // Without a voice, freeing touches nothing the audio thread reads, so no lock is taken.
  if (instance->state == PlaybackState::Stopped && instance->voice < 0) impl_->freeInstance(handle.slot);
  return Result::Ok;
}

Result SoundSystem::getPlaybackState(InstanceHandle handle, PlaybackState* state) const {
  // Reads Starting between start() and the next update().
  const Instance* instance = impl_->findInstance(handle);
  *state = instance ? instance->state : PlaybackState::Stopped;
  return instance ? Result::Ok : Result::ErrInvalidHandle;
}

// The value returned is the clamped one, which may differ from what was set.
Result SoundSystem::getParameterByName(InstanceHandle handle, std::string_view name, float* value) const {
  *value = 0;
  const Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  size_t index = 0;
  if (!impl_->parameterOf(*instance, name, &index)) return Result::ErrEventNotFound;
  *value = instance->parameters[index];
  return Result::Ok;
}

Result SoundSystem::getParameterById(InstanceHandle handle, ParameterId id, float* value) const {
  *value = 0;
  const Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  size_t index = 0;
  if (!impl_->parameterOf(*instance, id, &index)) return Result::ErrEventNotFound;
  *value = instance->parameters[index];
  return Result::Ok;
}

Result SoundSystem::setParameterByName(InstanceHandle handle, std::string_view name, float value, bool) {
  return impl_->setParameter(handle, name, value);
}

Result SoundSystem::setParameterByNameWithLabel(InstanceHandle handle, std::string_view name, std::string_view label,
                                                bool) {
  return impl_->setParameterLabel(handle, name, label);
}

Result SoundSystem::setParameterById(InstanceHandle handle, ParameterId id, float value, bool) {
  return impl_->setParameter(handle, id, value);
}

Result SoundSystem::setParameterByIdWithLabel(InstanceHandle handle, ParameterId id, std::string_view label, bool) {
  return impl_->setParameterLabel(handle, id, label);
}

Result SoundSystem::getVolume(InstanceHandle handle, float* volume) const {
  const Instance* instance = impl_->findInstance(handle);
  *volume = instance ? instance->volume : 0;
  return instance ? Result::Ok : Result::ErrInvalidHandle;
}

// The louder of the two sides as of the last update(), after fade, parameters, buses and distance;
// getVolume returns only what setVolume stored.
Result SoundSystem::getFinalVolume(InstanceHandle handle, float* volume) const {
  const Instance* instance = impl_->findInstance(handle);
  *volume = instance ? instance->finalVolume : 0;
  return instance ? Result::Ok : Result::ErrInvalidHandle;
}

Result SoundSystem::setVolume(InstanceHandle handle, float volume) {
  Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  if (!std::isfinite(volume)) return Result::ErrInvalidFloat;
  instance->volume = std::max(volume, 0.0f);
  return Result::Ok;
}

Result SoundSystem::set3DAttributes(InstanceHandle handle, const Attributes3D& attributes) {
  Instance* instance = impl_->findInstance(handle);
  if (!instance) return Result::ErrInvalidHandle;
  // Only spatial events use the position, and it is heard from the next update() on.
  instance->attributes = attributes;
  return Result::Ok;
}

Result SoundSystem::get3DAttributes(InstanceHandle handle, Attributes3D* attributes) const {
  const Instance* instance = impl_->findInstance(handle);
  // Unlike the getters for single values, this leaves the output untouched on failure.
  if (!instance) return Result::ErrInvalidHandle;
  *attributes = instance->attributes;
  return Result::Ok;
}

Result SoundSystem::getGlobalParameterByName(std::string_view name, float* value) const {
  *value = 0;
  const GlobalParameter* global = impl_->findGlobal(name);
  if (!global) return Result::ErrEventNotFound;
  *value = global->value;
  return Result::Ok;
}

Result SoundSystem::setGlobalParameterByName(std::string_view name, float value, bool) {
  GlobalParameter* global = impl_->findGlobal(name);
  if (!global) return Result::ErrEventNotFound;
  if (!std::isfinite(value)) return Result::ErrInvalidFloat;
  // Heard at the next update() in every instance, if the parameter has a volume curve.
  global->value = global->info.clamp(value);
  return Result::Ok;
}

Result SoundSystem::setGlobalParameterByNameWithLabel(std::string_view name, std::string_view label, bool) {
  GlobalParameter* global = impl_->findGlobal(name);
  if (!global) return Result::ErrEventNotFound;
  const int index = global->info.labelIndex(label);
  if (index < 0) return Result::ErrInvalidParam;
  global->value = global->info.clamp(static_cast<float>(index));
  return Result::Ok;
}

Result SoundSystem::setListenerAttributes(int listener, const Attributes3D& attributes) {
  // There is a single listener, with index 0.
  if (listener != 0) return Result::ErrInvalidParam;
  impl_->listener = attributes;
  return Result::Ok;
}

Result SoundSystem::getListenerAttributes(int listener, Attributes3D* attributes) const {
  if (listener != 0) return Result::ErrInvalidParam;
  *attributes = impl_->listener;
  return Result::Ok;
}

Result SoundSystem::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
  // Written as a negation so that NaN is refused too. The factor scales positions before they are
  // compared with an event's distances: at 0.5, a source 10 units away counts as 5.
  if (!(distanceFactor > 0) || !std::isfinite(dopplerScale) || !std::isfinite(rolloffScale))
    return Result::ErrInvalidParam;
  impl_->dopplerScale = dopplerScale;
  impl_->distanceFactor = distanceFactor;
  impl_->rolloffScale = rolloffScale;
  return Result::Ok;
}

Result SoundSystem::update() {
  Impl& s = *impl_;
  const uint64_t now = s.options.clock();
  const float seconds = static_cast<float>(static_cast<double>(now - s.lastUpdate) / 1e9);
  s.lastUpdate = now;
  // Without a device the clock plays the voices, so one-shots still end and fades still finish.
  if (s.options.output == SystemOptions::Output::Device && !s.device) {
    // The fraction of a frame is carried over: 484.8 frames advance the voices by 484 and leave
    // 0.8 for the next update. The cap keeps the conversion within 32 bits.
    s.pendingFrames += static_cast<double>(seconds) * s.rate;
    const auto frames = static_cast<uint32_t>(std::min(s.pendingFrames, 1e9));
    s.pendingFrames -= frames;
    // Runs before the instances advance, so a one-shot that ends in this span is seen as stopped
    // in the same update. No lock is needed, since no callback is running.
    s.mixer.skip(frames);
  }
  Impl::VoiceLock lock(s.device);
  for (uint32_t slot = 0; slot < s.instances.size(); ++slot) {
    Instance& instance = s.instances[slot];
    // May free the slot, but never resizes the list, so the loop and the reference hold.
    if (instance.live) s.advance(instance, slot, seconds);
  }
  return Result::Ok;
}

Result SoundSystem::mix(std::span<float> out) {
  // Only manual output has no callback that could render the same voices, so other modes are
  // refused.
  if (impl_->options.output != SystemOptions::Output::Manual) return Result::ErrInvalidParam;
  // Two floats make a frame; an odd last float is left unwritten.
  impl_->mixer.render(out.data(), static_cast<uint32_t>(out.size() / 2));
  return Result::Ok;
}

}  // namespace torvo::audio
