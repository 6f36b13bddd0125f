#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace torvo {
namespace {

// The sample generation scene: a world from a seed while frames go on and the progress is drawn;
// the same seed gives the same world in another process.
TEST(Game, SampleWorldGenerationFinishesWhileFramesGoOnAndFollowsItsSeed) {
  test::TempDir dir;
  std::filesystem::copy(test::sourceDirectory() / "data", dir / "data", std::filesystem::copy_options::recursive);
  dir.write("settings.json", R"({"World": {"WorldSeed": 99}})");
  const std::regex pattern(R"(Worldgen: seed 99 generated in (\d+) frames, progress drawn (\d+) times, surface rows ([\d -]+))");
  std::string rows[2];
  for (std::string& surface : rows) {
    const auto result = test::runProcess(test::gameExecutable(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.worldgen"},
                                         dir.path(), [](int) { return false; }, std::chrono::seconds(240));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.output, found, pattern)) << result.output;
    EXPECT_GT(std::stoi(found[1]), 2) << found[0];
    EXPECT_GT(std::stoi(found[2]), 1) << found[0];
    surface = found[3];
  }
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_NE(rows[0].find_first_not_of("- "), std::string::npos);
}

}  // namespace
}  // namespace torvo
