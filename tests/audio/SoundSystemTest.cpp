/*
 * Checks bank loading, mixing, parameters and playback states of a SoundSystem that has no device:
 * the tests pull the output themselves. Control requests such as start or a volume change are
 * picked up by update(), and mix() then renders the frames that the peak checks measure, so most
 * tests alternate the two. Sounds progress by the frames rendered, while fades progress by a clock
 * that moves when a test steps it. Expected levels are products of the sample amplitude, event
 * volume, bus chain, curves and distance gain.
 */
#include "audio/SoundSystem.h"
#include "support/AudioSamples.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvo::audio {
namespace {

using test::bankJson;
using test::bytesOf;
using test::peak;

// Counts lines, not occurrences: a line that holds the text twice counts once. The match is a
// plain substring search.
size_t linesMentioning(const test::CaptureLog& log, std::string_view text) {
  return static_cast<size_t>(std::count_if(log.lines.begin(), log.lines.end(),
                                           [&](const auto& line) { return line.text.find(text) != std::string::npos; }));
}

constexpr int Rate = 48000;
constexpr float Amplitude = 0.5f;  // of the sine samples
// Counted in frames, so a stereo block holds 1024 floats and lasts about 10.7 ms at 48000 Hz.
// settled() relies on a gain ramp ending within one block.
constexpr uint32_t Block = 512;

// sfx (0) feeds master (1). Every event plays the 0.25 s sine unless it says otherwise.
const std::string Buses = R"([{"id": "sfx", "parent": 1}, {"id": "master", "parent": null}])";
// e-missing and e-missing-too name the same file, which lets a test check that one bad sound used
// by two events is logged once. Label positions are parameter values: "High" is third in its list
// and so stands for 2.
const std::string Events = R"([
  {"id": "e-sine", "sound": "sine440.wav", "bus": 0, "volume": 0.8},
  {"id": "e-loop", "sound": "sine440.wav", "bus": 0, "loop": true, "fadeOut": 0.05},
  {"id": "e-spatial", "sound": "sine440.wav", "bus": 0, "spatial": true, "minDistance": 10, "maxDistance": 110},
  {"id": "e-level", "sound": "sine440.wav", "bus": 0,
   "parameters": [{"name": "Intensity", "min": 0, "max": 3, "default": 0, "labels": ["Low", "2", "High", "Max"],
                   "volume": [[0, 0.25], [3, 1.0]]}]},
  {"id": "e-flac", "sound": "sine440.flac", "bus": 0},
  {"id": "e-ogg", "sound": "sine440.ogg", "bus": 0},
  {"id": "e-missing", "sound": "missing.wav", "bus": 0},
  {"id": "e-missing-too", "sound": "missing.wav", "bus": 0, "loop": true},
  {"id": "e-broken", "sound": "broken.wav", "bus": 0}])";
// The default of 12 sits on the curve point with gain 1.0, so this global parameter leaves the
// levels of other tests alone until one changes it. The unknown member must be ignored, or SetUp
// would fail to load the bank.
const std::string Globals =
    R"("parameters": [{"name": "TimeOfDay", "min": 0, "max": 24, "default": 12, "labels": ["Night", "Day"],
                       "volume": [[0, 0.5], [12, 1.0]]}],
       "unknownMember": {"ignored": true})";
// Paths map to event ids here, apart from the bank that defines the events. e-unknown is defined
// by no bank, which gives a path that is known but leads nowhere.
const std::string Strings = R"({"bank": 1, "strings": {
  "event:/sine": "e-sine", "event:/loop": "e-loop", "event:/spatial": "e-spatial", "event:/level": "e-level",
  "event:/flac": "e-flac", "event:/ogg": "e-ogg", "event:/missing": "e-missing", "event:/broken": "e-broken",
  "event:/nowhere": "e-unknown"}})";

// Options for a system whose output is drawn by calling mix(). Files come from this reader instead
// of the disk path an event names, so two of the names can be made to fail on demand.
SystemOptions manualOutput() {
  SystemOptions options;
  options.output = SystemOptions::Output::Manual;
  options.sampleRate = Rate;
  options.readFile = [](const std::string& path) -> std::vector<std::byte> {
    if (path == "missing.wav") return {};
    if (path == "broken.wav") {
      // The bytes carry the RIFF and WAVE marks at offsets 0 and 8 but no chunks after them, so
      // the failure comes from decoding and not from an absent file. The vector copies them before
      // the local string goes away.
      const std::string junk = "RIFF....WAVEjunk that is no sound";
      return {reinterpret_cast<const std::byte*>(junk.data()), reinterpret_cast<const std::byte*>(junk.data()) + junk.size()};
    }
    return test::audioSample(path);
  };
  return options;
}

class SoundSystemTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sounds.loadBank(bytesOf(bankJson(Buses, Events, Globals)), "Master.bank", &master), Result::Ok);
    ASSERT_EQ(sounds.loadBank(bytesOf(Strings), "Master.strings.bank", &strings), Result::Ok);
    // The 0.5 is the distance factor that the spatial cases build on: 120 world units count as a
    // distance of 60.
    sounds.set3DSettings(1, 0.5f, 0.05f);
  }

  // Makes an instance without starting it. The checks are EXPECTs because a function that returns
  // a value cannot use ASSERT; on failure the test goes on and the path in the message tells which
  // event was at fault.
  InstanceHandle instance(const std::string& path) {
    EventHandle event;
    InstanceHandle made;
    EXPECT_EQ(sounds.getEvent(path, &event), Result::Ok) << path;
    EXPECT_EQ(sounds.createInstance(event, &made), Result::Ok) << path;
    return made;
  }

  // Only asks for the start: the instance is Starting, and nothing sounds, until the next
  // update().
  InstanceHandle started(const std::string& path) {
    InstanceHandle made = instance(path);
    EXPECT_EQ(sounds.start(made), Result::Ok);
    return made;
  }

  // Draws the next frames of the mix, which also moves playing sounds forward by that amount. The
  // buffer is interleaved stereo, left at even indexes and right at odd ones. States do not follow
  // until update() runs.
  std::vector<float> render(uint32_t frames) {
    std::vector<float> out(size_t{2} * frames);
    EXPECT_EQ(sounds.mix(out), Result::Ok);
    return out;
  }

  // The output of one block after an update that started or changed the voices.
  std::vector<float> nextBlock() {
    sounds.update();
    return render(Block);
  }

  // The output once the gains have ramped to what the last changes asked for.
  std::vector<float> settled() {
    // This block is thrown away because it still holds the ramp from the old gain. After a drop
    // from 0.4 to 0.2 its peak could be near 0.4, and a peak check would fail.
    nextBlock();
    return render(Block);
  }

  PlaybackState state(InstanceHandle handle) {
    // Starting from Playing means that a check for Stopped cannot pass just because the call wrote
    // nothing.
    PlaybackState result = PlaybackState::Playing;
    sounds.getPlaybackState(handle, &result);
    return result;
  }

  // The clock update() reads: it moves only when a test steps it.
  static SystemOptions steppedClock(uint64_t* now) {
    // The clock captures the pointer, not the value, so later steps of the counter are seen. The
    // counter must outlive the system.
    SystemOptions options = manualOutput();
    options.clock = [now] { return *now; };
    return options;
  }

  // Must stay declared before sounds: members are initialised in this order and destroyed in
  // reverse, so the counter is 0 before the system can read its clock and still exists while the
  // system shuts down.
  uint64_t nanoseconds = 0;
  SoundSystem sounds{steppedClock(&nanoseconds)};
  BankHandle master;
  BankHandle strings;
};

// ---- banks ----

struct BadBank {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string json;
  Result result;
};

// GoogleTest finds this by argument lookup and shows the JSON of a failing case in place of the
// raw bytes of the struct.
void PrintTo(const BadBank& bank, std::ostream* out) { *out << bank.json; }

class BankFailures : public testing::TestWithParam<BadBank> {};

