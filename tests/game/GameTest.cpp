#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace torvo {
namespace {

TEST(Game, StartsLogsAndStopsCleanly) {
  test::TempDir dir;
  const auto first = test::runGameUntilStarted(dir.path());
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("[Main] Module Debug - flush complete"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("[Main] CurrentTime is "), std::string::npos) << first.output;
  const std::string firstLog = dir.read("Gloamwick.log");
  EXPECT_NE(firstLog.find("[Main] CurrentTime is "), std::string::npos) << firstLog;

  // Each start rotates the previous run's log into a numbered copy.
  const auto second = test::runGameUntilStarted(dir.path());
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(dir.read("Gloamwick.1.log"), firstLog);
  EXPECT_NE(dir.read("Gloamwick.log"), firstLog);
}

TEST(Game, ARendererThatCannotStartEndsTheGameWithAnError) {
  test::TempDir dir;
  // No GL library: the window gets no OpenGL context.
  setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
  setenv("SDL_VIDEO_GL_DRIVER", "/nonexistent/libGL.so", 1);
  const auto result = test::runGameUntilStarted(dir.path());
  unsetenv("SDL_VIDEO_EGL_DRIVER");
  unsetenv("SDL_VIDEO_GL_DRIVER");
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("The renderer could not start: the game cannot run without a window"), std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Loading the start scene"), std::string::npos);
}

TEST(Game, CommandLineOverridesReachTheSettings) {
  test::TempDir dir;
  // Level 2 drops the level-3 progress lines; the file log is not attached at all.
  const auto result =
      test::runGameUntilStarted(dir.path(), {"Log.DefaultLevel=2", "Debug.EnableFileLogger=false", "Unknown.Key=1"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.find("CurrentTime is"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("flush complete"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Quitting...\n"), std::string::npos) << result.output;
  EXPECT_EQ(dir.read("Gloamwick.log"), "");
}

TEST(Game, SampleStartSceneRunsItsFramesAndStops) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("settings.json", R"({"Debug": {"QuitAfterFrames": 30}})");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Splash: 3 lanterns saved and loaded"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[Main] Splash: 30 frames, update hook called 30 times"), std::string::npos);
  // The sample level file arrived through the resource loader and was queried from Lua.
  EXPECT_NE(result.output.find("[Main] Places: 3 levels; NPC places: Woodcutter_camp; underground: Sunken_cache; on the "
                               "surface: Ridge_lookout; Woodcutter_camp lies 4 to 12 from a Village"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("Quitting..."), std::string::npos);
  EXPECT_NE(dir.read("Gloamwick.log").find("update hook called 30 times"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "saves/splash.sav"));
  EXPECT_NE(dir.read("settings.json").find("\"QuitAfterFrames\": 30"), std::string::npos) << dir.read("settings.json");
}

// A sample starts without warnings: at level 2 (failures and warnings only) the start scene's run
// logs no line at all.
TEST(Game, SampleStartSceneLogsNoWarning) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=2", "Debug.QuitAfterFrames=120"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_FALSE(std::regex_search(result.output, std::regex(R"(\[\w+\] )"))) << result.output;
  EXPECT_EQ(result.output.find("Quitting..."), std::string::npos) << result.output;
}

// The game scene ends the game after QuitAfterFrames of its own frames, also while its world is
// still being generated.
TEST(Game, SamplePlaySceneEndsAfterItsFrames) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.play", "Debug.QuitAfterFrames=30",
                                                 "Graphics.WindowMode=0", "Graphics.ResolutionWidth=480",
                                                 "Graphics.ResolutionHeight=270"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Play: generating a new world from seed 1234"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[Main] Play: the game ends after 30 frames"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Quitting..."), std::string::npos) << result.output;
}

// The sample garden: moss creeps along its plateau and spreads across the trench to the terrace,
// a vine hangs from the ledge, and the world clock's days pass.
TEST(Game, SampleGardenGrowsAndItsDaysPass) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("settings.json", R"({"Debug": {"QuitAfterFrames": 90}})");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("dawns; moss on"), std::string::npos) << result.output;
  std::smatch summary;
  const std::regex pattern(R"(Splash: garden at day (\d+), moss on (\d+) cells \((\d+) spread to the terrace\), vine on (\d+) cells)");
  ASSERT_TRUE(std::regex_search(result.output, summary, pattern)) << result.output;
  EXPECT_GE(std::stoi(summary[1]), 1);
  EXPECT_GT(std::stoi(summary[2]), 1) << summary[0];
  EXPECT_GT(std::stoi(summary[3]), 0) << summary[0];
  EXPECT_GT(std::stoi(summary[4]), 1) << summary[0];
}

// Through the real fixed-step loop: the sample's tile map goes through a save, and a crate falls
// onto it, bounces and comes to rest with its bottom on the floor's top (row 26, y 416).
TEST(Game, SampleCrateFallsOntoTheTileMapAndRests) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("settings.json", R"({"Debug": {"QuitAfterFrames": 300}})");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] World: tile map loaded, floor at row 26, hole open: true"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("[Main] World: the crate came to rest at (300, 404)"), std::string::npos) << result.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "saves/world.sav"));
  EXPECT_EQ(result.output.find("has no frame"), std::string::npos) << result.output;
}

// The built-in animation systems are registered at start-up, before any scene runs.
TEST(Game, BuiltInSystemsAreRegistered) {
  test::TempDir dir;
  dir.write("data/scripts/scenes/splash.lua", R"(
    local S = {} S.__index = S
    function S.create() return setmetatable({}, S) end
    function S:update()
      local names = {}
      for _, name in ipairs({'Animation', 'SpineAnimation', 'Attachment'}) do
        if SystemManager.getSystem(name) ~= nil then names[#names + 1] = name end
      end
      log.info('Systems: ' .. table.concat(names, ' '))
      isRunning = false
    end
    return { scene = S })");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("[Main] Systems: Animation SpineAnimation Attachment"), std::string::npos) << result.output;
}

TEST(Game, StartUpLoadsTheBanksAndSetsTheSettingsVolumes) {
  test::TempDir dir;
  test::copySampleData(dir.path());
  dir.write("data/scripts/scenes/volumes.lua", R"(
    local Volumes = {}
    Volumes.__index = Volumes
    function Volumes.create() return setmetatable({}, Volumes) end
    function Volumes:activate()
      local volumes = {}
      for bus = 0, 11 do volumes[#volumes + 1] = string.format("%g", audio.getVolume(bus)) end
      log.info("Volumes: " .. table.concat(volumes, " "))
      log.info("Locale: " .. locale.current() .. ", window sound: " .. tostring(audio.play("event:/UI/UI_WINDOW_OPEN") ~= nil))
    end
    function Volumes:update() isRunning = false end
    return { scene = Volumes })");
  dir.write("settings.json", R"({"Audio": {"MasterVolume": 80, "SfxVolume": 50, "MusicVolume": 0}})");
  const auto result = test::runGame(dir.path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.volumes"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // SfxVolume sets buses 4, 1 and 2; MusicVolume bus 5; MasterVolume bus 11.
  EXPECT_NE(result.output.find("[Main] Volumes: 1 0.5 0.5 1 0.5 0 1 1 1 1 1 0.8"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[Main] Locale: en, window sound: true"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Loading localization: scripts/localizations/en.lua"), std::string::npos);
}

}  // namespace
}  // namespace torvo
