#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace torvo {
namespace {

// A start scene that ends the game on its first frame with the exit code given in the settings
// entry ExitWith (a Lua expression: a number, or anything else a script might leave there).
constexpr const char* QuitScene = R"(
local Quit = {}
function Quit.create() return setmetatable({}, { __index = Quit }) end
function Quit:cleanup()
  exitCode = assert(loadstring("return " .. settings.getString("ExitWith")))()
  isRunning = false
end
return { scene = Quit }
)";

// A script chooses the game's exit code through the global exitCode; a value that is no exit
// code ends the game with 1 and says why.
TEST(Game, TheExitCodeIsTheOneTheScriptChose) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("data/scripts/scenes/quit.lua", QuitScene);
  struct Case {
    const char* value;
    int exitCode;
    bool complains;
  };
  for (const Case& c : {Case{"3", 3, false}, Case{"2.5", 1, true}, Case{"'three'", 1, true}}) {
    dir.write("settings.json", std::string(R"({"Debug": {"ExitWith": ")") + c.value + "\"}}");
    const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.quit"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.value << "\n" << result.output;
    EXPECT_EQ(result.output.find("exitCode is not a whole number") != std::string::npos, c.complains)
        << c.value << "\n" << result.output;
  }
}

}  // namespace
}  // namespace torvo