TEST_P(BankFailures, FailWithOneLineAndLeaveTheLoadedBanksAlone) {
  SoundSystem sounds(manualOutput());
  BankHandle good;
  ASSERT_EQ(sounds.loadBank(bytesOf(bankJson(Buses, Events)), "good.bank", &good), Result::Ok);
  ASSERT_EQ(sounds.loadBank(bytesOf(Strings), "good.strings.bank", nullptr), Result::Ok);
  // Capture starts after the good banks have loaded, since their missing and broken sounds log
  // lines too.
  test::CaptureLog log;
  // Filled with non-default values so that the check for an invalid handle shows the failed load
  // reset it.
  BankHandle bad{7, 7, 7};
  EXPECT_EQ(sounds.loadBank(bytesOf(GetParam().json), "bad.bank", &bad), GetParam().result);
  EXPECT_FALSE(bad.valid());
  EXPECT_EQ(linesMentioning(log, "bad.bank"), 1u) << testing::PrintToString(log.texts());
  int count = 0;
  // Two buses and a working path afterwards show that a rejected bank leaves the earlier ones
  // usable.
  EXPECT_EQ(sounds.getBusCount(good, &count), Result::Ok);
  EXPECT_EQ(count, 2);
  EventHandle event;
  EXPECT_EQ(sounds.getEvent("event:/sine", &event), Result::Ok);
}

// A version that is absent, of another number or of the wrong type gives ErrVersion; malformed
// JSON and bad content give ErrFormat. ParentOutOfRange names bus 3 in a list of one. ParentLoop
// runs 0 to 1 to 0, so a walk up the parents would never end.
INSTANTIATE_TEST_SUITE_P(
    SoundSystem, BankFailures,
    testing::Values(BadBank{"NotJson", "{\"bank\": 1,", Result::ErrFormat}, BadBank{"Empty", "", Result::ErrFormat},
                    BadBank{"NotAnObject", "[1]", Result::ErrFormat},
                    BadBank{"OtherVersion", R"({"bank": 2})", Result::ErrVersion},
                    BadBank{"VersionAsText", R"({"bank": "1"})", Result::ErrVersion},
                    BadBank{"NoVersion", R"({"buses": []})", Result::ErrVersion},
                    BadBank{"BusesNotAList", R"({"bank": 1, "buses": {}})", Result::ErrFormat},
                    BadBank{"ParentOutOfRange", bankJson(R"([{"id": "a", "parent": 3}])", "[]"), Result::ErrFormat},
                    BadBank{"ParentLoop", bankJson(R"([{"id": "a", "parent": 1}, {"id": "b", "parent": 0}])", "[]"),
                            Result::ErrFormat},
                    BadBank{"EventBusOutOfRange", bankJson(R"([{"id": "a"}])", R"([{"id": "e", "bus": 1}])"),
                            Result::ErrFormat},
                    BadBank{"EventWithoutId", bankJson("[]", R"([{"sound": "a.wav"}])"), Result::ErrFormat},
                    BadBank{"VolumeAsText", bankJson("[]", R"([{"id": "e", "volume": "loud"}])"), Result::ErrFormat},
                    BadBank{"LoopAsNumber", bankJson("[]", R"([{"id": "e", "loop": 1}])"), Result::ErrFormat},
                    BadBank{"ParameterWithoutName", bankJson("[]", R"([{"id": "e", "parameters": [{"min": 0}]}])"),
                            Result::ErrFormat},
                    BadBank{"CurvePointShort",
                            bankJson("[]", R"([{"id": "e", "parameters": [{"name": "p", "volume": [[1]]}]}])"),
                            Result::ErrFormat},
                    BadBank{"LabelNotText", bankJson("[]", "[]", R"("parameters": [{"name": "p", "labels": [1]}])"),
                            Result::ErrFormat},
                    BadBank{"StringsNotText", R"({"bank": 1, "strings": {"event:/a": 3}})", Result::ErrFormat}),
    [](const testing::TestParamInfo<BadBank>& info) { return info.param.name; });

TEST_F(SoundSystemTest, TheSameBankTwiceIsRefused) {
  test::CaptureLog log;
  EXPECT_EQ(sounds.loadBank(bytesOf(Strings), "Master.strings.bank", nullptr), Result::ErrEventAlreadyLoaded);
  EXPECT_EQ(linesMentioning(log, "Master.strings.bank"), 1u);
}

// A lookup takes two steps, path to id in a strings bank and id to event in a loaded bank.
// Unloading the strings therefore hides event:/sine although its own bank is still there.
TEST_F(SoundSystemTest, EventsAreFoundOnlyThroughALoadedStringsBank) {
  EventHandle event;
  EXPECT_EQ(sounds.getEvent("event:/nowhere", &event), Result::ErrEventNotFound);  // its id is in no bank
  EXPECT_EQ(sounds.getEvent("e-sine", &event), Result::ErrEventNotFound);          // ids are no paths
  ASSERT_EQ(sounds.unloadBank(strings), Result::Ok);
  EXPECT_EQ(sounds.getEvent("event:/sine", &event), Result::ErrEventNotFound);
  EXPECT_FALSE(event.valid());
  EXPECT_EQ(sounds.unloadBank(strings), Result::ErrInvalidHandle);
}

