/*
 * Runs the engine's single sound system and hands every call on to it. The system, the loaded
 * banks and the listener live in one State, and code here reaches the system through a null check,
 * so calls made while the module is stopped do nothing or report an invalid handle. startModule
 * must come before any bank is loaded, and a bank must be loaded before its events or buses
 * answer. One-shots create, start and release an instance in one go, whereas play hands the
 * instance to the caller, whose EventInstance keeps only a handle.
 */
#include "core/audio/Audio.h"

#include "core/resource/Resource.h"

#include "base/log/Log.h"
#include "file/File.h"

#include <memory>
#include <vector>

namespace torvo {
namespace audio {
namespace {

// Bank handles belong to the current system, so the list is emptied whenever the system is
// replaced or stopped.
struct State {
  std::unique_ptr<SoundSystem> system;
  std::vector<BankHandle> banks;  // load order; the first answers the bus queries
  // Kept outside the sound system so that one-shots without a position can copy it and
  // updateAttributes can change the position alone.
  Attributes3D listener;
};

State& state() {
  static State instance;
  return instance;
}

int code(Result result) { return static_cast<int>(result); }

// Position (x, 0, y), no velocity, facing away from the screen with the world's y pointing down.
Attributes3D placedAt(const Vector& position) {
  Attributes3D attributes;
  // The pixel position (320, 180) becomes (320, 0, 180): the world's y is the sound system's third
  // axis.
  attributes.position = {position.x, 0, position.y};
  attributes.forward = {0, 0, -1};
  attributes.up = {0, -1, 0};
  return attributes;
}

// Copies the data because the stream ends with this function.
std::vector<std::byte> readFile(const std::string& path) {
  const ReadStream stream = file::load(path);
  const auto* data = reinterpret_cast<const std::byte*>(stream.data());
  return std::vector<std::byte>(data, data + stream.size());
}

// A null position means the sound plays where the listener is at this moment; it does not follow
// the listener afterwards. The setParameter callback runs before start, so the event begins with
// its parameter already set.
template <class SetParameter>
void startOneShot(const std::string& path, const Vector* position, SetParameter&& setParameter) {
  SoundSystem* sounds = system();
  if (!sounds) return;
  EventHandle event;
  InstanceHandle instance;
  // createInstance runs only if the event was found, and any failure drops the sound silently.
  if (sounds->getEvent(path, &event) != Result::Ok || sounds->createInstance(event, &instance) != Result::Ok) return;
  if (!position) {
    sounds->set3DAttributes(instance, state().listener);
    setParameter(*sounds, instance);
  } else {
    setParameter(*sounds, instance);
    sounds->set3DAttributes(instance, placedAt(*position));
  }
  sounds->start(instance);
  // No handle leaves this function, so the instance has to be released here; nobody could do it
  // later.
  sounds->release(instance);
}

void noParameter(SoundSystem&, InstanceHandle) {}

// The lambda refers to the caller's name string and must not outlive it. That holds because
// startOneShot calls it before returning; storing it for later would leave a dangling reference.
auto parameterValue(const std::string& name, float value) {
  return [&name, value](SoundSystem& sounds, InstanceHandle instance) {
    sounds.setParameterByName(instance, name, value, false);
  };
}

// Both strings are captured by reference, so the same lifetime rule applies as for parameterValue.
auto parameterLabel(const std::string& name, const std::string& label) {
  return [&name, &label](SoundSystem& sounds, InstanceHandle instance) {
    sounds.setParameterByNameWithLabel(instance, name, label, false);
  };
}

}  // namespace

// ---- module ----

void startModule() { startModule(SystemOptions{}); }

// Also works as a restart: the bank list is cleared and the old system destroyed before the new
// one is built, so two systems never exist at once. Banks have to be loaded again afterwards.
void startModule(SystemOptions options) {
  State& s = state();
  // Must happen before options is moved into the system.
  if (!options.readFile) options.readFile = &readFile;
  s.banks.clear();
  s.system.reset();
  s.system = std::make_unique<SoundSystem>(std::move(options));
  s.listener = Attributes3D{};
  // The same orientation as placedAt gives, so listener and sounds share one set of axes.
  // updateAttributes relies on it, as it never sets these vectors.
  s.listener.forward = {0, 0, -1};
  s.listener.up = {0, -1, 0};
  s.system->set3DSettings(1.0f, 0.5f, 0.05f);
}

// Banks are unloaded while the system that owns them still exists. A second call finds no system
// and no banks and does nothing.
void stopModule() {
  State& s = state();
  if (s.system) {
    for (BankHandle bank : s.banks) s.system->unloadBank(bank);
  }
  s.banks.clear();
  s.system.reset();
}

SoundSystem* system() { return state().system.get(); }

void loadBank(std::span<const std::byte> bytes, std::string_view path) {
  State& s = state();
  if (!s.system) return;
  BankHandle bank;
  // A failed bank never enters the list, so if the first load fails, the next successful bank
  // becomes the one whose buses are used.
  if (s.system->loadBank(bytes, path, &bank) == Result::Ok) s.banks.push_back(bank);
}

void loadBankFile(std::string_view path) {
  const std::vector<std::byte> bytes = readFile(std::string(path));
  // An empty file and an unreadable one look the same here, and both stop before loadBank.
  if (bytes.empty()) {
    LOG_WARN << "Audio bank " << path << " could not be read";
    return;
  }
  loadBank(bytes, path);
}

// The callback passes the resource loader's bytes on without the copy that readFile makes. It
// looks up the system at load time, so the loader can be installed before the module starts.
void installBankLoader() {
  resource::setLoader(resource::ResourceType::Audio, [](ResourceHandle, const std::string& path, ReadStream& stream) {
    loadBank(std::span(reinterpret_cast<const std::byte*>(stream.data()), stream.size()), path);
  });
}

void update() {
  if (SoundSystem* sounds = system()) sounds->update();
}

// ---- one-shots and instances ----

void start(const std::string& path) { startOneShot(path, nullptr, noParameter); }
void start(const std::string& path, const std::string& parameter, float value) {
  startOneShot(path, nullptr, parameterValue(parameter, value));
}
void start(const std::string& path, const std::string& parameter, const std::string& label) {
  startOneShot(path, nullptr, parameterLabel(parameter, label));
}
void start(const std::string& path, const Vector& position) { startOneShot(path, &position, noParameter); }
void start(const std::string& path, const Vector& position, const std::string& parameter, float value) {
  startOneShot(path, &position, parameterValue(parameter, value));
}
void start(const std::string& path, const Vector& position, const std::string& parameter, const std::string& label) {
  startOneShot(path, &position, parameterLabel(parameter, label));
}

// Unlike the one-shots, nothing is started, placed or released here. The caller has to release the
// instance, because EventInstance has no destructor that would.
std::optional<EventInstance> play(const std::string& path) {
  SoundSystem* sounds = system();
  if (!sounds) return std::nullopt;
  EventHandle event;
  InstanceHandle instance;
  if (sounds->getEvent(path, &event) != Result::Ok || sounds->createInstance(event, &instance) != Result::Ok)
    return std::nullopt;
  return EventInstance(instance);
}

// ---- buses, global parameters, listener ----

float getVolume(int bus) {
  State& s = state();
  float volume = 0;
  // The emptiness check guards front(), which is undefined on an empty vector.
  if (s.system && !s.banks.empty()) s.system->getBusVolume(s.banks.front(), bus, &volume);
  return volume;
}

void setVolume(int bus, float volume) {
  State& s = state();
  if (s.system && !s.banks.empty()) s.system->setBusVolume(s.banks.front(), bus, volume);
}

void setParameterByName(const std::string& name, float value, bool ignoreSeekSpeed) {
  // Sets the parameter on the whole system; for a single sound, EventInstance has methods of the
  // same name.
  if (SoundSystem* sounds = system()) sounds->setGlobalParameterByName(name, value, ignoreSeekSpeed);
}

void setParameterByNameWithLabel(const std::string& name, const std::string& label, bool ignoreSeekSpeed) {
  if (SoundSystem* sounds = system()) sounds->setGlobalParameterByNameWithLabel(name, label, ignoreSeekSpeed);
}

// The position is stored even while no system runs, but the next startModule puts it back to the
// origin.
void updateAttributes(const Vector& position) {
  State& s = state();
  s.listener.position = {position.x, 0, position.y};
  if (s.system) s.system->setListenerAttributes(0, s.listener);
}

const Attributes3D& listenerAttributes() { return state().listener; }

// ---- EventInstance ----

namespace {

// The call on the running system, or ErrInvalidHandle once the module has stopped.
template <class Call>
int onSystem(Call&& call) {
  // The system is looked up on each call and not kept in the instance, so an EventInstance that
  // outlives stopModule gets an error code and not a dangling pointer.
  SoundSystem* sounds = system();
  return code(sounds ? call(*sounds) : Result::ErrInvalidHandle);
}

// The value starts at zero and the call's result code is dropped, so a script cannot tell a failed
// read from a real 0.
template <class T, class Call>
T read(Call&& call) {
  T value{};
  if (SoundSystem* sounds = system()) call(*sounds, &value);
  return value;
}

}  // namespace

int EventInstance::start() {
  return onSystem([&](SoundSystem& s) { return s.start(handle_); });
}
int EventInstance::stop(int mode) {
  // The number is cast without a range check, so callers must pass one of StopMode's values.
  return onSystem([&](SoundSystem& s) { return s.stop(handle_, static_cast<StopMode>(mode)); });
}
int EventInstance::release() {
  return onSystem([&](SoundSystem& s) { return s.release(handle_); });
}
int EventInstance::getPlaybackState() const {
  // Stopped is the starting value, so a script waiting for a sound to end also finishes when the
  // module is gone.
  PlaybackState playback = PlaybackState::Stopped;
  if (SoundSystem* sounds = system()) sounds->getPlaybackState(handle_, &playback);
  return static_cast<int>(playback);
}
float EventInstance::getParameterByID(const ParameterId& id) const {
  return read<float>([&](SoundSystem& s, float* value) { s.getParameterById(handle_, id, value); });
}
int EventInstance::setParameterByID(const ParameterId& id, float value, bool ignoreSeekSpeed) {
  return onSystem([&](SoundSystem& s) { return s.setParameterById(handle_, id, value, ignoreSeekSpeed); });
}
int EventInstance::setParameterByIDWithLabel(const ParameterId& id, const std::string& label, bool ignoreSeekSpeed) {
  return onSystem([&](SoundSystem& s) { return s.setParameterByIdWithLabel(handle_, id, label, ignoreSeekSpeed); });
}
float EventInstance::getParameterByName(const std::string& name) const {
  return read<float>([&](SoundSystem& s, float* value) { s.getParameterByName(handle_, name, value); });
}
// The short form for scripts: it passes false for ignoreSeekSpeed.
int EventInstance::setParameterByName(const std::string& name, float value) {
  return setParameterByNameSetSeek(name, value, false);
}
int EventInstance::setParameterByNameSetSeek(const std::string& name, float value, bool ignoreSeekSpeed) {
  return onSystem([&](SoundSystem& s) { return s.setParameterByName(handle_, name, value, ignoreSeekSpeed); });
}
int EventInstance::setParameterByNameWithLabel(const std::string& name, const std::string& label,
                                               bool ignoreSeekSpeed) {
  return onSystem([&](SoundSystem& s) { return s.setParameterByNameWithLabel(handle_, name, label, ignoreSeekSpeed); });
}
float EventInstance::getVolume() const {
  return read<float>([&](SoundSystem& s, float* value) { s.getVolume(handle_, value); });
}
float EventInstance::getFinalVolume() const {
  return read<float>([&](SoundSystem& s, float* value) { s.getFinalVolume(handle_, value); });
}
int EventInstance::setVolume(float volume) {
  return onSystem([&](SoundSystem& s) { return s.setVolume(handle_, volume); });
}
// Replaces all 3D attributes, so orientation and velocity return to placedAt's fixed values on
// each move. No result code is returned.
void EventInstance::setPosition(const Vector& position) {
  if (SoundSystem* sounds = system()) sounds->set3DAttributes(handle_, placedAt(position));
}

}  // namespace audio

namespace modules {
// The lambda selects the startModule overload without options; stopModule has a single form and
// can be passed directly.
Module Audio("Audio", {}, [] { audio::startModule(); }, audio::stopModule);
}

}  // namespace torvo
