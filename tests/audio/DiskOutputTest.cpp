// The mix as the device receives it: SDL's disk audio driver writes every buffer the callback
// fills to a file, which the tests read back as interleaved stereo floats.

#include "audio/SoundSystem.h"
#include "support/AudioSamples.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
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

class DiskOutput : public testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }

  // Runs the system for `seconds` with an update every 10 ms; `at` is called before each update
  // with the seconds passed. Returns what the device received.
  std::vector<float> record(float seconds, const std::function<void(SoundSystem&, BankHandle, float)>& at) {
    {
      SystemOptions options;
      options.readFile = [](const std::string& path) { return test::audioSample(path); };
      SoundSystem sounds(options);
      if (!sounds.hasDevice()) return {};
      rate = sounds.sampleRate();
      BankHandle bank;
      EXPECT_EQ(sounds.loadBank(bytesOf(Bank), "disk.bank", &bank), Result::Ok);
      const auto begin = std::chrono::steady_clock::now();
      for (float passed = 0; passed < seconds;
           passed = std::chrono::duration<float>(std::chrono::steady_clock::now() - begin).count()) {
        at(sounds, bank, passed);
        sounds.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    const std::string bytes = test::readFile(dir / "out.raw");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  static void startOnce(SoundSystem& sounds, const char* path, float passed, const Vector3& position = {}) {
    if (passed > 0) return;
    EventHandle event;
    InstanceHandle instance;
    ASSERT_EQ(sounds.getEvent(path, &event), Result::Ok);
    ASSERT_EQ(sounds.createInstance(event, &instance), Result::Ok);
    Attributes3D attributes;
    attributes.position = position;
    sounds.set3DAttributes(instance, attributes);
    sounds.start(instance);
    sounds.release(instance);
  }

  test::TempDir dir;
  int rate = 0;
};

TEST_F(DiskOutput, AOneShotPlaysAtTheGainOfItsBus) {
  const std::vector<float> out = record(0.4f, [](SoundSystem& sounds, BankHandle bank, float passed) {
    if (passed == 0) sounds.setBusVolume(bank, 0, 0.5f);
    startOnce(sounds, "event:/sine", passed);
  });
  if (out.empty()) GTEST_SKIP() << "no disk audio driver";
  EXPECT_NEAR(peak(out, 0), 0.5f * 0.8f * 0.5f, 0.005f);
  EXPECT_NEAR(peak(out, 1), 0.5f * 0.8f * 0.5f, 0.005f);
  // The 0.25 s sine plays once: about that many frames are sounding.
  const auto sounding = std::count_if(out.begin(), out.end(), [](float sample) { return std::abs(sample) > 0.01f; });
  EXPECT_NEAR(static_cast<double>(sounding) / 2 / rate, 0.25 * 0.95, 0.03);
}

TEST_F(DiskOutput, AMutedMasterBusIsSilent) {
  const std::vector<float> out = record(0.3f, [](SoundSystem& sounds, BankHandle bank, float passed) {
    if (passed == 0) sounds.setBusVolume(bank, 1, 0);
    startOnce(sounds, "event:/sine", passed);
  });
  if (out.empty()) GTEST_SKIP() << "no disk audio driver";
  EXPECT_GT(out.size(), 0u);
  EXPECT_EQ(peak(out, 0), 0.0f);
  EXPECT_EQ(peak(out, 1), 0.0f);
}

TEST_F(DiskOutput, ASpatialEventFarBeyondItsMaxDistanceIsSilent) {
  const std::vector<float> out = record(0.3f, [](SoundSystem& sounds, BankHandle, float passed) {
    startOnce(sounds, "event:/spatial", passed, {5000, 0, 0});
  });
  if (out.empty()) GTEST_SKIP() << "no disk audio driver";
  EXPECT_EQ(peak(out, 0), 0.0f);
  EXPECT_EQ(peak(out, 1), 0.0f);
}

TEST_F(DiskOutput, ALoopStopsOnStop) {
  InstanceHandle loop;
  const std::vector<float> out = record(0.8f, [&](SoundSystem& sounds, BankHandle, float passed) {
    if (passed == 0) {
      EventHandle event;
      sounds.getEvent("event:/loop", &event);
      sounds.createInstance(event, &loop);
      sounds.start(loop);
    } else if (passed > 0.45f) {
      sounds.stop(loop, StopMode::Immediate);
    }
  });
  if (out.empty()) GTEST_SKIP() << "no disk audio driver";
  // The device plays silence until the bank has loaded: time counts from the first sound.
  const auto sounding = [](float sample) { return std::abs(sample) > 0.01f; };
  const auto first = std::find_if(out.begin(), out.end(), sounding);
  ASSERT_NE(first, out.end());
  const size_t last = static_cast<size_t>(std::find_if(out.rbegin(), out.rend(), sounding).base() - out.begin());
  const double seconds = static_cast<double>(last - static_cast<size_t>(first - out.begin())) / 2 / rate;
  EXPECT_GT(seconds, 0.3);  // longer than the 0.25 s sound: it looped
  EXPECT_NEAR(peak(std::span<const float>(first, out.begin() + static_cast<std::ptrdiff_t>(last)), 0), 0.5f, 0.005f);
  // After the stop the device receives silence.
  EXPECT_GT(static_cast<double>(out.size() - last) / 2 / rate, 0.1);
}

// With no device at all the system says so once and plays by the clock: states still advance.
TEST(NoAudioDevice, OperationsAnswerAndStatesAdvanceByTime) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  test::CaptureLog log;
  SystemOptions options;
  options.readFile = [](const std::string& path) { return test::audioSample(path); };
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
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the sound lasts 0.25 s
  sounds.update();
  sounds.getPlaybackState(instance, &state);
  EXPECT_EQ(state, PlaybackState::Stopped);
}

}  // namespace
}  // namespace torvo::audio