TEST_F(SoundSystemTest, BusVolumesByIndexOfTheBank) {
  float volume = -1;
  EXPECT_EQ(sounds.getBusVolume(master, 1, &volume), Result::Ok);
  EXPECT_EQ(volume, 1.0f);
  EXPECT_EQ(sounds.setBusVolume(master, 0, 0.25f), Result::Ok);
  EXPECT_EQ(sounds.getBusVolume(master, 0, &volume), Result::Ok);
  EXPECT_EQ(volume, 0.25f);
  // The bank has two buses, so 0 and 1 are the valid indexes and both 2 and -1 lie just outside.
  EXPECT_EQ(sounds.setBusVolume(master, 2, 0.5f), Result::ErrInvalidParam);
  EXPECT_EQ(sounds.setBusVolume(master, -1, 0.5f), Result::ErrInvalidParam);
  EXPECT_EQ(sounds.getBusVolume(master, 2, &volume), Result::ErrInvalidParam);
  // The variable held 0.25 before the failed read, so 0 shows that an error clears the output
  // value.
  EXPECT_EQ(volume, 0.0f);
}

// ---- the mix ----

TEST_F(SoundSystemTest, EverySoundFormatDecodesToTheOutputRate) {
  struct Case {
    const char* path;
    uint32_t frames;  // at 48 kHz
    float tolerance;
  };
  // 12000 frames are 0.25 s and 4800 are 0.1 s at the output rate. Ogg is lossy, hence its wider
  // tolerance for the peak.
  for (const Case& c : {Case{"event:/sine", 12000, 0.01f}, Case{"event:/flac", 4800, 0.01f}, Case{"event:/ogg", 4800, 0.05f}}) {
    SCOPED_TRACE(c.path);
    InstanceHandle played = started(c.path);
    sounds.update();
    // The two extra blocks leave room after the expected end, so a sound that came out too long
    // would be noticed.
    const std::vector<float> out = render(c.frames + 2 * Block);
    size_t last = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      // Two samples make a frame, so i / 2 is the frame index. The threshold keeps faint residue
      // from counting as sound.
      if (std::abs(out[i]) > 0.01f) last = i / 2;
    }
    EXPECT_NEAR(static_cast<double>(last), c.frames, 200);  // the length survives resampling
    const float expected = std::string(c.path) == "event:/sine" ? Amplitude * 0.8f : Amplitude;
    EXPECT_NEAR(peak(out, 0), expected, c.tolerance);
    EXPECT_NEAR(peak(out, 1), expected, c.tolerance);
    sounds.update();
    EXPECT_EQ(state(played), PlaybackState::Stopped);
  }
}

TEST_F(SoundSystemTest, MissingAndBrokenSoundsMakeSilentEventsLoggedOnce) {
  // The fixture's system loaded its banks before any log was captured, so the load messages are
  // checked on a second system. The silent playback below uses the fixture's own.
  SoundSystem fresh(manualOutput());
  test::CaptureLog log;
  ASSERT_EQ(fresh.loadBank(bytesOf(bankJson(Buses, Events)), "Master.bank", nullptr), Result::Ok);
  EXPECT_EQ(linesMentioning(log, "missing.wav"), 1u) << testing::PrintToString(log.texts());
  EXPECT_EQ(linesMentioning(log, "broken.wav"), 1u);

  InstanceHandle missing = started("event:/missing");
  InstanceHandle broken = started("event:/broken");
  const std::vector<float> out = nextBlock();
  EXPECT_EQ(peak(out, 0), 0.0f);
  EXPECT_EQ(peak(out, 1), 0.0f);
  sounds.update();
  EXPECT_EQ(state(missing), PlaybackState::Stopped);
  EXPECT_EQ(state(broken), PlaybackState::Stopped);
}

