/*
 * Checks the helpers through which C++ code and Lua scripts meet: naming and requiring modules,
 * turning Lua error positions into TypeScript ones, calling functions under protection and
 * converting values to text. Positions are looked up in the Lua global __TS__sourcemap, so tests
 * that fill it reset it to nil afterwards. Tests against the compiled scripts go through
 * inFixtureScripts, which gives them a thread and a working folder of their own. Where log output
 * matters, a CaptureLog is created before the call and its lines are compared after it.
 */
#include "base/Event.h"
#include "base/LuaState.h"
#include "base/time/Time.h"
#include "scripting/Sol.h"
#include "support/CaptureLog.h"
#include "support/FixtureScripts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace torvo {
namespace {

// ---- module names ------------------------------------------------------------------------------

struct NameCase {
  const char* name;
  const char* path;
  const char* expected;
};

class ModuleName : public testing::TestWithParam<NameCase> {};

TEST_P(ModuleName, FromPath) {
  EXPECT_EQ(moduleName(GetParam().path), GetParam().expected);
}

// Only the last extension goes and each slash becomes a dot: "x/y.tar.gz" loses ".gz" and gives
// "x.y.tar". A dot that starts the file name belongs to the name, so "a/.hidden" ends up with two
// dots side by side.
INSTANTIATE_TEST_SUITE_P(Sol, ModuleName,
                         testing::Values(NameCase{"Nested", "scripts/ui/corestyle.lua", "scripts.ui.corestyle"},
                                         NameCase{"LeadingDotIsNoExtension", "a/.hidden", "a..hidden"},
                                         NameCase{"LastExtensionOnly", "x/y.tar.gz", "x.y.tar"},
                                         NameCase{"NoExtension", "scripts/main", "scripts.main"},
                                         NameCase{"BackslashStays", "a\\b.lua", "a\\b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- error mapping with a source map of the test's own -----------------------------------------

struct MapCase {
  const char* name;
  const char* text;
  const char* expected;
};

class MapLuaError : public testing::TestWithParam<MapCase> {
protected:
  // The keys are the file as Lua reports it and then the line as a string. The odd values probe
  // the lookup: 40.6 must be rounded, "7" is a string and not a number, and broken.lua has a
  // number where a table of lines is expected.
  void SetUp() override {
    luaState().run(R"(__TS__sourcemap = {
      ["data/scripts/main.lua"] = {["12"] = 40, ["13"] = 40.6, ["14"] = "7"},
      ["database/x.lua"] = {["3"] = 9},
      ["broken.lua"] = 5,
    })");
  }
  // The map is a global of a state that later tests on this thread use too; left in place it would
  // rewrite their error texts.
  void TearDown() override { luaState().run("__TS__sourcemap = nil"); }
};

TEST_P(MapLuaError, Rewrites) {
  EXPECT_EQ(mapLuaError(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sol, MapLuaError,
    testing::Values(
        MapCase{"Mapped", "data/scripts/main.lua:12: boom", "scripts/main.ts:40: boom"},
        MapCase{"RoundsTheLine", "data/scripts/main.lua:13: x", "scripts/main.ts:41: x"},
        MapCase{"StringLineStays", "data/scripts/main.lua:14: x", "scripts/main.ts:14: x"},
        MapCase{"UnknownFileOnlyExtension", "lualib_bundle.lua:7: x", "lualib_bundle.ts:7: x"},
        MapCase{"FileEntryNotATable", "broken.lua:2: x", "broken.ts:2: x"},
        MapCase{"DatabaseLosesFirstComponent", "database/x.lua:3: x", "x.ts:9: x"},
        MapCase{"DataAlone", "data.lua:3: x", ".ts:3: x"},
        MapCase{"TwoPositionsInOrder",
                "data/scripts/main.lua:12: boom\nstack traceback:\n\tdata/scripts/main.lua:13: in function 'f'",
                "scripts/main.ts:40: boom\nstack traceback:\n\tscripts/main.ts:41: in function 'f'"},
        MapCase{"NoPosition", "attempt to index a nil value", "attempt to index a nil value"},
        MapCase{"NoDigits", "main.lua: x", "main.lua: x"},
        // Names with '.' or '-' match only their last part: rewritten once, no loop.
        MapCase{"DashedName", "my-script.lua:4: x", "my-script.ts:4: x"},
        MapCase{"DottedName", "ui.style.lua:4: x", "ui.style.ts:4: x"},
        MapCase{"Adjacent", "a.lua:1b.lua:2", "a.ts:1b.ts:2"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no map at all the text comes back untouched, extension included; an existing but empty map,
// as in the next test, still turns .lua into .ts.
TEST(Sol, MapLuaErrorWithoutSourceMapKeepsText) {
  luaState().run("__TS__sourcemap = nil");
  EXPECT_EQ(mapLuaError("data/scripts/main.lua:12: boom"), "data/scripts/main.lua:12: boom");
}

TEST(Sol, MapLuaErrorOnLongTexts) {
  luaState().run("__TS__sourcemap = {}");
  // One file name of 200000 characters, while the other text holds many short positions, from
  // x0.lua:0 to x1999.lua:1999, which must all be rewritten.
  const std::string run(200000, 'a');
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "x" + std::to_string(i) + ".lua:" + std::to_string(i) + " ";
  EXPECT_EQ(mapLuaError(run + ".lua:1"), run + ".ts:1");
  const std::string mapped = mapLuaError(text);
  EXPECT_EQ(mapped.find(".lua:"), std::string::npos);
  EXPECT_NE(mapped.find("x1999.ts:1999 "), std::string::npos);
  luaState().run("__TS__sourcemap = nil");
}

// ---- the real tool chain's output ----------------------------------------------------------------

using test::inFixtureScripts;

TEST(Sol, RealScriptsLoadAndMapTheirErrors) {
  inFixtureScripts([] {
    binding::State& state = luaState();
    binding::Object main = requireModule(state, "main");
    ASSERT_TRUE(main.valid());
    // The nullptr fills the self parameter that functions compiled from TypeScript take first, so
    // 2 and 3 are the real arguments.
    EXPECT_EQ(main.as<binding::Table>().get<binding::Function>("add").call<int>(nullptr, 2, 3), 5);

    // A raw error text (no traceback) from the compiled line 41 maps to the TypeScript line 25.
    binding::CallResult raw = state.run("local ok, e = pcall(require('main').crash, nil, {}) return e");
    const std::string text = raw.get<std::string>();
    // rfind with position 0 can match only at the very start, so it works as a starts-with test.
    EXPECT_EQ(text.rfind("data/scripts/main.lua:41: attempt to call", 0), 0u) << text;
    EXPECT_EQ(mapLuaError(text).rfind("scripts/main.ts:25: attempt to call", 0), 0u) << mapLuaError(text);

    // Through the engine's call helper: every position of the message and of the traceback is
    // mapped by mapLuaError alone; no Lua position is left.
    test::CaptureLog log(log::Debug);
    // The Object is made from the stack slot and used after lua_pop, so it has to keep the table
    // alive by a reference of its own; popping brings the stack back to its earlier height.
    lua_newtable(state);
    binding::Object values(state, -1);
    lua_pop(state, 1);
    callLua("Scene update error", binding::ProtectedFunction(main.as<binding::Table>().get<binding::Object>("crash")),
            nullptr, values);
    ASSERT_EQ(log.lines.size(), 1u);
    // Refers into log.lines, so it must not be used once the lines are cleared below.
    const std::string& line = log.lines[0].text;
    EXPECT_EQ(line.rfind("Scene update error: scripts/main.ts:25: attempt to call", 0), 0u) << line;
    EXPECT_NE(line.find("\nstack traceback:\n"), std::string::npos) << line;
    EXPECT_EQ(line.find(".lua:"), std::string::npos) << line;

    // An Error object thrown by TypeScript is no string: the handler's fixed text, then the
    // traceback, mapped through the lualib bundle and the script.
    log.lines.clear();
    callLua("Failed", binding::ProtectedFunction(main.as<binding::Table>().get<binding::Object>("failDeep")), nullptr, "x");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text.rfind("Failed: An unknown error has triggered the default error handler\nstack traceback:", 0), 0u)
        << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("\tscripts/main.ts:16: in function"), std::string::npos) << log.lines[0].text;
    EXPECT_EQ(log.lines[0].text.find("data/"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("scripts/lualib_bundle.ts:"), std::string::npos) << log.lines[0].text;
  });
}

// A listener compiled from TypeScript that raises: its line names the script's own position, as
// from the source folder, in the message and in the traceback.
TEST(Sol, FailingScriptListenerIsLoggedAtItsScriptPosition) {
  inFixtureScripts([] {
    binding::Object main = requireModule(luaState(), "main");
    ASSERT_TRUE(main.valid());
    Event<int> event;
    event.listenLua(binding::ProtectedFunction(main.as<binding::Table>().get<binding::Object>("crash")), {});
    test::CaptureLog log(log::Warn);
    event.invoke(1);
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0].text;
    EXPECT_EQ(line.rfind("Callback error: scripts/main.ts:24: attempt to index local 'values' (a nil value)\n"
                         "stack traceback:\n\tscripts/main.ts:24: in function",
                         0),
              0u)
        << line;
    EXPECT_EQ(line.find("data/"), std::string::npos) << line;
    EXPECT_EQ(line.find(".lua:"), std::string::npos) << line;
  });
}

TEST(Sol, RequireFailuresAreLogged) {
  inFixtureScripts([] {
    binding::State& state = luaState();
    test::CaptureLog log(log::Debug);
    // A failed require gives an empty Object and one warning. The text after "not found:" is left
    // out of the comparison, as Lua lists there the places it searched.
    EXPECT_TRUE(requireModule(state, "missing").empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, log::Warn);
    EXPECT_EQ(log.lines[0].text.rfind("require(\"missing\") error: module 'missing' not found:", 0), 0u) << log.lines[0].text;

    log.lines.clear();
    EXPECT_TRUE(requireModule(state, "broken").empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text.rfind("require(\"broken\") error: broken module\nstack traceback:", 0), 0u)
        << log.lines[0].text;
    EXPECT_EQ(log.lines[0].text.find(".lua:"), std::string::npos) << log.lines[0].text;
  });
}

// ---- protected calls ------------------------------------------------------------------------------

struct CallCase {
  const char* name;
  const char* function;     // Lua source of the function called
  const char* callLuaLine;  // the line callLua writes ("" for none)
  // nullopt means the call failed; a nil result is still a result and reads as false.
  std::optional<bool> asBool;
  const char* asObject;  // luaToString of the Object result, or nullptr for an empty result
};

class ProtectedCalls : public testing::TestWithParam<CallCase> {};

// Runs one Lua value through callLua, callLuaResult and callLuaMethod. After each call the stack
// must be as high as before, on success and on failure alike, since entries left behind would add
// up.
TEST_P(ProtectedCalls, ThreeForms) {
  const CallCase& c = GetParam();
  binding::State& state = luaState();
  // Lua needs no separator between the two assignments, so one chunk sets both the plain value and
  // the table that holds it as a method.
  state.run(std::string("target = ") + c.function + " object = { method = target }");
  binding::ProtectedFunction function = state.get<binding::ProtectedFunction>("target");
  const int height = lua_gettop(state);
  test::CaptureLog log(log::Debug);

  callLua("context", function, FrameTime(16000));
  EXPECT_EQ(lua_gettop(state), height);
  // Only the first line is compared, because a failure's message is followed by its traceback.
  EXPECT_EQ(log.lines.empty() ? std::string() : log.lines[0].text.substr(0, log.lines[0].text.find('\n')), c.callLuaLine);
  EXPECT_LE(log.lines.size(), 1u);

  EXPECT_EQ(callLuaResult<bool>("context", function, 1), c.asBool);
  EXPECT_EQ(lua_gettop(state), height);

  // A nil result comes back as an Object that holds nil, distinct from the nullopt of a failed
  // call.
  std::optional<binding::Object> object = callLuaResult<binding::Object>("context", function, 1);
  EXPECT_EQ(lua_gettop(state), height);
  ASSERT_EQ(object.has_value(), c.asObject != nullptr);
  if (object) {
    EXPECT_EQ(luaToString(*object), c.asObject);
  }

  // The method form passes the table first and logs with an empty context.
  log.lines.clear();
  std::optional<binding::Object> method = callLuaMethod<binding::Object>(state.get("object"), "method", 1);
  EXPECT_EQ(lua_gettop(state), height);
  EXPECT_EQ(method.has_value(), c.asObject != nullptr);
  if (!method) {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text.rfind(": ", 0), 0u);
  }
}

// error with level 0 adds no position, so the message is exactly 'failed here'. The number 0 is
// true in Lua, hence asBool is true for Success. A value that cannot be called, such as 42, is a
// logged failure and is not skipped like an absent one.
INSTANTIATE_TEST_SUITE_P(
    Sol, ProtectedCalls,
    testing::Values(CallCase{"Success", "function(a) return 0 end", "", true, "0"},
                    CallCase{"Error", "function(a) error('failed here', 0) end", "context: failed here", std::nullopt, nullptr},
                    CallCase{"NilResult", "function(a) return nil end", "", false, "nil"},
                    CallCase{"NothingReturned", "function(a) end", "", false, "nil"},
                    CallCase{"SecondResultIgnored", "function(a) return false, true end", "", false, "false"},
                    CallCase{"NotCallable", "42", "context: attempt to call a number value", std::nullopt, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Absence is not an error: a nil global, a table without the method and a missing table each give
// no result and no log line.
TEST(Sol, AbsentFunctionsAndMethodsAreNotCalled) {
  binding::State& state = luaState();
  test::CaptureLog log(log::Debug);
  callLua("context", state.get<binding::ProtectedFunction>("noSuchFunction"));
  EXPECT_FALSE(callLuaResult<bool>("context", state.get<binding::ProtectedFunction>("noSuchFunction")));
  state.run("plain = {}");
  EXPECT_FALSE(callLuaMethod<bool>(state.get("plain"), "missing"));
  EXPECT_FALSE(callLuaMethod<bool>(state.get("noSuchTable"), "missing"));
  EXPECT_TRUE(log.lines.empty());
  // A method sees the table itself as self.
  state.run("selfTest = { value = 7 } function selfTest:get(x) return self.value + x end");
  std::optional<binding::Object> result = callLuaMethod<binding::Object>(state.get("selfTest"), "get", 3);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->as<int>(), 10);
}

TEST(Sol, NativeExceptionReachesTheScript) {
  binding::State& state = luaState();
  state.fn("throwsNative", [] { throw std::runtime_error("native failure"); });
  test::CaptureLog log(log::Debug);
  // pcall hands the script the what() text as a plain string, while the failure is also logged in
  // two lines.
  binding::CallResult result = state.run("local ok, e = pcall(throwsNative) return e");
  EXPECT_EQ(result.get<std::string>(), "native failure");
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"An exception occurred in a function, here's what it says ",
                                                   "(straight from the exception): native failure"}));
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_EQ(log.lines[1].level, log::Warn);
}

TEST(Sol, LuaToString) {
  binding::State& state = luaState();
  state.run("bad = setmetatable({}, {__tostring = function() error('no text') end})");
  // An error raised inside __tostring must not escape; the type name is given instead.
  EXPECT_EQ(luaToString(state.get("bad")), "table");
  state.run("n = 2.5 s = 'text'");
  EXPECT_EQ(luaToString(state.get("n")), "2.5");
  EXPECT_EQ(luaToString(state.get("s")), "text");
  EXPECT_EQ(luaToString(state.get("noSuchValue")), "nil");
}

}  // namespace
}  // namespace torvo
