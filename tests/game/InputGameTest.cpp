#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace torvo {
namespace {

// A start scene that plays the sample scene and presses its keys itself: it pushes SDL key events
// through LuaJIT's FFI (SDL is a library of the game executable), so they take the way of real key
// presses through the main loop to the input bindings.
constexpr const char* KeyScene = R"(
local ffi = package.loaded.ffi or require("ffi")
ffi.cdef[[
typedef struct {
  uint32_t type, timestamp, windowID;
  uint8_t state, repeated, padding2, padding3;
  int32_t scancode, sym;
  uint16_t mod;
  uint32_t unused;
} TestKeyEvent;
typedef union { TestKeyEvent key; uint8_t padding[56]; } TestEvent;
int SDL_PushEvent(TestEvent* event);
]]

local function push(down, key)
  local event = ffi.new("TestEvent")
  event.key.type = down and 0x300 or 0x301
  event.key.state = down and 1 or 0
  event.key.sym = key
  assert(ffi.C.SDL_PushEvent(event) == 1)
end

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
  if self.stage == 0 then push(true, Keyboard.KEY_RIGHT); self.stage = 1
  elseif self.stage == 1 and at.x >= 20 then push(false, Keyboard.KEY_RIGHT); push(true, Keyboard.KEY_S); self.stage = 2
  elseif self.stage == 2 and at.y >= 10 then push(false, Keyboard.KEY_S); self.stage = 3; self.left = 200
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
  dir.write("data/scripts/scenes/keys.lua", KeyScene);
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