TEST_F(SoundSystemTest, GainIsEventVolumeTimesTheBusChain) {
  started("event:/sine");
  EXPECT_NEAR(peak(nextBlock(), 0), Amplitude * 0.8f, 0.005f);  // a new voice starts at its gain
  // Volumes multiply along the chain: 0.5 * 0.8 * 0.5 gives 0.2 here, and halving the parent as
  // well gives 0.1. These changes reach a voice that is already playing, so the checks use
  // settled() to get past the ramp.
  sounds.setBusVolume(master, 0, 0.5f);
  EXPECT_NEAR(peak(settled(), 0), Amplitude * 0.8f * 0.5f, 0.005f);
  sounds.setBusVolume(master, 1, 0.5f);  // the parent scales its children
  EXPECT_NEAR(peak(settled(), 1), Amplitude * 0.8f * 0.25f, 0.005f);
  sounds.setBusVolume(master, 1, 0);
  EXPECT_EQ(peak(settled(), 0), 0.0f);
}

TEST_F(SoundSystemTest, SpatialEventsAttenuateAndPanByDistanceFromTheListener) {
  struct Case {
    Vector3 listener;
    Vector3 position;
    float left;
    float right;
  };
  // Distances are world units times the distance factor 0.5, between 10 and 110.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 1, 1},          {{0, 0, 0}, {0, 0, 20}, 1, 1},
      {{0, 0, 0}, {0, 0, 120}, 0.5f, 0.5f},  {{0, 0, 0}, {120, 0, 0}, 0, 0.5f},
      {{0, 0, 0}, {-120, 0, 0}, 0.5f, 0},    {{500, 0, 500}, {500, 0, 620}, 0.5f, 0.5f},
      {{0, 0, 0}, {0, 0, 220}, 0, 0},        {{0, 0, 0}, {5000, 0, 0}, 0, 0},
  };
  // Gain falls linearly between the two distances: 120 units become 60, which is 50 of the 100
  // between 10 and 110, so 0.5. 20 units become 10 and stay at full gain, and 220 become 110 and
  // are silent. A source straight to one side leaves the opposite channel at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.z);
    Attributes3D listener;
    listener.position = c.listener;
    listener.forward = {0, 0, -1};
    // With forward at -z and up at -y, the cases expect +x on the right channel, which is the
    // direction of up × forward.
    listener.up = {0, -1, 0};
    sounds.setListenerAttributes(0, listener);
    InstanceHandle played = instance("event:/spatial");
    Attributes3D at = listener;
    at.position = c.position;
    sounds.set3DAttributes(played, at);
    sounds.start(played);
    const std::vector<float> out = nextBlock();
    EXPECT_NEAR(peak(out, 0), Amplitude * c.left, 0.005f);
    EXPECT_NEAR(peak(out, 1), Amplitude * c.right, 0.005f);
    // The voice must be gone before the next case, or its output would add to that case's peaks.
    // The update hands the stop to the mixer.
    sounds.stop(played, StopMode::Immediate);
    sounds.release(played);
    sounds.update();
  }
}

TEST_F(SoundSystemTest, ParameterCurvesScaleTheGain) {
  InstanceHandle level = started("event:/level");
  EXPECT_NEAR(peak(nextBlock(), 0), Amplitude * 0.25f, 0.005f);
  sounds.setParameterByName(level, "Intensity", 2, false);  // 0.25 + 0.75 * 2 / 3
  EXPECT_NEAR(peak(settled(), 0), Amplitude * 0.75f, 0.005f);
  // By label the gain is 0.25 + 0.75 * 1 / 3 = 0.5. Reading the text as the number 2 would leave
  // it at 0.75, so the case tells the two apart.
  sounds.setParameterByNameWithLabel(level, "Intensity", "2", false);  // the label "2" is value 1
  EXPECT_NEAR(peak(settled(), 0), Amplitude * 0.5f, 0.005f);
  // The global curve gives 0.5 at 0, which multiplies the event's own 0.5 to 0.25.
  sounds.setGlobalParameterByName("TimeOfDay", 0, false);  // a global curve scales every event
  EXPECT_NEAR(peak(settled(), 0), Amplitude * 0.25f, 0.005f);
}

