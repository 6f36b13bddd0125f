#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

// The sample scene's wolves run trees built in Lua; once they have ticked, the scene saves and
// loads the store and checks that every wolf kept its tree's state and blackboard.
TEST(Game, SampleCreaturesRunTheirTreesThroughASaveAndLoad) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  const auto reported = [&dir](int) { return dir.read("Gloamwick.log").find("Creatures: ") != std::string::npos; };
  const auto result =
      test::runGame(dir.path(), {"Log.DefaultLevel=4"}, reported);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Creatures: 2 wolves kept their trees through a save and load (steps "),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Behavior of"), std::string::npos) << result.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "saves/creatures.sav"));
}

// A den in the sample scene keeps three prowlers alive near the wisp; they walk their patrols on the
// tile map through the engine's movement leaves.
TEST(Game, SampleProwlersPatrolNearThePlayer) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  const auto reported = [&dir](int) {
    const std::string log = dir.read("Gloamwick.log");
    return log.find("Patrol: the den keeps") != std::string::npos && log.find("Patrol: a prowler walked") != std::string::npos;
  };
  const auto result =
      test::runGame(dir.path(), {"Log.DefaultLevel=4"}, reported);
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Patrol: the den keeps 3 prowlers near the player"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[Main] Patrol: a prowler walked from x 160 to x "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Spawner Entity"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Behavior of"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace torvo
