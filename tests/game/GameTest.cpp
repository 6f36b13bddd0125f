#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

TEST(Game, StartsLogsAndStopsCleanly) {
  test::TempDir dir;
  const auto first = test::runGameUntilStarted(dir.path());
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("[Main] Module Debug - flush complete"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("[Main] CurrentTime is "), std::string::npos) << first.output;
  const std::string firstLog = dir.read("Gloamwick.log");
  EXPECT_NE(firstLog.find("[Main] CurrentTime is "), std::string::npos) << firstLog;

  // Each start rotates the previous run's log into a numbered copy.
  const auto second = test::runGameUntilStarted(dir.path());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(dir.read("Gloamwick.1.log"), firstLog);
  EXPECT_NE(dir.read("Gloamwick.log"), firstLog);
}

TEST(Game, CommandLineOverridesReachTheSettings) {
  test::TempDir dir;
  // Level 2 drops the level-3 progress lines; the file log is not attached at all.
  const auto result =
      test::runGameUntilStarted(dir.path(), {"Log.DefaultLevel=2", "Debug.EnableFileLogger=false", "Unknown.Key=1"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "Quitting...\n");
  EXPECT_EQ(dir.read("Gloamwick.log"), "");
}

}  // namespace
}  // namespace torvo
