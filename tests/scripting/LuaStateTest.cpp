/*
 * Runs short Lua chunks in states built by luaState() and createLuaState(), and compares the text
 * they return, or the log lines and profiler events they cause, with what is expected. luaState()
 * hands back the same state for every call on a thread, so a global changed by one test is still
 * changed in the next one. Tests that replace a global or a setting therefore put it back. The
 * debugger tests build separate states with createLuaState(), because they check what is logged
 * during the build itself.
 */
#include "base/LuaState.h"
#include "base/time/Time.h"
#include "base/settings/Vars.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace torvo {
namespace {

// The view is passed by value but refers to the caller's state, so globals set by one call are
// seen by the next.
std::string run(binding::StateView state, const std::string& code) {
  return test::runLua(state, code);
}

TEST(LuaState, OnePerThreadEachFullyBuilt) {
  binding::State& first = luaState();
  EXPECT_EQ(&luaState(), &first);
  lua_State* other = nullptr;
  std::string otherHas;
  std::thread([&] {
    other = luaState().lua();
    otherHas = run(luaState(), "return type(HashString) .. type(tracy.ZoneBegin) .. type(var.set) .. type(_require)");
    log::releaseThreadBuffer();
  }).join();
  // Only the address is compared, since the worker has ended by now. The first state was alive all
  // the while the worker ran, so the two could not have shared an address.
  EXPECT_NE(other, first.lua());
  EXPECT_EQ(otherHas, "functionfunctionfunctionfunction");
}

TEST(LuaState, SearchPathAndRequire) {
  // The library's default path depends on the build and environment, so it is read from a bare
  // state instead of being written out here. The two script patterns must come before it.
  binding::State plain;
  luaL_openlibs(plain);
  const std::string former = run(plain, "return package.path");
  EXPECT_EQ(run(luaState(), "return package.path"), "data/scripts/?.lua;data/scripts/?/init.lua;" + former);
  // _require stays the package library's require when scripts replace the global.
  binding::State& state = luaState();
  // The original is kept in a global so that a later chunk can restore it. Without that, the
  // LibraryGlobals case, which calls require('ffi') in this same state, would get 'replaced'.
  run(state, "savedRequire = require; require = function() return 'replaced' end");
  EXPECT_EQ(run(state, "return _require == savedRequire and _require('string') == string"), "true");
  run(state, "require = savedRequire");
}

TEST(LuaState, MissingScriptDebuggerIsOneDebugLine) {
  // The message has debug level, so a capture at Info must stay empty. Each pass builds a new
  // state, as the message comes from the build.
  for (log::Level level : {log::Debug, log::Info}) {
    test::CaptureLog log(level);
    std::optional<binding::State> storage;
    createLuaState(storage);
    EXPECT_EQ(log.count("Failed to start script debugger"), level == log::Debug ? 1u : 0u);
    EXPECT_EQ(log.lines.size(), level == log::Debug ? 1u : 0u);
  }
}

TEST(LuaState, FailingScriptDebuggerIsOneWarning) {
  luaState();  // the thread's own state (whose source map the failure line reads) exists already
  test::TempDir folder;
  folder.write("data/scripts/lldebugger.lua", "return { start = function() error('no port', 0) end }");
  // The script search path is relative, so the build finds the debugger written above only while
  // this folder is the working directory.
  test::ScopedWorkingDirectory inFolder(folder.path());
  test::CaptureLog log(log::Debug);
  std::optional<binding::State> storage;
  createLuaState(storage);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  // A rfind from position 0 tests for a prefix, leaving the rest of the traceback free to vary.
  // Level 0 in the script's error() keeps Lua from putting a source position before "no port".
  EXPECT_EQ(log.lines[0].text.rfind("Failed to start script debugger: no port\nstack traceback:", 0), 0u) << log.lines[0].text;
  EXPECT_EQ(run(*storage, "return type(tracy)"), "table");  // the build went on
}

struct ChunkCase {
  const char* name;
  const char* code;
  const char* expected;
};

class CoreApi : public testing::TestWithParam<ChunkCase> {};

TEST_P(CoreApi, FromLua) {
  EXPECT_EQ(run(luaState(), GetParam().code), GetParam().expected);
}

// Expected texts pin down conversions as well as results. hours(-1) is -3600000 ms, which wraps
// modulo 2^32 to 4294967296 - 3600000 = 4291367296. FrameTime's seconds show the digits of a float
// 0.016 widened to a Lua number. With crossed bounds, clamp(5, 3, 1) gives the lower bound, 3. The
// GameTicks case sets the ticks back to 0 because the cases share one state.
INSTANTIATE_TEST_SUITE_P(
    LuaState, CoreApi,
    testing::Values(
        ChunkCase{"ClampRoundsHalvesUp", "return clamp(0.5, 0, 10)", "1"},
        ChunkCase{"ClampRoundsNegativeHalves", "return clamp(-0.5, -10, 10)", "-1"},
        ChunkCase{"ClampHalfToMax", "return clamp(1.5, 0, 2)", "2"},
        ChunkCase{"ClampCrossedBounds", "return clamp(5, 3, 1)", "3"},
        ChunkCase{"Seconds", "return seconds(1.5)", "1500"},
        ChunkCase{"Minutes", "return minutes(2)", "120000"},
        ChunkCase{"Hours", "return hours(-1)", "4291367296"},
        ChunkCase{"GameTicks", "SetGameTicks(1234.5) local t = GetGameTicks() SetGameTicks(0) return t", "1235"},
        ChunkCase{"Ticks", "return GetTicks() >= 0", "true"},
        ChunkCase{"FrameTime", "local f = FrameTime.new(16000) return f.milliseconds .. ' ' .. f.seconds", "16 0.016000000759959"},
        ChunkCase{"FrameTimeMs", "return FrameTime.ms(16).microseconds == FrameTime.new(16000).microseconds", "true"},
        ChunkCase{"FrameTimeReadOnly", "local f = FrameTime.new(5) pcall(function() f.microseconds = 1 end) return f.microseconds", "5"},
        ChunkCase{"DirectionSums", "return Direction.Horizontal == Direction.Left + Direction.Right and "
                                   "Direction.Corners == Direction.TopLeft + Direction.TopRight + Direction.BottomLeft + Direction.BottomRight",
                  "true"},
        ChunkCase{"EnumWriteFails", "local ok, e = pcall(function() FluidType.Water = 7 end) return tostring(ok) .. FluidType.Water .. e",
                  "false1chunk:1: sol: cannot modify the elements of an enumeration table"},
        ChunkCase{"TimestepInSeconds", "return string.format('%.17g', TIMESTEP_IN_SECONDS)", "0.016000000759959221"},
        ChunkCase{"Constants", "return INVALID_ANIMATION_HANDLE .. ' ' .. SERIALIZATION_SCRIPT .. ' ' .. MAX_TIMESTEP_SI",
                  "4294967295 254 320000"},
        ChunkCase{"HashStringText", "return tostring(HashString(''))", "<\"\", 14695981039346656037>"},
        ChunkCase{"HashedStringMethods", "local h = HashString('') return tostring(h:isEmpty()) .. h:str() .. '|' .. h:value()",
                  "false|-3.7507630343629e+18"},
        ChunkCase{"HashedStringClear", "local h = HashString('x') h:clear() return tostring(h:str()) .. tostring(h:isEmpty()) .. h:value() .. tostring(h)",
                  "niltrue0<EmptyHash>"},
        ChunkCase{"HashedStringEquality", "return HashString('a') == HashString('a') and HashString('a') ~= HashString('b')", "true"},
        ChunkCase{"HashStr32", "return hash.hash_str32('')", "2166136261"},
        ChunkCase{"HashStr", "return hash.hash_str('') < 0", "true"},
        ChunkCase{"LibraryGlobals", "return type(ffi) .. type(bit32) .. tostring(ffi == require('ffi')) .. type(jit)",
                  "tabletabletruetable"},
        ChunkCase{"TracyTable", "local n = 0 for _ in pairs(tracy) do n = n + 1 end return n", "8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LuaState, VarSetChangesSettings) {
  // Kept as a copy to restore at the end; the checks between are EXPECTs, so a failed one still
  // reaches the restore.
  const std::string before = var::GameName.get();
  EXPECT_EQ(run(luaState(), "return var.set('Game.Name', 'From Lua')"), "true");
  EXPECT_EQ(var::GameName.get(), "From Lua");
  EXPECT_EQ(run(luaState(), "return var.set('Game.NoSuchItem', '1')"), "false");
  var::set("Game.Name", before);
}

TEST(LuaState, LogTableWritesThroughTheCore) {
  test::CaptureLog log(log::Note);
  // Debug and info fall below the captured level, leaving two lines. The doubled backslash lets
  // Lua, not C++, turn \0 into a zero byte, and the logged text ends there: "f".
  run(luaState(), "log.debug('d') log.info('i') log.warn('w') log.fail('f\\0after')");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_EQ(log.lines[0].text, "w");
  EXPECT_EQ(log.lines[1].level, log::Fail);
  EXPECT_EQ(log.lines[1].text, "f");
}

// Flattens each hook call into one string, so a single vector comparison checks both arguments and
// order. An empty name leaves two spaces after "begin".
struct RecordingSink : profiler::Sink {
  std::vector<std::string> events;
  void zoneBegin(std::string_view name, std::string_view location, int depth) override {
    events.push_back("begin " + std::string(name) + " " + std::string(location) + " " + std::to_string(depth));
  }
  void zoneEnd() override { events.push_back("end"); }
  void zoneText(std::string_view text) override { events.push_back("text " + std::string(text)); }
  void zoneName(std::string_view name) override { events.push_back("name " + std::string(name)); }
  void message(std::string_view text) override { events.push_back("message " + std::string(text)); }
  void frameMark() override { events.push_back("frame"); }
};

TEST(LuaState, TracyTableReachesTheProfilerHooks) {
  // The newline after the first call matters: the zones must report chunk:1 and chunk:2 as their
  // locations. The 3 given to ZoneBeginS arrives as the depth, while ZoneBeginN reports 0.
  const char* code = "tracy.ZoneBeginN('update')\ntracy.ZoneText('t') tracy.ZoneName('n') tracy.Message('m') "
                     "tracy.ZoneEnd() tracy.ZoneBeginS(3) tracy.ZoneEnd()";
  run(luaState(), code);  // nothing attached: nothing happens
  RecordingSink sink;
  profiler::attach(&sink);
  run(luaState(), code);
  // Detached before the sink leaves scope, so that later zones do not reach a destroyed object.
  profiler::attach(nullptr);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"begin update chunk:1 0", "text t", "name n", "message m", "end",
                                                   "begin  chunk:2 3", "end"}));
}

}  // namespace
}  // namespace torvo
