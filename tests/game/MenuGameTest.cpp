#include "support/Process.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace torvo {
namespace {

// A start scene that plays the sample scene and uses its main menu as a player would (after the SDL
// event prelude of support/SdlEvents.h): it clicks the seed field, deletes the default seed, types the text `Typed` (set before this chunk), clicks Load game
// (disabled: there is no saved game) and then the button `Button`, a few frames apart. Thirty frames
// later it ends the game itself: after New world the game scene runs by then; after Quit the game
// should have ended already.
constexpr const char* MenuScene = R"(
local Splash = require("scenes.splash").scene
local Menu = setmetatable({}, { __index = Splash })
Menu.__index = Menu

function Menu.create()
  local scene = Splash.create()
  scene.shown = 0
  return setmetatable(scene, Menu)
end

local steps = {
  [5] = function(dialog)
    local buttons = dialog:getElement("footer"):getElement("buttons")
    log.info("MenuTest: buttons " .. buttons:getElement("newWorld"):getText() .. ", " ..
      buttons:getElement("loadGame"):getText() .. ", " .. buttons:getElement("quit"):getText())
    click(centre(dialog, "body", "seed"))
  end,
  [8] = function()
    for _ = 1, 4 do key(8) end  -- Backspace
    if Typed ~= "" then typeText(Typed) end
  end,
  [11] = function(dialog) click(centre(dialog, "footer", "buttons", "loadGame")) end,
  [14] = function(dialog)
    click(centre(dialog, "footer", "buttons", Button))
    local frames = 0
    GameEvents.update:listen(function()
      frames = frames + 1
      if frames == 30 then
        if Button == "quit" then log.info("MenuTest: Quit did not end the game") end
        isRunning = false
      end
      return true
    end)
  end,
}

function Menu:updateStart(time)
  self.shown = self.shown + 1
  local step = steps[self.shown]
  if step then step(self.dialog) end
end

return { scene = Menu }
)";

struct MenuCase {
  const char* name;
  const char* typed;  // after the default seed was deleted
  const char* button;
  const char* started;  // the seed of the new world; null when none starts
};

void PrintTo(const MenuCase& menuCase, std::ostream* out) { *out << menuCase.name; }

class Menu : public testing::TestWithParam<MenuCase> {};

TEST_P(Menu, NewWorldStartsFromTheTypedSeedAndQuitEndsTheGame) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("data/scripts/scenes/menutest.lua", std::string(test::SdlEventsLua) + "local Typed, Button = \"" + GetParam().typed + "\", \"" +
                                                    GetParam().button + "\"\n" + MenuScene);
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.menutest"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] MenuTest: buttons New world, Load game, Quit"), std::string::npos)
      << result.output;
  const std::string started = "[Main] Play: generating a new world from seed ";
  if (GetParam().started) {
    EXPECT_NE(result.output.find(started + GetParam().started + "\n"), std::string::npos) << result.output;
  } else {
    EXPECT_EQ(result.output.find(started), std::string::npos) << result.output;
  }
  EXPECT_EQ(result.output.find("saved game cannot be loaded"), std::string::npos)
      << "Load game is disabled without a saved game";
  EXPECT_EQ(result.output.find("Quit did not end the game"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, Menu,
    testing::Values(MenuCase{"Digits", "2024", "newWorld", "2024"},
                    // The field takes digits only: the first other character ends what was typed.
                    MenuCase{"LetterEndsTheInput", "75x3", "newWorld", "75"},
                    // Nothing left in the field: the default seed.
                    MenuCase{"Empty", "", "newWorld", "1234"},
                    MenuCase{"Quit", "2024", "quit", nullptr}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

}  // namespace
}  // namespace torvo