TEST_F(SoundSystemTest, ParametersByNameLabelAndId) {
  InstanceHandle level = instance("event:/level");
  float value = -1;
  EXPECT_EQ(sounds.getParameterByName(level, "Intensity", &value), Result::Ok);
  EXPECT_EQ(value, 0.0f);
  // A value outside the range is accepted with Ok and clamped, not refused: 10 becomes 3, and
  // further down -4 becomes 0 and a global 30 becomes 24.
  EXPECT_EQ(sounds.setParameterByName(level, "Intensity", 10, true), Result::Ok);
  sounds.getParameterByName(level, "Intensity", &value);
  EXPECT_EQ(value, 3.0f);  // clamped to the range
  EXPECT_EQ(sounds.setParameterByNameWithLabel(level, "Intensity", "High", false), Result::Ok);
  EXPECT_EQ(sounds.getParameterById(level, parameterIdOf("Intensity"), &value), Result::Ok);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(sounds.setParameterById(level, parameterIdOf("Intensity"), -4, false), Result::Ok);
  sounds.getParameterById(level, parameterIdOf("Intensity"), &value);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(sounds.setParameterByIdWithLabel(level, parameterIdOf("Intensity"), "Max", false), Result::Ok);
  sounds.getParameterByName(level, "Intensity", &value);
  EXPECT_EQ(value, 3.0f);

  EXPECT_EQ(sounds.setParameterByName(level, "Nope", 1, false), Result::ErrEventNotFound);
  // An unknown label on a known parameter is a bad argument, while an unknown parameter name
  // counts as not found. NaN gets its own error, as no clamp could give it a meaningful place in
  // the range.
  EXPECT_EQ(sounds.setParameterByNameWithLabel(level, "Intensity", "Loud", false), Result::ErrInvalidParam);
  EXPECT_EQ(sounds.setParameterByName(level, "Intensity", std::numeric_limits<float>::quiet_NaN(), false),
            Result::ErrInvalidFloat);
  EXPECT_EQ(sounds.getParameterById(level, ParameterId{1, 2}, &value), Result::ErrEventNotFound);

  EXPECT_EQ(sounds.getGlobalParameterByName("TimeOfDay", &value), Result::Ok);
  EXPECT_EQ(value, 12.0f);
  EXPECT_EQ(sounds.setGlobalParameterByNameWithLabel("TimeOfDay", "Night", false), Result::Ok);
  sounds.getGlobalParameterByName("TimeOfDay", &value);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(sounds.setGlobalParameterByName("TimeOfDay", 30, false), Result::Ok);
  sounds.getGlobalParameterByName("TimeOfDay", &value);
  EXPECT_EQ(value, 24.0f);
  EXPECT_EQ(sounds.setGlobalParameterByName("Weather", 1, false), Result::ErrEventNotFound);
}

// ---- playback ----

TEST_F(SoundSystemTest, OneShotsStartPlayAndStop) {
  InstanceHandle played = instance("event:/sine");
  EXPECT_EQ(state(played), PlaybackState::Stopped);
  sounds.start(played);
  EXPECT_EQ(state(played), PlaybackState::Starting);
  sounds.update();
  EXPECT_EQ(state(played), PlaybackState::Playing);
  // 6000 frames reach the middle of the 12000-frame sound. The 12000 rendered next run past its
  // end, and the update after them turns the state to Stopped.
  render(Rate / 8);
  sounds.update();
  EXPECT_EQ(state(played), PlaybackState::Playing);
  render(Rate / 4);
  sounds.update();
  EXPECT_EQ(state(played), PlaybackState::Stopped);
  EXPECT_EQ(peak(render(Block), 0), 0.0f);
  sounds.start(played);  // starts again from the beginning
  EXPECT_NEAR(peak(nextBlock(), 0), Amplitude * 0.8f, 0.005f);
}

TEST_F(SoundSystemTest, ALoopPlaysUntilStopped) {
  InstanceHandle loop = started("event:/loop");
  sounds.update();
  render(Rate);  // four times the sound's length
  sounds.update();
  EXPECT_EQ(state(loop), PlaybackState::Playing);
  EXPECT_NEAR(peak(render(Block), 0), Amplitude, 0.005f);
  EXPECT_EQ(sounds.stop(loop, StopMode::Immediate), Result::Ok);
  // An immediate stop shows in the state at once, but the mixer learns of it from the update
  // inside nextBlock().
  EXPECT_EQ(state(loop), PlaybackState::Stopped);
  EXPECT_EQ(peak(nextBlock(), 0), 0.0f);
}

