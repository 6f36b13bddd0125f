/*
 * Builds small module graphs on the stack and checks how Module starts, stops and flushes them.
 * Graph hands out callbacks that append to one shared list, so a test can compare the exact order
 * of calls with an expected vector. Acquire and release drive the reference counts, while flush
 * works through a queue shared by the whole process. A test that leaves entries in that queue
 * would therefore disturb later ones, which is why the pending case runs in a child process. The
 * last test uses the global modules and settings instead of a local graph.
 */
#include "base/Module.h"

#include "base/log/ConsoleLog.h"
#include "base/settings/Vars.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo {
namespace {

// A small module graph whose functions record what ran, in order.
struct Graph {
  std::vector<std::string> calls;

  // The callback keeps a pointer to this Graph, so the Graph must stay in place and outlive the
  // modules using it. Declaring it before them ensures that, since locals are destroyed in reverse
  // order.
  Module::Function record(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
  Module::FlushFunction flushing(std::string name, Module::FlushResult result = Module::FlushResult::Complete) {
    return [this, name, result] {
      calls.push_back("flush " + name);
      return result;
    };
  }
};

// App reaches A through both B and C, yet A starts once. App holds C and D directly, so release
// stops D first, then C, whose own release lets B and finally A reach zero.
TEST(Module, StartsInDependencyOrderAndStopsInReverse) {
  Graph g;
  Module a("A", {}, g.record("start A"), g.record("stop A"));
  Module b("B", {&a}, g.record("start B"), g.record("stop B"));
  Module c("C", {&a, &b}, g.record("start C"), g.record("stop C"));
  Module d("D", {}, g.record("start D"), g.record("stop D"));
  Module app("App", {&c, &d});

  app.acquire();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"start A", "start B", "start C", "start D"}));
  EXPECT_EQ(a.getReferenceCount(), 2);  // held by B and C

  g.calls.clear();
  app.release();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"stop D", "stop C", "stop B", "stop A"}));
  EXPECT_EQ(a.getReferenceCount(), 0);
}

// Shared's count goes 1, 2, 1, 0 across the four calls, and only the first and last steps run a
// callback.
TEST(Module, SharedDependencyStopsWithItsLastHolder) {
  Graph g;
  Module shared("Shared", {}, g.record("start"), g.record("stop"));
  Module first("First", {&shared});
  Module second("Second", {&shared});
  first.acquire();
  second.acquire();
  first.release();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"start"}));
  second.release();
  EXPECT_EQ(g.calls, (std::vector<std::string>{"start", "stop"}));
}

TEST(Module, FlushRunsPostOrderOnceEachAndLogs) {
  test::CaptureLog log;
  Graph g;
  Module var("Var", {}, {}, {}, g.flushing("Var"));
  Module logModule("Log", {&var});
  Module setting("Setting", {&var, &logModule}, {}, {}, g.flushing("Setting"));
  Module debug("Debug", {&logModule, &var}, {}, {}, g.flushing("Debug"));
  // Stays empty until makeApplication fills it; that call also runs the flush, so the expectations
  // follow without an explicit flush().
  std::optional<Module> app;
  Module::makeApplication(app, "App", {&setting, &var, &logModule, &debug});

  // Var is reachable by four paths but is queued once, ahead of its dependents. Log has no flush
  // function, so it adds neither a call nor log lines.
  EXPECT_EQ(g.calls, (std::vector<std::string>{"flush Var", "flush Setting", "flush Debug"}));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Module Var - flush begin", "Module Var - flush complete",
                             "Module Setting - flush begin", "Module Setting - flush complete",
                             "Module Debug - flush begin", "Module Debug - flush complete"}));
  app->release();
}

