#pragma once

// The engine's audio layer: banks of events and buses, event instances with parameters, global
// parameters and one listener, mixed in software and played through SDL2 audio.
//
// Banks are JSON documents (see BankFormat.cpp) handed over as bytes. Events play decoded sounds
// (WAV, FLAC, Ogg Vorbis through libsndfile); every sound is decoded and converted to the output's
// rate when its bank loads, so the audio callback only mixes. Calls return the result codes of the
// `Result` enum; handles carry a generation, so a call on a released or freed instance, or on an
// instance of a system that is gone, answers `ErrInvalidHandle` and touches nothing.
//
// Main thread only, except the audio callback, which shares nothing with the main thread but the
// voice table, handed over under SDL's device lock once per `update`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvo::audio {

// The codes keep the numbers scripts know them by (the FMODResult enum of the Lua API).
enum class Result : int32_t {
  Ok = 0,
  ErrFileBad = 13,
  ErrFileNotFound = 18,
  ErrFormat = 19,
  ErrHeaderMismatch = 20,
  ErrInitialization = 26,
  ErrInternal = 28,
  ErrInvalidFloat = 29,
  ErrInvalidHandle = 30,
  ErrInvalidParam = 31,
  ErrMemory = 38,
  ErrNotReady = 46,
  ErrOutputInit = 51,
  ErrVersion = 69,
  ErrEventAlreadyLoaded = 70,
  ErrEventNotFound = 74,
  ErrStudioUninitialized = 75,
  ErrInvalidString = 77,
};

enum class StopMode : int32_t { AllowFadeOut = 0, Immediate = 1 };
enum class PlaybackState : int32_t { Playing = 0, Sustaining = 1, Stopped = 2, Starting = 3, Stopping = 4 };

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct Attributes3D {
  Vector3 position;
  Vector3 velocity;
  Vector3 forward{0, 0, 1};
  Vector3 up{0, 1, 0};
};

// A parameter's id: data1 is the 32-bit FNV-1a hash of its name, data2 is 0.
struct ParameterId {
  uint32_t data1 = 0;
  uint32_t data2 = 0;
  bool operator==(const ParameterId&) const = default;
};
ParameterId parameterIdOf(std::string_view name);

struct BankHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no bank
  uint32_t system = 0;
  bool valid() const { return generation != 0; }
};

// An event description: found by path through a loaded strings table.
struct EventHandle {
  uint32_t bank = 0;   // slot of the bank that holds it
  uint32_t index = 0;  // in that bank's event list
  uint32_t generation = 0;  // the bank's generation; 0: no event
  uint32_t system = 0;
  bool valid() const { return generation != 0; }
};

struct InstanceHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no instance
  uint32_t system = 0;
  bool valid() const { return generation != 0; }
};

struct SystemOptions {
  enum class Output : uint8_t {
    Device,  // the default SDL audio device; without one the system runs silently by the clock
    Manual,  // no device: time passes only through mix(), which renders the output
  };
  Output output = Output::Device;
  int sampleRate = 48000;  // asked of the device (it may choose another); the rate of Manual output
  int maxVoices = 1024;    // voices mixed at once; further starts play silently
  // Reads a sound file named by a bank: its bytes, or empty when it cannot be read.
  std::function<std::vector<std::byte>(const std::string& path)> readFile;
  // Nanoseconds of a monotonic clock: update() measures fades, and a deviceless system's playback,
  // by it. Empty: the engine's steady clock (steadyNanoseconds).
  std::function<uint64_t()> clock;
};

class SoundSystem {
public:
  explicit SoundSystem(SystemOptions options = {});
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // Whether an output device is playing the mix.
  bool hasDevice() const;
  int sampleRate() const;

  // Banks. `path` names the bank in log lines and tells a second load of the same bank. A bank that
  // does not parse fails with ErrFormat (or ErrVersion, ErrEventAlreadyLoaded) and one log line.
  Result loadBank(std::span<const std::byte> bytes, std::string_view path, BankHandle* bank);
  Result unloadBank(BankHandle bank);
  Result getBusCount(BankHandle bank, int* count) const;
  Result getBusVolume(BankHandle bank, int index, float* volume) const;
  Result setBusVolume(BankHandle bank, int index, float volume);

  Result getEvent(std::string_view path, EventHandle* event) const;
  Result createInstance(EventHandle event, InstanceHandle* instance);

  // Event instances.
  Result start(InstanceHandle instance);
  Result stop(InstanceHandle instance, StopMode mode);
  // The instance is freed once it has stopped; the handle is invalid from now on.
  Result release(InstanceHandle instance);
  Result getPlaybackState(InstanceHandle instance, PlaybackState* state) const;
  Result getParameterByName(InstanceHandle instance, std::string_view name, float* value) const;
  Result setParameterByName(InstanceHandle instance, std::string_view name, float value, bool ignoreSeekSpeed);
  Result setParameterByNameWithLabel(InstanceHandle instance, std::string_view name, std::string_view label,
                                     bool ignoreSeekSpeed);
  Result getParameterById(InstanceHandle instance, ParameterId id, float* value) const;
  Result setParameterById(InstanceHandle instance, ParameterId id, float value, bool ignoreSeekSpeed);
  Result setParameterByIdWithLabel(InstanceHandle instance, ParameterId id, std::string_view label,
                                   bool ignoreSeekSpeed);
  Result getVolume(InstanceHandle instance, float* volume) const;
  // The gain the mix applied at the last update: volume, parameters, fade, bus chain, distance.
  Result getFinalVolume(InstanceHandle instance, float* volume) const;
  Result setVolume(InstanceHandle instance, float volume);
  Result set3DAttributes(InstanceHandle instance, const Attributes3D& attributes);
  Result get3DAttributes(InstanceHandle instance, Attributes3D* attributes) const;

  // Global parameters (declared at the top level of a loaded bank).
  Result getGlobalParameterByName(std::string_view name, float* value) const;
  Result setGlobalParameterByName(std::string_view name, float value, bool ignoreSeekSpeed);
  Result setGlobalParameterByNameWithLabel(std::string_view name, std::string_view label, bool ignoreSeekSpeed);

  Result setListenerAttributes(int listener, const Attributes3D& attributes);
  Result getListenerAttributes(int listener, Attributes3D* attributes) const;
  // Distance factor: world units per distance unit of the banks' min and max distances. The Doppler
  // and roll-off scales are kept; the linear roll-off of spatial events does not use them.
  Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);

  // Advances playback states and hands the new gains to the mixer. Once per frame.
  Result update();
  // Renders interleaved stereo frames of Manual output (out.size() / 2 frames); ErrInvalidParam
  // for a system with another output.
  Result mix(std::span<float> out);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvo::audio
