#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

// The sample scene's press shows its power and activity through its overlay, and its sprout grows
// through its stages, is picked and grows back.
TEST(Game, SampleMachineShowsItsStateAndThePlantGrows) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("settings.json", R"({"Debug": {"QuitAfterFrames": 200}})");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  for (const char* line : {"[Main] Machines: the press shows overlay state 8",   // powered: NoPower goes
                           "[Main] Machines: the press shows overlay state 0",   // running: Inactive goes
                           "[Main] Machines: the sprout shows sprout_seed",
                           "[Main] Machines: the sprout shows sprout_shoot",
                           "[Main] Machines: the sprout shows sprout_bloom",
                           "[Main] Machines: picked the sprout's flower for a seed",
                           "[Main] Splash: press overlay state 0, sprout at stage"}) {
    EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
  }
  EXPECT_EQ(result.output.find("not drawn"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Growing "), std::string::npos) << result.output;
}

}  // namespace
}  // namespace torvo