// What matters is the last queue entry: a completed flush there flushes the log destinations once,
// but an earlier completion does not.
TEST(Module, DestinationsFlushOnlyWhenAFlushCompletesTheQueue) {
  {
    test::CaptureLog log;
    Module last("Last", {}, {}, {}, [] { return Module::FlushResult::Complete; });
    EXPECT_TRUE(last.flush());
    EXPECT_EQ(log.flushes, 1);
  }
  {
    test::CaptureLog log;
    Module flushing("Flushing", {}, {}, {}, [] { return Module::FlushResult::Complete; });
    Module plain("Plain", {&flushing});
    EXPECT_TRUE(plain.flush());  // the queue ends with a module without a flush function
    EXPECT_EQ(log.flushes, 0);
    EXPECT_EQ(log.count("Module Plain - flush begin"), 0u);
  }
}

// Bad comes before After in the queue, so its failure means After's function never runs. The call
// still returns true.
TEST(Module, FailureDropsTheRestOfTheQueue) {
  test::CaptureLog log;
  Graph g;
  Module bad("Bad", {}, {}, {}, g.flushing("Bad", Module::FlushResult::Failure));
  Module after("After", {&bad}, {}, {}, g.flushing("After"));
  EXPECT_TRUE(after.flush());
  EXPECT_EQ(g.calls, (std::vector<std::string>{"flush Bad"}));
  EXPECT_TRUE(log.contains("Module Bad - flush failure"));
  EXPECT_EQ(log.lines.back().level, log::Fail);
  // A leftover entry would make this second call return false, so true shows the failure cleared
  // the queue.
  EXPECT_TRUE(after.flush());  // the queue is empty again
}

TEST(Module, FlushInsideAFlushReturnsFalse) {
  Graph g;
  Module other("Other", {}, {}, {}, g.flushing("Other"));
  // Starts as true so that the later false can only come from the nested call having run and been
  // refused.
  bool nested = true;
  Module first("First", {}, {}, {}, [&] {
    nested = other.flush();
    return Module::FlushResult::Complete;
  });
  Module second("Second", {&first}, {}, {}, g.flushing("Second"));
  Module last("Last", {&second}, {}, {}, g.flushing("Last"));
  EXPECT_TRUE(last.flush());
  EXPECT_FALSE(nested);
  // Other is missing because the refused call queued nothing, and the outer flush still carried on
  // to Second and Last.
  EXPECT_EQ(g.calls, (std::vector<std::string>{"flush Second", "flush Last"}));
}

// The first call returns true although Waiting stays pending. The second finds the queue occupied,
// returns false and runs nothing, so the list holds a single entry.
TEST(Module, PendingLeavesTheQueueUntilEmptied) {
  // Runs in a child process: the queue it leaves behind is process-wide.
  EXPECT_EXIT(
      {
        Graph g;
        Module waiting("Waiting", {}, {}, {}, g.flushing("Waiting", Module::FlushResult::Pending));
        Module next("Next", {&waiting}, {}, {}, g.flushing("Next"));
        const bool first = next.flush();
        const bool second = next.flush();
        std::exit(first && !second && g.calls == std::vector<std::string>{"flush Waiting"} ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Module, DebugAttachesTheConsoleLogOnlyWhenEnabled) {
  // These settings are global and are read when Debug flushes, so they must be set before that
  // call. The file logger stays off until the end to keep this test to the console.
  var::DebugEnableFileLogger.value = false;
  var::DebugEnableConsoleLogger.value = false;
  modules::Debug.acquire();
  modules::Debug.flush();
  EXPECT_EQ(modules::Console.getReferenceCount(), 0);
  EXPECT_EQ(modules::ConsoleLog.getReferenceCount(), 0);
  modules::Debug.release();

  var::DebugEnableConsoleLogger.value = true;
  modules::Debug.acquire();
  modules::Debug.flush();
  EXPECT_EQ(modules::ConsoleLog.getReferenceCount(), 1);
  EXPECT_TRUE(log::isRegistered(console::log::destination()));
  var::DebugEnableConsoleLogger.value = false;  // the stop releases what the flush attached
  modules::Debug.release();
  EXPECT_EQ(modules::ConsoleLog.getReferenceCount(), 0);
  EXPECT_FALSE(log::isRegistered(console::log::destination()));
  // Both switches are left on for whatever runs later in this process.
  var::DebugEnableConsoleLogger.value = true;
  var::DebugEnableFileLogger.value = true;
}

}  // namespace
}  // namespace torvo
