/*
 * Starts the real game in temporary folders and checks which folders it mounts or creates, using
 * its output and the disk afterwards. The cases cover a folder with content, an empty one and one
 * where the mods folder cannot be made.
 */
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

namespace fs = std::filesystem;

TEST(GameMounts, StartUpMountsDataSavesAndModsAndLogsTheTree) {
  test::TempDir dir;
  dir.write("data/scripts/main.lua", "return {}");
  dir.write("data/particle.dat", "12345");
  // The configured name "Test Game" leads to the folder "mods/test game", so the default
  // mods/gloamwick must not appear.
  dir.write("mods/test game/extra.lua", "return {}");
  const auto result = test::runGameUntilStarted(dir.path(), {"Game.Name=Test Game"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(fs::is_directory(dir / "saves"));
  EXPECT_FALSE(fs::exists(dir / "mods/gloamwick"));
  // Mounting the stronger mods folder merged the data folder's pending content into the root.
  const size_t dump = result.output.find("[Main] \n");
  ASSERT_NE(dump, std::string::npos) << result.output;
  // Each search starts at `dump`, so earlier log output cannot satisfy it.
  EXPECT_NE(result.output.find("\n[scripts]\n", dump), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\n[saves]\n", dump), std::string::npos) << result.output;
  // The 5 is the size of particle.dat, "12345".
  EXPECT_NE(result.output.find("\n(F;      5; ", dump), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(") particle.dat\n", dump), std::string::npos) << result.output;
}

TEST(GameMounts, AFirstRunCreatesTheSavesAndModsFolders) {
  test::TempDir dir;
  const auto result = test::runGameUntilStarted(dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(fs::is_directory(dir / "saves"));
  EXPECT_TRUE(fs::is_directory(dir / "mods/gloamwick"));
  // Unlike the saves and mods folders, a missing data folder is not created.
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(GameMounts, AFolderThatCannotBeMountedIsReportedAndTheGameRuns) {
  test::TempDir dir;
  // A plain file of this name makes it impossible to create a folder below it.
  dir.write("mods", "a file where the mods folder should be");
  dir.write("data/scripts/main.lua", "return {}");
  const auto result = test::runGameUntilStarted(dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Mounting the mods folder failed: "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\n[scripts]\n"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace torvo
