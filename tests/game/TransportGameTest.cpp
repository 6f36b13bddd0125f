#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

// The sample scene's conveyor loop carries ore into its chest and its pipe water into its tank.
TEST(Game, SampleConveyorsAndPipesDeliver) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("settings.json", R"({"Debug": {"QuitAfterFrames": 200}})");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Transport: the chest collected its first ore"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[Main] Transport: the tank holds 10 water"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace torvo