TEST_F(SoundSystemTest, AFadeOutStopsAfterTheEventsFadeTime) {
  InstanceHandle loop = started("event:/loop");
  sounds.update();
  EXPECT_EQ(sounds.stop(loop, StopMode::AllowFadeOut), Result::Ok);
  EXPECT_EQ(state(loop), PlaybackState::Stopping);
  // The fade follows the clock, with no frames rendered between the steps, and is linear: 1 - 0.02
  // / 0.05 = 0.6, then 1 - 0.04 / 0.05 = 0.2. The third step reaches 0.06 s, and the instance
  // stops.
  nanoseconds += 20'000'000;  // 0.02 s of the 0.05 s fade
  sounds.update();
  float volume = 0;
  sounds.getFinalVolume(loop, &volume);
  EXPECT_NEAR(volume, 0.6f, 0.001f);
  EXPECT_EQ(state(loop), PlaybackState::Stopping);
  nanoseconds += 20'000'000;
  sounds.update();
  sounds.getFinalVolume(loop, &volume);
  EXPECT_NEAR(volume, 0.2f, 0.001f);
  nanoseconds += 20'000'000;  // past the end of the fade
  sounds.update();
  EXPECT_EQ(state(loop), PlaybackState::Stopped);
  EXPECT_EQ(peak(render(Block), 0), 0.0f);
}

TEST_F(SoundSystemTest, HandlesGoStaleOnReleaseAndTheInstanceEndsItsSound) {
  InstanceHandle played = started("event:/sine");
  sounds.update();
  // Release makes the handle stale at once, while the instance lives on internally until its sound
  // has ended.
  EXPECT_EQ(sounds.release(played), Result::Ok);
  EXPECT_EQ(sounds.start(played), Result::ErrInvalidHandle);
  EXPECT_EQ(sounds.release(played), Result::ErrInvalidHandle);
  EXPECT_EQ(sounds.setVolume(played, 1), Result::ErrInvalidHandle);
  // Set to Playing first, so the Stopped read below must have been written by the failing call.
  PlaybackState playback = PlaybackState::Playing;
  EXPECT_EQ(sounds.getPlaybackState(played, &playback), Result::ErrInvalidHandle);
  EXPECT_EQ(playback, PlaybackState::Stopped);
  EXPECT_NEAR(peak(render(Block), 0), Amplitude * 0.8f, 0.005f);  // a released one-shot plays on

  render(Rate / 2);
  sounds.update();  // ended: freed, and its slot goes to the next instance
  InstanceHandle next = instance("event:/sine");
  // The slot is reused, so the generation alone tells the new instance from the old one. Without
  // that difference the stale handle would stop the wrong sound.
  EXPECT_EQ(next.slot, played.slot);
  EXPECT_NE(next.generation, played.generation);
  EXPECT_EQ(sounds.stop(played, StopMode::Immediate), Result::ErrInvalidHandle);
  EXPECT_EQ(sounds.start(next), Result::Ok);

  SoundSystem other(manualOutput());
  EXPECT_EQ(other.start(next), Result::ErrInvalidHandle);  // another system's handle
  EXPECT_EQ(sounds.unloadBank(master), Result::Ok);
  EXPECT_EQ(sounds.start(next), Result::ErrInvalidHandle);  // its bank is gone
}

TEST_F(SoundSystemTest, InstanceVolumeAndAttributes) {
  InstanceHandle played = started("event:/sine");
  EXPECT_EQ(sounds.setVolume(played, 0.5f), Result::Ok);
  float volume = 0;
  sounds.getVolume(played, &volume);
  EXPECT_EQ(volume, 0.5f);
  EXPECT_NEAR(peak(settled(), 0), Amplitude * 0.8f * 0.5f, 0.005f);
  sounds.getFinalVolume(played, &volume);
  // The final volume is event volume times instance volume, 0.8 * 0.5, with the sample's amplitude
  // left out. The small tolerance covers float rounding of the product.
  EXPECT_NEAR(volume, 0.4f, 1e-6f);
  EXPECT_EQ(sounds.setVolume(played, std::numeric_limits<float>::infinity()), Result::ErrInvalidFloat);
}

}  // namespace
}  // namespace torvo::audio
