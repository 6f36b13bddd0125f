#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace torvo {
namespace {

// The sample generation scene: a populated world from a seed while frames go on and the progress
// is drawn, with ore veins, wellsprings, foliage and the camp stamped from its level; the same
// seed gives the same world in another process.
TEST(Game, SampleWorldGenerationFinishesWhileFramesGoOnAndFollowsItsSeed) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("settings.json", R"({"World": {"WorldSeed": 99}, "Debug": {"QuitAfterFrames": 3}})");
  const std::regex pattern(R"(Worldgen: seed 99 generated in (\d+) frames, progress drawn (\d+) times, surface rows ([\d -]+))");
  const std::regex populated(R"(Worldgen: populated with (\d+) ore cells in (\d+) veins, (\d+) wellsprings, (\d+) entities, )"
                             R"((\d+) sampled foliage cells, camp at \((\d+), (\d+)\) with (\d+) tiles)");
  std::string rows[2], census[2];
  for (int run = 0; run < 2; ++run) {
    std::string& surface = rows[run];
    // One generation step a frame: the generation spans as many frames on any machine.
    const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.worldgen",
                                                   "Debug.WorldGenerationSlice=0"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.output, found, pattern)) << result.output;
    // Each of the sample's 17 actions takes a frame of its own, and the progress is drawn on every
    // frame of the generation; the generation starts after the frame that loaded its level files.
    EXPECT_GE(std::stoi(found[2]), 17) << found[0];
    EXPECT_GT(std::stoi(found[1]), std::stoi(found[2])) << found[0];
    surface = found[3];
    std::smatch world;
    ASSERT_TRUE(std::regex_search(result.output, world, populated)) << result.output;
    census[run] = world[0];
    EXPECT_GT(std::stoi(world[1]), 0) << world[0];  // ore cells
    EXPECT_GT(std::stoi(world[3]), 0) << world[0];  // wellsprings
    EXPECT_GT(std::stoi(world[4]), std::stoi(world[3])) << world[0];  // crystals, dens and tech besides
    EXPECT_GT(std::stoi(world[5]), 0) << world[0];  // foliage
    EXPECT_EQ(world[8], "32") << world[0];          // every tile of the camp's walls and floor
    EXPECT_NE(result.output.find("Placing POI Woodcutter_camp at (" + std::string(world[6]) + ", " + std::string(world[7]) + ", 16, 8)"),
              std::string::npos);
    for (const char* fault : {"terraform.", "Error creating", "Error placing", "Unknown prefab"})
      EXPECT_EQ(result.output.find(fault), std::string::npos) << fault << "\n" << result.output;
  }
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(census[0], census[1]);
  EXPECT_NE(rows[0].find_first_not_of("- "), std::string::npos);
}

// A generation that fails (here a rule asks for a prefab the data lacks) is logged with the action
// and the error, and ends the game instead of leaving it running.
TEST(Game, AFailedWorldGenerationIsLoggedAndEndsTheGame) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  std::filesystem::remove(dir.path() / "data/scripts/prefabs/worldgen/cave_moss.lua");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.worldgen"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Worldgen: the generation failed: \"Cavern life\": "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("SceneManager::cleanup error"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Worldgen: populated"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace torvo
