/*
 * Makes the audio functions, event instances and FMOD constants available to Lua. Each function
 * fills the state it is given and keeps nothing itself, so a script can use a name only after the
 * function that registers it has run. One covers the `audio` table and the bus names; the other
 * covers the types and enums for working with a single event instance. Scripts depend on the
 * registered strings, so renaming one breaks its callers even though the C++ still compiles.
 */
#include "core/audio/Audio.h"
#include "scripting/LuaApi.h"

namespace torvo {

void lua_expose_usertypes_Audio(binding::StateView state) {
  // These numbers are written out rather than taken from a C++ enum, so the compiler cannot notice
  // if they drift from the values the native side expects. Add or reorder entries on both sides
  // together.
  state.enumeration("AudioBus", {{"ALL_SFX_GENERAL", 0},
                                 {"AMB_GRP", 1},
                                 {"UI", 2},
                                 {"ALL_SFX_PLAYER", 3},
                                 {"ALL_SFX", 4},
                                 {"MUSIC", 5},
                                 {"ALL_SFX_FABRICATORS", 6},
                                 {"ALL_SFX_ENEMIES", 7},
                                 {"AMB_GRP_AMB", 8},
                                 {"Delay", 9},
                                 {"Reverb", 10},
                                 {"Master", 11}});
  using Path = const std::string&;
  using Name = const std::string&;
  // `start` is overloaded in C++, so its bare address would be ambiguous and `resolve` picks each
  // signature. The first three forms take no position; the last three take a Vector straight after
  // the path, which moves the name and its value one place along. For example, `start(path, name,
  // 0.5)` reaches the float form, while `start(path, position, name, "label")` reaches the last
  // one.
  state.table("audio")
      .fn("play", &audio::play)
      // Tried in this order: the third argument's Lua type tells a value from a label.
      .fn("start", binding::resolve<void(Path)>(&audio::start),
          binding::resolve<void(Path, Name, float)>(&audio::start),
          binding::resolve<void(Path, Name, const std::string&)>(&audio::start),
          binding::resolve<void(Path, const Vector&)>(&audio::start),
          binding::resolve<void(Path, const Vector&, Name, float)>(&audio::start),
          binding::resolve<void(Path, const Vector&, Name, const std::string&)>(&audio::start))
      .fn("getVolume", &audio::getVolume)
      .fn("setVolume", &audio::setVolume)
      .fn("setParameterByName", [](Name name, float value) { audio::setParameterByName(name, value); },
          [](Name name, float value, bool ignoreSeekSpeed) { audio::setParameterByName(name, value, ignoreSeekSpeed); })
      .fn("setParameterByNameWithLabel",
          [](Name name, const std::string& label) { audio::setParameterByNameWithLabel(name, label); },
          [](Name name, const std::string& label, bool ignoreSeekSpeed) {
            // Passes the script's flag on. The two-argument form above leaves the argument out, so
            // there the C++ declaration decides how seek speed is treated.
            audio::setParameterByNameWithLabel(name, label, ignoreSeekSpeed);
          })
      .fn("updateAttributes", &audio::updateAttributes);
}

void lua_expose_usertypes_FMOD(binding::StateView state) {
  using audio::EventInstance;
  // In FMOD the two fields are halves of one opaque identifier: neither means anything alone, and
  // both must be kept together to address the parameter again.
  state.usertype<audio::ParameterId>("FMODParameterID")
      .field("data1", &audio::ParameterId::data1)
      .field("data2", &audio::ParameterId::data2);
  // Parameters can be reached by ID or by name, and the label variants take the text of a labelled
  // parameter instead of its number. In FMOD, `release` does not stop a playing instance but lets
  // it be destroyed once it has stopped, so a looping event also needs `stop`. FMOD likewise
  // separates the volume that was set from the final volume, which includes automation and
  // modulation.
  state.usertype<EventInstance>("AudioEventInstance")
      .fn("start", &EventInstance::start)
      .fn("stop", &EventInstance::stop)
      .fn("release", &EventInstance::release)
      .fn("getPlaybackState", &EventInstance::getPlaybackState)
      .fn("getParameterByID", &EventInstance::getParameterByID)
      .fn("setParameterByID", &EventInstance::setParameterByID)
      .fn("setParameterByIDWithLabel", &EventInstance::setParameterByIDWithLabel)
      .fn("getParameterByName", &EventInstance::getParameterByName)
      .fn("setParameterByName", &EventInstance::setParameterByName)
      .fn("setParameterByNameSetSeek", &EventInstance::setParameterByNameSetSeek)
      .fn("setParameterByNameWithLabel", &EventInstance::setParameterByNameWithLabel)
      .fn("getVolume", &EventInstance::getVolume)
      .fn("getFinalVolume", &EventInstance::getFinalVolume)
      .fn("setVolume", &EventInstance::setVolume)
      .fn("setPosition", &EventInstance::setPosition);
  // The values follow the order of FMOD's own result enum, so a result can be compared by name;
  // inserting an entry in the middle would shift the meaning of those after it. The last entry,
  // 65536, only forces the width of the enum in C and is not a result that calls report.
  state.enumeration("FMODResult", {
      {"FMOD_OK", 0},
      {"FMOD_ERR_BADCOMMAND", 1},
      {"FMOD_ERR_CHANNEL_ALLOC", 2},
      {"FMOD_ERR_CHANNEL_STOLEN", 3},
      {"FMOD_ERR_DMA", 4},
      {"FMOD_ERR_DSP_CONNECTION", 5},
      {"FMOD_ERR_DSP_DONTPROCESS", 6},
      {"FMOD_ERR_DSP_FORMAT", 7},
      {"FMOD_ERR_DSP_INUSE", 8},
      {"FMOD_ERR_DSP_NOTFOUND", 9},
      {"FMOD_ERR_DSP_RESERVED", 10},
      {"FMOD_ERR_DSP_SILENCE", 11},
      {"FMOD_ERR_DSP_TYPE", 12},
      {"FMOD_ERR_FILE_BAD", 13},
      {"FMOD_ERR_FILE_COULDNOTSEEK", 14},
      {"FMOD_ERR_FILE_DISKEJECTED", 15},
      {"FMOD_ERR_FILE_EOF", 16},
      {"FMOD_ERR_FILE_ENDOFDATA", 17},
      {"FMOD_ERR_FILE_NOTFOUND", 18},
      {"FMOD_ERR_FORMAT", 19},
      {"FMOD_ERR_HEADER_MISMATCH", 20},
      {"FMOD_ERR_HTTP", 21},
      {"FMOD_ERR_HTTP_ACCESS", 22},
      {"FMOD_ERR_HTTP_PROXY_AUTH", 23},
      {"FMOD_ERR_HTTP_SERVER_ERROR", 24},
      {"FMOD_ERR_HTTP_TIMEOUT", 25},
      {"FMOD_ERR_INITIALIZATION", 26},
      {"FMOD_ERR_INITIALIZED", 27},
      {"FMOD_ERR_INTERNAL", 28},
      {"FMOD_ERR_INVALID_FLOAT", 29},
      {"FMOD_ERR_INVALID_HANDLE", 30},
      {"FMOD_ERR_INVALID_PARAM", 31},
      {"FMOD_ERR_INVALID_POSITION", 32},
      {"FMOD_ERR_INVALID_SPEAKER", 33},
      {"FMOD_ERR_INVALID_SYNCPOINT", 34},
      {"FMOD_ERR_INVALID_THREAD", 35},
      {"FMOD_ERR_INVALID_VECTOR", 36},
      {"FMOD_ERR_MAXAUDIBLE", 37},
      {"FMOD_ERR_MEMORY", 38},
      {"FMOD_ERR_MEMORY_CANTPOINT", 39},
      {"FMOD_ERR_NEEDS3D", 40},
      {"FMOD_ERR_NEEDSHARDWARE", 41},
      {"FMOD_ERR_NET_CONNECT", 42},
      {"FMOD_ERR_NET_SOCKET_ERROR", 43},
      {"FMOD_ERR_NET_URL", 44},
      {"FMOD_ERR_NET_WOULD_BLOCK", 45},
      {"FMOD_ERR_NOTREADY", 46},
      {"FMOD_ERR_OUTPUT_ALLOCATED", 47},
      {"FMOD_ERR_OUTPUT_CREATEBUFFER", 48},
      {"FMOD_ERR_OUTPUT_DRIVERCALL", 49},
      {"FMOD_ERR_OUTPUT_FORMAT", 50},
      {"FMOD_ERR_OUTPUT_INIT", 51},
      {"FMOD_ERR_OUTPUT_NODRIVERS", 52},
      {"FMOD_ERR_PLUGIN", 53},
      {"FMOD_ERR_PLUGIN_MISSING", 54},
      {"FMOD_ERR_PLUGIN_RESOURCE", 55},
      {"FMOD_ERR_PLUGIN_VERSION", 56},
      {"FMOD_ERR_RECORD", 57},
      {"FMOD_ERR_REVERB_CHANNELGROUP", 58},
      {"FMOD_ERR_REVERB_INSTANCE", 59},
      {"FMOD_ERR_SUBSOUNDS", 60},
      {"FMOD_ERR_SUBSOUND_ALLOCATED", 61},
      {"FMOD_ERR_SUBSOUND_CANTMOVE", 62},
      {"FMOD_ERR_TAGNOTFOUND", 63},
      {"FMOD_ERR_TOOMANYCHANNELS", 64},
      {"FMOD_ERR_TRUNCATED", 65},
      {"FMOD_ERR_UNIMPLEMENTED", 66},
      {"FMOD_ERR_UNINITIALIZED", 67},
      {"FMOD_ERR_UNSUPPORTED", 68},
      {"FMOD_ERR_VERSION", 69},
      {"FMOD_ERR_EVENT_ALREADY_LOADED", 70},
      {"FMOD_ERR_EVENT_LIVEUPDATE_BUSY", 71},
      {"FMOD_ERR_EVENT_LIVEUPDATE_MISMATCH", 72},
      {"FMOD_ERR_EVENT_LIVEUPDATE_TIMEOUT", 73},
      {"FMOD_ERR_EVENT_NOTFOUND", 74},
      {"FMOD_ERR_STUDIO_UNINITIALIZED", 75},
      {"FMOD_ERR_STUDIO_NOT_LOADED", 76},
      {"FMOD_ERR_INVALID_STRING", 77},
      {"FMOD_ERR_ALREADY_LOCKED", 78},
      {"FMOD_ERR_NOT_LOCKED", 79},
      {"FMOD_ERR_RECORD_DISCONNECTED", 80},
      {"FMOD_ERR_TOOMANYSAMPLES", 81},
      {"FMOD_RESULT_FORCEINT", 65536},
  });
  // In FMOD the first mode lets fades and releases play out, so the instance may go on sounding
  // for a while, whereas the second cuts it off at once.
  state.enumeration("FMODStopMode", {{"FMOD_STUDIO_STOP_ALLOWFADEOUT", 0}, {"FMOD_STUDIO_STOP_IMMEDIATE", 1}});
  // Playing is 0 and stopped is 2, so zero does not mean silence, and Lua treats 0 as true anyway.
  // Compare with the named values. An instance that is fading out reports stopping, not yet
  // stopped.
  state.enumeration("FMODPlaybackState", {{"FMOD_STUDIO_PLAYBACK_PLAYING", 0},
                                          {"FMOD_STUDIO_PLAYBACK_SUSTAINING", 1},
                                          {"FMOD_STUDIO_PLAYBACK_STOPPED", 2},
                                          {"FMOD_STUDIO_PLAYBACK_STARTING", 3},
                                          {"FMOD_STUDIO_PLAYBACK_STOPPING", 4}});
}

}  // namespace torvo
