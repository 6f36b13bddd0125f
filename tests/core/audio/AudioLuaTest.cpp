/*
 * Tests the audio functions that Lua scripts call, against a module that mixes on request and
 * loads two small JSON banks defined here. A test loads the banks, runs a Lua chunk, and then
 * either measures the peaks of a mixed buffer or compares the returned values as text. Started
 * sounds need an update() before they play, which peaksAfter does between the chunk and the mix.
 * The Lua state outlives a restart of the module, so the global inst can hold an instance whose
 * module is gone.
 */
#include "base/LuaState.h"
#include "core/audio/Audio.h"
#include "support/AudioSamples.h"
#include "support/LuaRun.h"

#include <gtest/gtest.h>

namespace torvo::audio {
namespace {

using test::bytesOf;
using test::peak;

constexpr float Amplitude = 0.5f;  // of the sine sample

// The game's twelve buses; every event plays on UI (2), under Master (11).
const std::string MasterBank = test::bankJson(
    R"([{"id": "b0", "parent": 4}, {"id": "b1", "parent": 11}, {"id": "b2", "parent": 11}, {"id": "b3", "parent": 4},
        {"id": "b4", "parent": 11}, {"id": "b5", "parent": 11}, {"id": "b6", "parent": 4}, {"id": "b7", "parent": 4},
        {"id": "b8", "parent": 1}, {"id": "b9", "parent": 11}, {"id": "b10", "parent": 11}, {"id": "b11", "parent": null}])",
    R"([{"id": "e-level", "sound": "sine440.wav", "bus": 2,
         "parameters": [{"name": "Intensity", "min": 0, "max": 3, "default": 0, "labels": ["Low", "2", "High", "Max"],
                         "volume": [[0, 0.25], [3, 1.0]]}]},
        {"id": "e-spatial", "sound": "sine440.wav", "bus": 2, "spatial": true, "minDistance": 10, "maxDistance": 110}])",
    R"("parameters": [{"name": "TimeOfDay", "min": 0, "max": 24, "default": 12, "labels": ["Night", "Noon"]}])");
// The path event:/gone leads to an id that the master bank does not define, while paths such as
// event:/missing are not listed at all. The tests use both ways for a lookup to fail.
const std::string StringsBank =
    R"({"bank": 1, "strings": {"event:/level": "e-level", "event:/spatial": "e-spatial", "event:/gone": "e-gone"}})";

constexpr const char* NoMatch = "sol: no matching function call takes this number of arguments and the specified types";

class AudioLua : public testing::Test {
protected:
  void SetUp() override {
    restart();
    // Going through select keeps nil results, also trailing ones, which a table with its length
    // operator could lose. The inner parentheses cut each select down to one value.
    lua("function show(...) local out = {} for i = 1, select('#', ...) do out[i] = tostring((select(i, ...))) end "
        "return table.concat(out, ' ') end");
  }
  void TearDown() override {
    // Drops the instance and collects it while the module is still running.
    lua("inst = nil collectgarbage()");
    stopModule();
  }

  // A fresh module mixing by hand, without banks.
  static void restart() {
    stopModule();
    SystemOptions options;
    // With manual output nothing is mixed until a test calls mix(), so each buffer holds just what
    // the test asked for.
    options.output = SystemOptions::Output::Manual;
    options.readFile = [](const std::string& path) { return test::audioSample(path); };
    startModule(std::move(options));
  }
  static void loadBanks() {
    loadBank(bytesOf(MasterBank), "audio/Desktop/Master.bank");
    loadBank(bytesOf(StringsBank), "audio/Desktop/Master.strings.bank");
  }
  static std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

  // Left and right peaks once the voices started by the chunk play.
  static std::pair<float, float> peaksAfter(const std::string& code) {
    // The chunk must return nothing: an error would come back as text and fail here rather than
    // show up as silence.
    EXPECT_EQ(lua(code), "");
    update();
    std::vector<float> out(1024);
    system()->mix(out);
    return {peak(out, 0), peak(out, 1)};
  }
};

TEST_F(AudioLua, BusVolumesBeforeAnyBankAreZeroAndUnchangeable) {
  // Setting a volume without banks is ignored without raising, and reading gives 0 rather than 1.
  EXPECT_EQ(lua("audio.setVolume(11, 0.5) return show(audio.getVolume(11), audio.getVolume(0))"), "0 0");
}

