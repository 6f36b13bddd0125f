// The mix as the device receives it: SDL's disk audio driver writes every buffer the callback
// fills to a file, which the tests read back as interleaved stereo floats.

#include "audio/SoundSystem.h"
#include "support/AudioSamples.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

namespace torvo::audio {
namespace {

using test::bytesOf;
using test::peak;

const std::string Bank = test::bankJson(R"([{"id": "sfx", "parent": 1}, {"id": "master", "parent": null}])", R"([
  {"id": "e-sine", "sound": "sine440.wav", "bus": 0, "volume": 0.8},
  {"id": "e-loop", "sound": "sine440.wav", "bus": 0, "loop": true},
  {"id": "e-spatial", "sound": "sine440.wav", "bus": 0, "spatial": true, "minDistance": 1, "maxDistance": 20}])",
                                        R"("strings": {"event:/sine": "e-sine", "event:/loop": "e-loop",
                                                       "event:/spatial": "e-spatial"})");

// Whether this SDL was built with the disk driver at all.
bool sdlHasDiskDriver() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (std::string_view(SDL_GetAudioDriver(i)) == "disk") return true;
  return false;
}

// The system plays through the disk driver; a test moves on by the amount of audio the device has
// written, never by the time that passed, so a slow or busy machine only makes it take longer.
class DiskOutput : public testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output().c_str(), 1);
    SystemOptions options;
    options.readFile = [](const std::string& path) { return test::audioSample(path); };
    sounds = std::make_unique<SoundSystem>(options);
    if (!sounds->hasDevice()) {
      if (!sdlHasDiskDriver()) GTEST_SKIP() << "this SDL has no disk audio driver";
      FAIL() << "SDL has a disk audio driver, yet the system opened no device";
    }
    rate = sounds->sampleRate();
    ASSERT_EQ(sounds->loadBank(bytesOf(Bank), "disk.bank", &bank), Result::Ok);
  }
  void TearDown() override {
    sounds.reset();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }

  std::filesystem::path output() const { return dir / "out.raw"; }
  uintmax_t written() const {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(output(), error);
    return error ? 0 : size;
  }

  // Returns once the device has written `seconds` more of the mix than it had at the call (the
  // file may lag the device by a write buffer, so at least that much has been mixed). The wait
  // is bounded: a device that stops writing fails the test instead of hanging it.
  void play(double seconds) {
    const uintmax_t target = written() + static_cast<uintmax_t>(seconds * rate) * 2 * sizeof(float);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (written() < target) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the device stopped writing";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Closes the device and answers everything it received, as interleaved stereo.
  std::vector<float> received() {
    sounds.reset();
    const std::string bytes = test::readFile(output());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  InstanceHandle start(const char* path, const Vector3& position = {}) {
    EventHandle event;
    InstanceHandle instance;
    EXPECT_EQ(sounds->getEvent(path, &event), Result::Ok);
    EXPECT_EQ(sounds->createInstance(event, &instance), Result::Ok);
    Attributes3D attributes;
    attributes.position = position;
    sounds->set3DAttributes(instance, attributes);
    sounds->start(instance);
    sounds->update();  // the voice starts here
    return instance;
  }

  test::TempDir dir;
  std::unique_ptr<SoundSystem> sounds;
  BankHandle bank;
  int rate = 0;
};

const auto sounding = [](float sample) { return std::abs(sample) > 0.01f; };

TEST_F(DiskOutput, AOneShotPlaysAtTheGainOfItsBus) {
  sounds->setBusVolume(bank, 0, 0.5f);
  sounds->release(start("event:/sine"));
  play(0.4);
  const std::vector<float> out = received();
  EXPECT_NEAR(peak(out, 0), 0.5f * 0.8f * 0.5f, 0.005f);
  EXPECT_NEAR(peak(out, 1), 0.5f * 0.8f * 0.5f, 0.005f);
  // The 0.25 s sine plays once: about that many frames are sounding.
  const auto frames = std::count_if(out.begin(), out.end(), sounding);
  EXPECT_NEAR(static_cast<double>(frames) / 2 / rate, 0.25 * 0.95, 0.03);
}

TEST_F(DiskOutput, AMutedMasterBusIsSilent) {
  sounds->setBusVolume(bank, 1, 0);
  sounds->release(start("event:/sine"));
  const uintmax_t before = written();
  play(0.3);
  const std::vector<float> out = received();
  EXPECT_GE(out.size() * sizeof(float), before + static_cast<uintmax_t>(0.3 * rate) * 2 * sizeof(float));
  EXPECT_EQ(peak(out, 0), 0.0f);
  EXPECT_EQ(peak(out, 1), 0.0f);
}

TEST_F(DiskOutput, ASpatialEventFarBeyondItsMaxDistanceIsSilent) {
  sounds->release(start("event:/spatial", {5000, 0, 0}));
  play(0.3);
  const std::vector<float> out = received();
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(peak(out, 0), 0.0f);
  EXPECT_EQ(peak(out, 1), 0.0f);
}

TEST_F(DiskOutput, ALoopStopsOnStop) {
  const InstanceHandle loop = start("event:/loop");
  play(0.45);
  EXPECT_EQ(sounds->stop(loop, StopMode::Immediate), Result::Ok);
  sounds->update();  // the mixer hears of the stop here
  play(0.2);
  const std::vector<float> out = received();
  // The device plays silence until the bank has loaded: time counts from the first sound.
  const auto first = std::find_if(out.begin(), out.end(), sounding);
  ASSERT_NE(first, out.end());
  const size_t last = static_cast<size_t>(std::find_if(out.rbegin(), out.rend(), sounding).base() - out.begin());
  const double seconds = static_cast<double>(last - static_cast<size_t>(first - out.begin())) / 2 / rate;
  // It sounded for all the 0.45 s before the stop (less a write buffer the file may lag by), far
  // longer than the 0.25 s sound: it looped.
  EXPECT_GT(seconds, 0.4);
  EXPECT_NEAR(peak(std::span<const float>(first, out.begin() + static_cast<std::ptrdiff_t>(last)), 0), 0.5f, 0.005f);
  // The 0.2 s the device received after the stop are silent.
  EXPECT_GT(static_cast<double>(out.size() - last) / 2 / rate, 0.15);
}

// With no device at all the system says so once and plays by the clock: states still advance.
TEST(NoAudioDevice, OperationsAnswerAndStatesAdvanceByTime) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  test::CaptureLog log;
  SystemOptions options;
  options.readFile = [](const std::string& path) { return test::audioSample(path); };
  uint64_t nanoseconds = 0;
  options.clock = [&] { return nanoseconds; };
  SoundSystem sounds(options);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(sounds.hasDevice());
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const auto& line) { return line.text.starts_with("No audio output"); }),
            1);

  BankHandle bank;
  ASSERT_EQ(sounds.loadBank(bytesOf(Bank), "disk.bank", &bank), Result::Ok);
  float volume = 0;
  EXPECT_EQ(sounds.setBusVolume(bank, 0, 0.5f), Result::Ok);
  EXPECT_EQ(sounds.getBusVolume(bank, 0, &volume), Result::Ok);
  EXPECT_EQ(volume, 0.5f);
  EventHandle event;
  InstanceHandle instance;
  ASSERT_EQ(sounds.getEvent("event:/sine", &event), Result::Ok);
  ASSERT_EQ(sounds.createInstance(event, &instance), Result::Ok);
  sounds.start(instance);
  sounds.update();
  PlaybackState state = PlaybackState::Stopped;
  sounds.getPlaybackState(instance, &state);
  EXPECT_EQ(state, PlaybackState::Playing);
  nanoseconds += 200'000'000;  // the sound lasts 0.25 s
  sounds.update();
  sounds.getPlaybackState(instance, &state);
  EXPECT_EQ(state, PlaybackState::Playing);
  nanoseconds += 100'000'000;
  sounds.update();
  sounds.getPlaybackState(instance, &state);
  EXPECT_EQ(state, PlaybackState::Stopped);
}

}  // namespace
}  // namespace torvo::audio
