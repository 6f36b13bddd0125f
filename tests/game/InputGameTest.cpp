#include "support/Process.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace torvo {
namespace {

// A start scene that plays the sample scene and presses its keys itself (after the SDL event
// prelude of support/SdlEvents.h).
constexpr const char* KeyScene = R"(
local Splash = require("scenes.splash").scene
local Keys = setmetatable({}, { __index = Splash })
Keys.__index = Keys

function Keys.create()
  local scene = Splash.create()
  scene.stage = 0
  return setmetatable(scene, Keys)
end

-- Right arrow until the lantern is 20 pixels along, then S until it is 10 pixels down; the game
-- ends a fifth of a second (a dozen fixed steps) after the last release.
function Keys:updateStart(time)
  local at = self.lantern
  if self.stage == 0 then key(Keyboard.KEY_RIGHT, true); self.stage = 1
  elseif self.stage == 1 and at.x >= 20 then key(Keyboard.KEY_RIGHT, false); key(Keyboard.KEY_S, true); self.stage = 2
  elseif self.stage == 2 and at.y >= 10 then key(Keyboard.KEY_S, false); self.stage = 3; self.left = 200
  elseif self.stage == 3 then
    self.left = self.left - time.milliseconds
    if self.left <= 0 then isRunning = false end
  end
end

return { scene = Keys }
)";

TEST(InputGame, TheSampleSceneMovesItsLanternWithPushedKeys) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("data/scripts/scenes/keys.lua", std::string(test::SdlEventsLua) + KeyScene);
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.keys"});
  ASSERT_EQ(result.exitCode, 0) << result.output;

  // Every fixed step moves by 2 pixels; a frame may run more than one step before the release
  // arrives, so the lantern may go a little further than asked.
  const std::regex moved(R"(\[Main\] Splash: lantern moved to \((-?\d+), (-?\d+)\))");
  std::vector<std::pair<int, int>> stops;
  for (std::sregex_iterator it(result.output.begin(), result.output.end(), moved), end; it != end; ++it)
    stops.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  ASSERT_EQ(stops.size(), 2u) << result.output;
  EXPECT_GE(stops[0].first, 20);
  EXPECT_EQ(stops[0].first % 2, 0);
  EXPECT_EQ(stops[0].second, 0);
  EXPECT_EQ(stops[1].first, stops[0].first);
  EXPECT_GE(stops[1].second, 10);
}

}  // namespace
}  // namespace torvo
