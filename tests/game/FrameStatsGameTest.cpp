#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace torvo {
namespace {

// A start scene that ends the game in its 20th frame.
constexpr const char* TwentyFrames = R"(
  local S = {} S.__index = S
  function S.create() return setmetatable({ frames = 0 }, S) end
  function S:update()
    self.frames = self.frames + 1
    if self.frames == 20 then isRunning = false end
  end
  return { scene = S })";

// With Profiler.FrameStats the game writes its frame figures at exit: every frame of the loop
// past the skipped ones, and the loop's own steps among the zones.
TEST(Game, FrameStatsSettingWritesTheFiguresAtExit) {
  test::TempDir dir;
  dir.write("data/scripts/scenes/splash.lua", TwentyFrames);
  const auto result = test::runGame(dir.path(), {"Profiler.FrameStats=stats.txt", "Profiler.FrameStatsSkip=5"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::string stats = dir.read("stats.txt");
  ASSERT_EQ(stats.rfind("frames 15 (after 5 skipped)\n", 0), 0u) << stats;

  std::smatch frame;
  ASSERT_TRUE(std::regex_search(stats, frame, std::regex(R"(frame time ms: median ([\d.]+), p99 ([\d.]+), max ([\d.]+), mean ([\d.]+))")))
      << stats;
  const double median = std::stod(frame[1]), p99 = std::stod(frame[2]), max = std::stod(frame[3]);
  EXPECT_GT(median, 0) << stats;
  EXPECT_LE(median, p99) << stats;
  EXPECT_LE(p99, max) << stats;

  // Zone rows: time per frame, share, calls per frame, thread, name; most time first.
  const std::regex row(R"(^\s*([\d.]+)\s+([\d.]+)%\s+([\d.]+) (main|worker \d+)\s+(.+)$)");
  std::istringstream lines(stats);
  std::string line;
  double previous = 1e300;
  std::map<std::string, double> mainShare;
  while (std::getline(lines, line)) {
    std::smatch zone;
    if (!std::regex_match(line, zone, row)) continue;
    const double perFrame = std::stod(zone[1]);
    EXPECT_LE(perFrame, previous) << line;
    previous = perFrame;
    if (zone[4] == "main") mainShare[zone[5]] = std::stod(zone[2]);
  }
  for (const char* step : {"Render", "Render UI pass", "GPU frame", "Scene Update", "Handle Events", "Fixed steps"}) {
    ASSERT_TRUE(mainShare.count(step)) << step << "\n" << stats;
    EXPECT_GE(mainShare[step], 0) << step;
    EXPECT_LE(mainShare[step], 100) << step;
  }
  EXPECT_LE(mainShare["GPU frame"], mainShare["Render"]) << stats;  // nested in it

  std::smatch logged;
  ASSERT_TRUE(std::regex_search(result.output, logged,
                                std::regex(R"(Frame time over 15 frames: median ([\d.]+) ms, p99 ([\d.]+) ms \(written to stats.txt\))")))
      << result.output;
  EXPECT_NEAR(std::stod(logged[1]), median, 0.01);
}

TEST(Game, FrameStatsThatCannotBeWrittenAreReportedAndTheGameEndsNormally) {
  test::TempDir dir;
  dir.write("data/scripts/scenes/splash.lua", TwentyFrames);
  const auto result = test::runGame(dir.path(), {"Profiler.FrameStats=missing/stats.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Frame statistics could not be written to missing/stats.txt"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace torvo