TEST_F(AudioLua, BusVolumesByIndexOfTheFirstBank) {
  loadBanks();
  const char* allVolumes = "local t = {} for i = 0, 11 do t[#t + 1] = audio.getVolume(i) end return table.concat(t, ' ')";
  EXPECT_EQ(lua(allVolumes), "1 1 1 1 1 1 1 1 1 1 1 1");
  // The buses have the indices 0 to 11. An index outside them is ignored when setting and gives 0
  // when reading.
  EXPECT_EQ(lua("audio.setVolume(12, 0.3) audio.setVolume(-1, 0.3)"), "");
  EXPECT_EQ(lua(allVolumes), "1 1 1 1 1 1 1 1 1 1 1 1");
  EXPECT_EQ(lua("return show(audio.getVolume(12), audio.getVolume(-1))"), "0 0");
  EXPECT_EQ(lua("audio.setVolume(AudioBus.UI, 0.5) return audio.getVolume(2)"), "0.5");
  // Intensity 3 gives the curve's full gain, so what remains is the UI volume times the Master
  // volume, 0.5 x 0.5 = 0.25. Volumes therefore multiply along the parent chain.
  EXPECT_EQ(peaksAfter("audio.setVolume(AudioBus.Master, 0.5) audio.start('event:/level', 'Intensity', 3)").first,
            Amplitude * 0.25f);
}

TEST_F(AudioLua, AFailedMasterBankLeavesTheStringsBankToAnswer) {
  loadBank(bytesOf(std::string("{ not json")), "audio/Desktop/Master.bank");
  loadBank(bytesOf(StringsBank), "audio/Desktop/Master.strings.bank");
  // The strings bank brings no buses, so the volume stays 0. It still resolves the path to an id,
  // but no loaded bank has that event and play returns nil.
  EXPECT_EQ(lua("audio.setVolume(11, 0.5) return show(audio.getVolume(11), audio.play('event:/level'))"), "0 nil");
}

