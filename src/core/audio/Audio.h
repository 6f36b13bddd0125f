#pragma once

// The engine's sound: one sound system (audio/SoundSystem.h) started by the module "Audio", the
// loaded banks in load order, and one listener. The first loaded bank's bus list gives the bus
// indices of getVolume and setVolume (the AudioBus enum of the Lua API). World positions are
// pixels; the sound system receives them as (x, 0, y). Main thread only.

#include "audio/SoundSystem.h"
#include "base/Module.h"
#include "base/math/Vector.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvo {

namespace modules {
extern Module Audio;  // the sound system; started before Locale and Input
}

namespace audio {

// An event instance made by `play`: the script that made it starts, stops and releases it. Every
// call on an instance that was released, freed or belongs to a stopped module answers
// ErrInvalidHandle (30); getters then give their zero value (the state Stopped).
class EventInstance {
public:
  explicit EventInstance(InstanceHandle handle) : handle_(handle) {}

  int start();
  int stop(int mode);
  int release();
  int getPlaybackState() const;
  float getParameterByID(const ParameterId& id) const;
  int setParameterByID(const ParameterId& id, float value, bool ignoreSeekSpeed);
  int setParameterByIDWithLabel(const ParameterId& id, const std::string& label, bool ignoreSeekSpeed);
  float getParameterByName(const std::string& name) const;
  int setParameterByName(const std::string& name, float value);
  int setParameterByNameSetSeek(const std::string& name, float value, bool ignoreSeekSpeed);
  int setParameterByNameWithLabel(const std::string& name, const std::string& label, bool ignoreSeekSpeed);
  float getVolume() const;
  float getFinalVolume() const;
  int setVolume(float volume);
  void setPosition(const Vector& position);

  InstanceHandle handle() const { return handle_; }

private:
  InstanceHandle handle_;
};

void startModule();
// Starts with other options than the module's (tests render the mix by hand); keeps readFile
// reading through the virtual file system unless the options give their own.
void startModule(SystemOptions options);
void stopModule();
// The running sound system, or null while the module is stopped.
SoundSystem* system();

// The bank loader: a bank that fails is left out of the list (its one log line says why).
void loadBank(std::span<const std::byte> bytes, std::string_view path);
// Reads a bank through the virtual file system and loads it.
void loadBankFile(std::string_view path);
// Makes loadBank the resource loader's loader of audio banks.
void installBankLoader();
void update();

// One-shots: at the listener, or at a position; optionally with one of the event's parameters set
// to a value or by label. An event no loaded bank knows plays nothing.
void start(const std::string& path);
void start(const std::string& path, const std::string& parameter, float value);
void start(const std::string& path, const std::string& parameter, const std::string& label);
void start(const std::string& path, const Vector& position);
void start(const std::string& path, const Vector& position, const std::string& parameter, float value);
void start(const std::string& path, const Vector& position, const std::string& parameter, const std::string& label);
// An unstarted instance of the event, or nothing.
std::optional<EventInstance> play(const std::string& path);

// Bus volumes of the first loaded bank: 0 and nothing before any bank or out of range.
float getVolume(int bus);
void setVolume(int bus, float volume);

void setParameterByName(const std::string& name, float value, bool ignoreSeekSpeed = false);
void setParameterByNameWithLabel(const std::string& name, const std::string& label, bool ignoreSeekSpeed = false);

// Moves the listener to (x, 0, y).
void updateAttributes(const Vector& position);
// The listener as the engine last sent it (or would send it: the start position is the origin).
const Attributes3D& listenerAttributes();

}  // namespace audio
}  // namespace torvo
