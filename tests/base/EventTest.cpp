/*
 * Exercises Event, which calls native and Lua listeners and keeps or drops each one according to
 * what it returns. Table rows prepare a Fixture, fire the event and compare the recorded calls and
 * the ids that remain. Listeners write to one shared call list, so its order shows the order of
 * the calls. Several rows change the event from inside a listener, while a pass is running.
 */
#include "base/Event.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo {
namespace {

using Calls = std::vector<std::string>;

struct Fixture {
  // Declared before the event so that it is destroyed after it: the event holds references to Lua
  // functions, which need a living state.
  binding::State lua;
  Event<int> event;
  Calls calls;

  // The listener reports to this fixture through the captured pointer, even when it is called from
  // a copy of the event. `keep` is what it returns: false makes its first call its last.
  uint32_t native(const std::string& name, bool keep = true) {
    return event.listen([this, name, keep](int value) {
      calls.push_back(name + ":" + std::to_string(value));
      return keep;
    });
  }
  // `body` is the Lua function's body; it sees `record(text)` and its arguments as `...`.
  uint32_t script(const std::string& body, std::vector<binding::Object> extra = {}) {
    // Running the chunk only creates the function and returns it. The body is not executed until
    // the event fires.
    binding::CallResult made = lua.run("return function(...) " + body + " end");
    return event.listenLua(binding::ProtectedFunction(made.get<binding::Object>()), std::move(extra));
  }
  // The standard libraries provide error(), and record() has to exist before any listener runs.
  Fixture() {
    luaL_openlibs(lua);
    lua.fn("record", [this](const std::string& text) { calls.push_back(text); });
  }
};

// One row: listeners to add, how often to fire, what was called and which ids are left.
struct EventCase {
  const char* name;
  void (*setup)(Fixture&);
  int fires;
  Calls expected;
  std::vector<uint32_t> remaining;
};

class Events : public testing::TestWithParam<EventCase> {};

TEST_P(Events, Fire) {
  Fixture f;
  GetParam().setup(f);
  // The value passed is the number of the pass, so "b:2" means that b was called in the second
  // pass.
  for (int i = 1; i <= GetParam().fires; ++i) f.event.invoke(i);
  EXPECT_EQ(f.calls, GetParam().expected);
  std::vector<uint32_t> remaining;
  // Ids start at 1 and nextId is the next one to be given out, so this range covers every id ever
  // used.
  for (uint32_t id = 1; id < f.event.nextId; ++id) {
    if (f.event.has(id)) remaining.push_back(id);
  }
  EXPECT_EQ(remaining, GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Event, Events,
    testing::Values(
        EventCase{"NativeBeforeLua",
                  [](Fixture& f) {
                    f.script("record('lua:' .. ...) return true");
                    f.native("a");
                  },
                  1, {"a:1", "lua:1"}, {1, 2}},
        EventCase{"NativeFalseIsCalledOnce",
                  [](Fixture& f) {
                    f.native("a", false);
                    f.native("b");
                  },
                  2, {"a:1", "b:1", "b:2"}, {2}},
        EventCase{"LuaResultsDecide",
                  [](Fixture& f) {
                    // The first result decides, by Lua's own idea of truth: 0 and the empty string
                    // are true. A function that returns nothing stays as well, while an explicit
                    // nil removes it. In the last script only the leading false counts.
                    f.script("record('none')");
                    f.script("record('zero') return 0");
                    f.script("record('empty') return ''");
                    f.script("record('false') return false");
                    f.script("record('nil') return nil");
                    f.script("record('two') return false, true");
                  },
                  2, {"none", "zero", "empty", "false", "nil", "two", "none", "zero", "empty"}, {1, 2, 3}},
        EventCase{"LuaErrorIsDroppedAndTheNextStillRuns",
                  [](Fixture& f) {
                    f.script("error('boom')");
                    f.script("record('after') return true");
                  },
                  2, {"after", "after"}, {2}},
        EventCase{"ExtraValuesFollowTheArguments",
                  [](Fixture& f) {
                    binding::CallResult values = f.lua.run("return 'x', 7");
                    f.script("local a, b, c = ... record(a .. b .. c) return true",
                             {values.get<binding::Object>(0), values.get<binding::Object>(1)});
                  },
                  1, {"1x7"}, {1}},
        EventCase{"ListenerAddedDuringAPassWaitsForTheNext",
                  [](Fixture& f) {
                    // Pass 1 adds the listener with id 2 but does not call it. In pass 2 the value
                    // is 2, so no further one is added and "late:2" is the only call.
                    f.event.listen([&f](int value) {
                      if (value == 1) f.native("late");
                      return true;
                    });
                  },
                  2, {"late:2"}, {1, 2}},
        EventCase{"RemovingALaterListenerDuringAPassSkipsIt",
                  [](Fixture& f) {
                    // The comma operator removes the other listener and then returns true, so this
                    // one stays.
                    f.event.listen([&f](int) { return f.event.remove(2), true; });
                    f.native("removed");
                    f.native("kept");
                  },
                  1, {"kept:1"}, {1, 3}},
        EventCase{"ClearDuringAPassStopsIt",
                  [](Fixture& f) {
                    // Returning true does not bring the listener back after the clear: the second
                    // pass finds nobody to call.
                    f.event.listen([&f](int) { return f.event.clear(), true; });
                    f.native("never");
                  },
                  2, {}, {}},
        EventCase{"NestedInvokeOfTheSameEvent",
                  [](Fixture& f) {
                    // The inner pass calls this listener with 10, which ends the recursion, and
                    // then calls b, which is dropped. When the outer pass continues, b is gone, so
                    // "b:1" never appears.
                    f.event.listen([&f](int value) {
                      if (value == 1) f.event.invoke(10);
                      return true;
                    });
                    f.native("b", false);
                  },
                  1, {"b:10"}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Native and Lua listeners draw from one counter, and clear() does not reset it. An old id
// therefore cannot refer to a newer listener by accident.
TEST(Event, IdsAreSharedAndNeverReused) {
  Fixture f;
  EXPECT_TRUE(f.event.empty());
  EXPECT_EQ(f.native("a"), 1u);
  EXPECT_EQ(f.script("return true"), 2u);
  EXPECT_TRUE(f.event.remove(2));
  EXPECT_FALSE(f.event.has(2));
  EXPECT_FALSE(f.event.remove(2));
  f.event.clear();
  EXPECT_TRUE(f.event.empty());
  EXPECT_EQ(f.native("b"), 3u);
}

// The failing listener is removed by its first error, so the second pass has nothing left to
// report.
TEST(Event, FailingLuaListenerIsLoggedOnce) {
  Fixture f;
  f.script("error('boom')");
  test::CaptureLog log(log::Warn);
  f.event.invoke(1);
  f.event.invoke(2);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_EQ(log.lines[0].text.rfind("Callback error: ", 0), 0u);
  EXPECT_NE(log.lines[0].text.find("boom"), std::string::npos) << log.lines[0].text;
}

TEST(Event, CopyKeepsListenersAndCounter) {
  Fixture f;
  f.native("a");
  f.script("record('lua') return true");
  Event<int> copy = f.event;
  // The counter is copied along with both listeners, so new ids in the copy start at 3 and do not
  // collide with the copied ones.
  EXPECT_EQ(copy.nextId, 3u);
  copy.invoke(5);
  EXPECT_EQ(f.calls, (Calls{"a:5", "lua"}));
  f.event.clear();
  // Clearing the original leaves the copy intact: two more calls are added to the first two, which
  // makes 4.
  copy.invoke(6);  // the copy holds its own references
  EXPECT_EQ(f.calls.size(), 4u);
}

}  // namespace
}  // namespace torvo