TEST_F(AudioLua, StartOverloadsByTheLuaTypesOfTheirArguments) {
  // left and right are gains, multiplied by Amplitude in the check. Intensity 2 gives 0.25 + 0.75
  // x 2 / 3 = 0.75, and the label '2', being value 1, gives 0.5. A spatial sound 120 pixels away
  // is 60 units off, which gives (110 - 60) / 100 = 0.5. The event level is not spatial, so a
  // position of 5000 changes nothing.
  struct Case {
    const char* code;
    float left;
    float right;
  };
  // Intensity's curve: 0 -> 0.25, 3 -> 1. The label "2" is value 1; the number 2 is value 2.
  // Spatial: distance is pixels times 0.5, from 10 (full) to 110 (silent); x is right.
  const Case cases[] = {
      {"audio.start('event:/level')", 0.25f, 0.25f},
      {"audio.start('event:/level', 'Intensity', 2)", 0.75f, 0.75f},
      {"audio.start('event:/level', 'Intensity', '2')", 0.5f, 0.5f},
      {"audio.start('event:/level', 'Intensity', 'Max')", 1, 1},
      {"audio.start('event:/spatial', Vector.new(120, 0))", 0, 0.5f},
      {"audio.start('event:/spatial', Vector.new(-120, 0))", 0.5f, 0},
      {"audio.start('event:/spatial', Vector.new(0, 120))", 0.5f, 0.5f},
      {"audio.start('event:/level', Vector.new(5000, 0), 'Intensity', 3)", 1, 1},
      {"audio.start('event:/level', Vector.new(0, 0), 'Intensity', 'High')", 0.75f, 0.75f},
      {"audio.start('event:/gone') audio.start('event:/missing', 'Intensity', 1)", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A fresh module per case keeps the voices of the case before out of the measured peaks.
    restart();
    loadBanks();
    const auto [left, right] = peaksAfter(c.code);
    EXPECT_NEAR(left, Amplitude * c.left, 0.005f);
    EXPECT_NEAR(right, Amplitude * c.right, 0.005f);
  }
}

TEST_F(AudioLua, OneShotsWithoutAPositionStartWhereTheListenerWas) {
  loadBanks();
  // Before any listener update the listener is at the origin; the sound stays where it began.
  auto [left, right] = peaksAfter("audio.start('event:/spatial') audio.updateAttributes(Vector.new(-120, 0))");
  // The listener has moved 120 pixels to the left, so the sound left at the origin is heard from
  // the right at half gain.
  EXPECT_NEAR(left, 0, 0.005f);
  EXPECT_NEAR(right, Amplitude * 0.5f, 0.005f);

  restart();
  loadBanks();
  // Within one chunk the listener moves to 240, the sound starts there and the listener returns to
  // the origin. A sound that followed the listener would play at full gain, so silence shows that
  // it stayed at 240.
  std::tie(left, right) = peaksAfter(
      "audio.updateAttributes(Vector.new(240, 0)) audio.start('event:/spatial') audio.updateAttributes(Vector.new(0, 0))");
  EXPECT_NEAR(left, 0, 0.005f);
  EXPECT_NEAR(right, 0, 0.005f);  // 240 px away: 120 units, past the maximum distance
  EXPECT_EQ(listenerAttributes().position.x, 0.0f);
}

TEST_F(AudioLua, ArgumentsThatFitNoOverloadRaiseTheBindingError) {
  loadBanks();
  // A value must be a Lua number and a label a Lua string: '6' is not converted for
  // setParameterByName, nor 1 for the label version.
  for (const char* call : {"audio.start('event:/level', 'Intensity')", "audio.start('event:/level', 'Intensity', true)",
                           "audio.setParameterByName('TimeOfDay')", "audio.setParameterByName('TimeOfDay', '6')",
                           "audio.setParameterByNameWithLabel('TimeOfDay', 1)"}) {
    SCOPED_TRACE(call);
    const std::string error = lua(std::string("local ok, e = pcall(function() ") + call + " end) return e");
    // Lua puts the position in the chunk in front of the message, so the comparison is made at the
    // end of the text.
    EXPECT_TRUE(error.ends_with(std::string(": ") + NoMatch)) << error;
  }
}

TEST_F(AudioLua, GlobalParametersByValueAndLabel) {
  loadBanks();
  auto timeOfDay = [] {
    // -1 lies outside the range 0 to 24, so a failed read could not pass for a real value.
    float value = -1;
    system()->getGlobalParameterByName("TimeOfDay", &value);
    return value;
  };
  lua("audio.setParameterByName('TimeOfDay', 6)");  // two arguments: seek speed not ignored
  EXPECT_EQ(timeOfDay(), 6.0f);
  lua("audio.setParameterByName('TimeOfDay', 30, true)");
  // 30 is clamped to the parameter's maximum of 24.
  EXPECT_EQ(timeOfDay(), 24.0f);
  lua("audio.setParameterByNameWithLabel('TimeOfDay', 'Night')");
  // A label stands for its index in the list: Night is 0 and Noon is 1.
  EXPECT_EQ(timeOfDay(), 0.0f);
  lua("audio.setParameterByNameWithLabel('TimeOfDay', 'Noon', false)");
  EXPECT_EQ(timeOfDay(), 1.0f);
  // An unknown parameter or label raises nothing and leaves the value as it was.
  EXPECT_EQ(lua("audio.setParameterByName('Weather', 1) audio.setParameterByNameWithLabel('TimeOfDay', 'Dusk')"), "");
  EXPECT_EQ(timeOfDay(), 1.0f);
}

TEST_F(AudioLua, EventInstancesFromPlay) {
  loadBanks();
  // The id goes into a Lua global because the chunks for the setters and getters by id refer to it
  // by name.
  luaState().set("intensity", parameterIdOf("Intensity"));
  struct Case {
    const char* code;
    const char* expected;
  };
  // The cases share inst and depend on their order. Playback state 2 is stopped, 3 is starting and
  // 0 is playing. Setters return a result code: 0 is success, 74 answers an unknown parameter name
  // and 31 an unknown label. A value of 9 is clamped to the maximum of 3.
  const Case cases[] = {
      {"return show(audio.play('event:/gone'), audio.play('event:/nowhere'))", "nil nil"},
      {"inst = audio.play('event:/level') return show(inst:getPlaybackState(), inst:start(), inst:getPlaybackState())",
       "2 0 3"},
      {"return show(inst:setParameterByName('Intensity', 2), inst:getParameterByName('Intensity'))", "0 2"},
      {"return show(inst:setParameterByNameSetSeek('Intensity', 9, true), inst:getParameterByName('Intensity'))", "0 3"},
      {"return show(inst:setParameterByNameWithLabel('Intensity', 'Low', false), inst:getParameterByName('Intensity'))",
       "0 0"},
      {"return show(inst:setParameterByID(intensity, 1, false), inst:getParameterByID(intensity))", "0 1"},
      {"return show(inst:setParameterByIDWithLabel(intensity, 'High', true), inst:getParameterByID(intensity))", "0 2"},
      {"return show(inst:setParameterByName('Nope', 1), inst:setParameterByNameWithLabel('Intensity', 'Loud', false))",
       "74 31"},
      {"return show(inst:setVolume(0.5), inst:getVolume())", "0 0.5"},
      {"return show(intensity.data2, intensity.data1 ~= 0)", "0 true"},
  };
  for (const Case& c : cases) EXPECT_EQ(lua(c.code), c.expected) << c.code;
  update();
  // The update moved the event from starting to playing. Intensity is still 2 from the label
  // 'High', as the two failed calls changed nothing, so the volume is 0.5 x 0.75 = 0.375.
  EXPECT_EQ(lua("return show(inst:getPlaybackState(), inst:getFinalVolume())"), "0 0.375");  // 0.5 x curve(2)
  // An immediate stop shows in the playback state at once, without another update.
  EXPECT_EQ(lua("return show(inst:stop(FMODStopMode.FMOD_STUDIO_STOP_IMMEDIATE), inst:getPlaybackState())"), "0 2");

  lua("inst:setPosition(Vector.new(3, 4))");
  Attributes3D placed;
  const EventInstance instance = luaState().get("inst").as<EventInstance>();
  ASSERT_EQ(system()->get3DAttributes(instance.handle(), &placed), Result::Ok);
  // The script's x and y land on x and z, unscaled, and the vertical axis stays 0. Forward and up
  // are fixed directions.
  EXPECT_EQ(std::make_tuple(placed.position.x, placed.position.y, placed.position.z), std::make_tuple(3.0f, 0.0f, 4.0f));
  EXPECT_EQ(std::make_tuple(placed.forward.x, placed.forward.y, placed.forward.z), std::make_tuple(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(std::make_tuple(placed.up.x, placed.up.y, placed.up.z), std::make_tuple(0.0f, -1.0f, 0.0f));
}

TEST_F(AudioLua, HandlesAfterReleaseAndAfterTheModuleStops) {
  loadBanks();
  // The first release succeeds and ends the handle at once, even for a started event. Later calls
  // that return a result give 30, the code for an invalid handle, and the getters fall back to
  // stopped and 0.
  EXPECT_EQ(lua("inst = audio.play('event:/level') inst:start() return show(inst:release(), inst:release(), inst:start(), "
                "inst:getPlaybackState(), inst:getVolume(), inst:setVolume(1))"),
            "0 30 30 2 0 30");
  EXPECT_EQ(lua("inst = audio.play('event:/level') return inst:start()"), "0");
  // inst stays alive in Lua beyond its module, and its calls must then answer with the same
  // results as for a released handle.
  stopModule();
  EXPECT_EQ(lua("return show(inst:start(), inst:stop(1), inst:getPlaybackState(), inst:getParameterByName('Intensity'))"),
            "30 30 2 0");
  restart();
  loadBanks();
  // The old instance stays invalid under the new module, so its handle cannot be taken for that of
  // the event just created.
  EXPECT_EQ(lua("local fresh = audio.play('event:/level') return show(inst:start(), fresh:start())"), "30 0");
}

TEST_F(AudioLua, ResultStopAndStateEnums) {
  // The last value is the success flag of pcall: assigning to an enum field raises, so it is
  // false.
  EXPECT_EQ(lua("return show(FMODResult.FMOD_OK, FMODResult.FMOD_ERR_BADCOMMAND, FMODResult.FMOD_ERR_INVALID_HANDLE, "
                "FMODResult.FMOD_ERR_EVENT_NOTFOUND, FMODResult.FMOD_ERR_TOOMANYSAMPLES, FMODResult.FMOD_RESULT_FORCEINT, "
                "AudioBus.ALL_SFX_GENERAL, AudioBus.Master, FMODStopMode.FMOD_STUDIO_STOP_IMMEDIATE, "
                "FMODPlaybackState.FMOD_STUDIO_PLAYBACK_STOPPING, (pcall(function() AudioBus.UI = 7 end)))"),
            "0 1 30 74 81 65536 0 11 1 4 false");
}

}  // namespace
}  // namespace torvo::audio
