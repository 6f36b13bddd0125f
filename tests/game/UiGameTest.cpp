#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace torvo {
namespace {

// A start scene that plays the sample scene with the software cursor at (200, 150) and, once a few
// frames are on screen, reads pixels of the last frame back through LuaJIT's FFI (the offscreen
// driver's surface keeps the presented frame), logs them, and switches to a scene that reports
// whether the sample's dialog is still registered.
constexpr const char* ShotScene = R"(
local ffi = package.loaded.ffi or require("ffi")
ffi.cdef[[
void* SDL_GL_GetProcAddress(const char* proc);
typedef void (*TestReadPixels)(int x, int y, int w, int h, unsigned format, unsigned type, void* data);
]]
local read = ffi.cast("TestReadPixels", ffi.C.SDL_GL_GetProcAddress("glReadPixels"))

local function pixel(x, y)
  local rgba = ffi.new("uint8_t[4]")
  read(x, Renderer.getSize().y - 1 - y, 1, 1, 0x1908, 0x1401, rgba)
  return rgba[0] .. "," .. rgba[1] .. "," .. rgba[2]
end

local Splash = require("scenes.splash").scene
local Shot = setmetatable({}, { __index = Splash })
Shot.__index = Shot

function Shot.create()
  local scene = Splash.create()
  scene.shown = 0
  return setmetatable(scene, Shot)
end

function Shot:activate()
  Splash.activate(self)
  UIManager.setForceVirtualMouse(true)
  UIManager.setMousePosition(PixelVector.new(200, 150))
end

function Shot:updateStart(time)
  self.shown = self.shown + 1
  if self.shown ~= 10 then return end
  local at, size = self.dialog:getPosition(), self.dialog:getArea()
  log.info("UiShot: dialog " .. at.x .. " " .. at.y .. " " .. size.width .. " " .. size.height ..
    " visible " .. tostring(self.dialog:isVisible()))
  log.info("UiShot: border " .. pixel(at.x + 1, at.y + math.floor(size.height / 2)) ..
    " beside " .. pixel(at.x - 3, at.y + math.floor(size.height / 2)) ..
    " cursor " .. pixel(203, 156) .. " beside " .. pixel(196, 156))
  SceneManager.load("scenes.after")
end

return { scene = Shot }
)";

constexpr const char* AfterScene = R"(
local After = {}
function After.create()
  local registered = pcall(UIManager.get, "welcome")
  log.info("UiShot: after the switch the dialog is " .. (registered and "registered" or "gone"))
  isRunning = false
  return {}
end
return { scene = After }
)";

int channel(const std::smatch& match, int group) { return std::stoi(match[group].str()); }

TEST(UiGame, TheSampleSceneShowsItsDialogAndTheSoftwareCursor) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("data/scripts/scenes/uishot.lua", ShotScene);
  dir.write("data/scripts/scenes/after.lua", AfterScene);
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.uishot"});
  ASSERT_EQ(result.exitCode, 0) << result.output;

  std::smatch dialog;
  ASSERT_TRUE(std::regex_search(result.output, dialog, std::regex(R"(UiShot: dialog (\d+) (\d+) (\d+) (\d+) visible true)")))
      << result.output;
  EXPECT_GT(channel(dialog, 3), 100);  // sized to its sections
  EXPECT_GT(channel(dialog, 4), 50);

  std::smatch pixels;
  const std::regex line(R"(UiShot: border (\d+),(\d+),(\d+) beside (\d+),(\d+),(\d+) cursor (\d+),(\d+),(\d+) beside (\d+),(\d+),(\d+))");
  ASSERT_TRUE(std::regex_search(result.output, pixels, line)) << result.output;
  auto near = [&](int first, int r, int g, int b) {
    return std::abs(channel(pixels, first) - r) <= 2 && std::abs(channel(pixels, first + 1) - g) <= 2 &&
           std::abs(channel(pixels, first + 2) - b) <= 2;
  };
  // The gold rim of the window frame and the yellow fill of the basic cursor (textures/ui), each
  // with something else beside it.
  EXPECT_TRUE(near(1, 200, 160, 80)) << pixels[0];
  EXPECT_FALSE(near(4, 200, 160, 80)) << pixels[0];
  EXPECT_TRUE(near(7, 255, 220, 60)) << pixels[0];
  EXPECT_FALSE(near(10, 255, 220, 60)) << pixels[0];

  EXPECT_NE(result.output.find("UiShot: after the switch the dialog is gone"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace torvo
