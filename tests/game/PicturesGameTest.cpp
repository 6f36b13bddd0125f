#include "support/Process.h"
#include "support/SdlEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace torvo {
namespace {

// A start scene that plays the game as a player would, with real SDL events (the prelude of
// support/SdlEvents.h), and grabs the frames a player must be able to read: it reads the back
// buffer through LuaJIT's FFI (the offscreen driver's surface keeps the presented frame, so a read
// in an update sees the frame drawn before it), writes it as raw RGBA beside the save folder and
// logs where on screen the things of that frame are ("Pictures: <shot> <thing> x y w h"):
//   menu     the start menu: title, caption, seed field;
//   game     the camp once the world is built: sky, conveyor, pipe, washer, sprouts, wisp, lamps,
//            and how many tiles under the shelter's floor, the conveyor line and the washer hold
//            ground ("Pictures: game stands <thing> <n> of <tiles>");
//   moved    after the player flew down into the ground: the camp and the wisp in the rock;
//   paused   the in-game menu (Esc); Save game, Load game and Quit to the start menu follow;
//   back     the start menu again.
constexpr const char* PicturesScene = R"(
ffi.cdef[[
void* SDL_GL_GetProcAddress(const char* proc);
typedef void (*PicturesReadPixels)(int x, int y, int w, int h, unsigned format, unsigned type, void* data);
]]
local read = ffi.cast("PicturesReadPixels", ffi.C.SDL_GL_GetProcAddress("glReadPixels"))

local function shoot(name)
  local size = Renderer.getSize()
  local bytes = size.x * size.y * 4
  local pixels = ffi.new("uint8_t[?]", bytes)
  read(0, 0, size.x, size.y, 0x1908, 0x1401, pixels)
  local out = assert(io.open("saves/" .. name .. ".rgba", "wb"))
  out:write(ffi.string(pixels, bytes))
  out:close()
  log.info("Pictures: shot " .. name .. " " .. size.x .. " " .. size.y)
end

local function fact(shot, thing, x, y, w, h)
  log.info(string.format("Pictures: %s %s %d %d %d %d", shot, thing, math.floor(x), math.floor(y), w, h))
end

local function clickOn(dialog, ...)
  click(centre(dialog, ...))
end

-- The title and caption are centred over the window (render/showcase), 180 above and 140 below
-- the middle.
local function titles(shot)
  local size = Renderer.getSize()
  local font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf")
  for _, t in ipairs({ { "title", "Gloamwick", 32, -180 }, { "caption", "a torvo sample", 24, 140 } }) do
    local text = Text.new()
    text.value, text.handle, text.size = t[2], font, t[3]
    local w = text:getWidth()
    fact(shot, t[1], size.x / 2 - w / 2, size.y / 2 + t[4], w, t[3] + 8)
  end
  fact(shot, "seed", element(SceneManager.get().dialog, "body", "seed"))
end

-- Things of the game on screen, from the camera.
local function camp(shot, game)
  local view = Renderer.getViewport(RenderPassTypes.Main)
  local function at(thing, x, y, w, h) fact(shot, thing, x - view.x, y - view.y, w, h) end
  local function entity(thing, id, w, h)
    local e = EntityManager.get(id)
    if e then
      local p = e:getTransform().position
      at(thing, p.x, p.y, w, h)
    end
  end
  local origin = game.factory.origin
  at("conveyor", origin.x * 16, (origin.y + 1) * 16, 8 * 16, 16)
  at("pipe", (origin.x + 1) * 16, origin.y * 16, 6 * 16, 16)
  entity("washer", game.factory.washerId, 16, 16)
  for _, id in ipairs(game.garden.ids) do entity("sprout", id, 16, 16) end
  entity("wisp", game.player.id, 16, 16)
  for _, id in ipairs(game.scenery.lamps) do entity("lamp", id, 8, 8) end
  at("surface", view.x, game.scenery.place.surface * 16, view.width, 0)
end

-- How many of the `w` tiles right under the row of tiles from (x, y) hold ground.
local function stands(shot, game, thing, x, y, w)
  local ground = game.terrain.world.map.ground
  local solid = 0
  for column = x, x + w - 1 do
    if ground:isSolid(TileVector.new(column, y + 1)) then solid = solid + 1 end
  end
  log.info(string.format("Pictures: %s stands %s %d of %d", shot, thing, solid, w))
end

-- The shelter's floor is the last row of the camp's 16 x 8 level; the conveyor runs on the factory's
-- second row into the washer.
local function footing(shot, game)
  local camp, origin = game.terrain.campAt, game.factory.origin
  stands(shot, game, "shelter", camp.x, camp.y + 7, 16)
  stands(shot, game, "conveyor", origin.x, origin.y + 1, 8)
  local washer = EntityManager.get(game.factory.washerId):getTransform().position
  stands(shot, game, "washer", math.floor(washer.x / 16), math.floor(washer.y / 16), 1)
end

local frame, step, mark = 0, "menu", 0
-- Escape pressed now and released a few frames later, as a hand would.
local escapeUp
local function escape()
  key(27)
  escapeUp = frame + 3
end
local function after(frames) return frame - mark >= frames end
local function go(next) step, mark = next, frame end

local scene = function() return SceneManager.get() end
local function playing()
  local s = scene()
  return s and s.game and s.game.ready and s
end

local steps
steps = {
  menu = function()
    if not after(30) then return end
    titles("menu")
    shoot("menu")
    clickOn(scene().dialog, "footer", "buttons", "newWorld")
    go("generating")
  end,
  generating = function()
    if not playing() then mark = frame return end
    if not after(40) then return end
    camp("game", playing().game)
    footing("game", playing().game)
    shoot("game")
    key(115)  -- s: down into the ground
    go("moving")
  end,
  moving = function()
    local wisp = EntityManager.get(playing().game.player.id)
    -- Six rows under the surface, or as far as it got in a generous while.
    local deep = wisp:getTransform().position.y >= (playing().game.scenery.place.surface + 6) * 16
    if deep or after(600) then key(115, false) go("moved") end
  end,
  moved = function()
    if not after(20) then return end
    camp("moved", playing().game)
    shoot("moved")
    escape()
    go("paused")
  end,
  paused = function()
    if not after(10) then return end
    shoot("paused")
    log.info("Pictures: paused menu " .. tostring(scene().menu.dialog:isVisible()))
    clickOn(scene().menu.dialog, "body", "save", "save")
    go("saved")
  end,
  saved = function()
    if not after(10) then return end
    log.info("Pictures: saved game " .. tostring(file.exists("saves/game.sav")))
    escape()
    go("loading")
  end,
  loading = function()
    if not after(10) then return end
    mark, step = frame, "loaded"
    local before = scene()
    clickOn(scene().menu.dialog, "body", "load", "load")
    steps.loaded = function()
      if scene() == before or not playing() then return end
      log.info("Pictures: loaded seed " .. playing().game.terrain.seed)
      escape()
      go("quitting")
    end
  end,
  quitting = function()
    if not after(10) then return end
    clickOn(scene().menu.dialog, "body", "quit", "quit")
    go("back")
  end,
  back = function()
    local s = scene()
    if not (s and s.dialog) then mark = frame return end
    if not after(30) then return end
    titles("back")
    shoot("back")
    isRunning = false
    step = "done"
  end,
  done = function() end,
}

local Splash = require("scenes.splash").scene
local Pictures = setmetatable({}, { __index = Splash })
Pictures.__index = Pictures

function Pictures.create()
  return setmetatable(Splash.create(), Pictures)
end

function Pictures:activate()
  Splash.activate(self)
  -- A fault ends the run at once instead of leaving it to the test's time limit.
  GameEvents.update:listen(function()
    frame = frame + 1
    if escapeUp == frame then key(27, false) end
    local ok, fault = pcall(steps[step])
    if not ok then
      log.fail("Pictures: " .. step .. " failed: " .. tostring(fault))
      exitCode, isRunning, step = 1, false, "done"
    end
    return true
  end)
end

return { scene = Pictures }
)";

struct Rgb {
  int r, g, b;
};

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  Box grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
};

// A frame as the player saw it, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Rgb at(int x, int y) const {
    const size_t p = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[p], rgba[p + 1], rgba[p + 2]};
  }
  // Calls `visit` with each pixel of the box that lies inside the frame.
  void each(const Box& box, const std::function<void(Rgb)>& visit) const {
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.h, height); ++y) {
      for (int x = std::max(box.x, 0); x < std::min(box.x + box.w, width); ++x) visit(at(x, y));
    }
  }
  int count(const Box& box, const std::function<bool(Rgb)>& pass) const {
    int passed = 0;
    each(box, [&](Rgb c) { passed += pass(c) ? 1 : 0; });
    return passed;
  }
  // The share of the box's pixels that pass.
  double share(const Box& box, const std::function<bool(Rgb)>& pass) const {
    int all = 0;
    each(box, [&](Rgb) { ++all; });
    return all == 0 ? 0.0 : static_cast<double>(count(box, pass)) / all;
  }
  Rgb mean(const Box& box) const {
    long r = 0, g = 0, b = 0, n = 0;
    each(box, [&](Rgb c) { r += c.r, g += c.g, b += c.b, ++n; });
    if (n == 0) return {0, 0, 0};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
};

int brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }
bool nearBlack(Rgb c) { return std::max({c.r, c.g, c.b}) < 24; }
// Within `by` of the colour in every channel.
std::function<bool(Rgb)> near(Rgb want, int by) {
  return [=](Rgb c) { return std::abs(c.r - want.r) <= by && std::abs(c.g - want.g) <= by && std::abs(c.b - want.b) <= by; };
}

// The frame the game wrote (bottom row first, as OpenGL reads it) as a picture, also written as
// a PNG under the build folder (<build>/pictures/<name>.png) for a person to look at.
Picture readShot(const std::filesystem::path& folder, const std::string& name, int width, int height) {
  Picture picture{width, height, {}};
  std::ifstream in(folder / "saves" / (name + ".rgba"), std::ios::binary);
  std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (raw.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return {};
  const size_t row = static_cast<size_t>(width) * 4;
  picture.rgba.resize(raw.size());
  for (int y = 0; y < height; ++y) {
    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)), row,
                picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
  }
  for (size_t p = 3; p < picture.rgba.size(); p += 4) picture.rgba[p] = 255;
  const std::filesystem::path pictures = test::gameExecutable().parent_path().parent_path() / "pictures";
  std::filesystem::create_directories(pictures);
  stbi_write_png((pictures / (name + ".png")).c_str(), width, height, 4, picture.rgba.data(), width * 4);
  return picture;
}

// The facts the scene logged: "<shot> <thing>" to the boxes of that thing, in order.
std::multimap<std::string, Box> factsOf(const std::string& output) {
  std::multimap<std::string, Box> facts;
  const std::regex line(R"(Pictures: (\w+) (\w+) (-?\d+) (-?\d+) (-?\d+) (-?\d+))");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    facts.emplace(m[1].str() + " " + m[2].str(), Box{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])});
  }
  return facts;
}

std::vector<Box> boxes(const std::multimap<std::string, Box>& facts, const std::string& key) {
  std::vector<Box> found;
  for (auto [it, end] = facts.equal_range(key); it != end; ++it) found.push_back(it->second);
  return found;
}

class Pictures : public testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    test::copySampleData(dir_->path());
    dir_->write("data/scripts/scenes/pictures.lua", std::string(test::SdlEventsLua) + PicturesScene);
    result_ = new test::ProcessResult(test::runGame(
        dir_->path(), {"Log.DefaultLevel=4", "Game.StartScene=scenes.pictures", "Graphics.WindowMode=0",
                       "Graphics.ResolutionWidth=800", "Graphics.ResolutionHeight=600"}));
    facts_ = factsOf(result_->output);
  }
  static void TearDownTestSuite() {
    delete result_;
    delete dir_;
  }

  Picture shot(const std::string& name) {
    std::smatch size;
    const std::regex line("Pictures: shot " + name + R"( (\d+) (\d+))");
    if (!std::regex_search(result_->output, size, line)) {
      ADD_FAILURE() << "no picture " << name << "\n" << result_->output;
      return {};
    }
    Picture picture = readShot(dir_->path(), name, std::stoi(size[1]), std::stoi(size[2]));
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    return picture;
  }
  static Box fact(const std::string& key) {
    const std::vector<Box> found = boxes(facts_, key);
    EXPECT_FALSE(found.empty()) << key;
    return found.empty() ? Box{} : found.front();
  }

  static void expectStartMenu(const Picture& menu, const std::string& shot) {
    ASSERT_FALSE(menu.rgba.empty());
    EXPECT_LT(menu.share({0, 0, menu.width, menu.height}, nearBlack), 0.5) << shot << ": mostly black";
    // The glyphs' own colours, unlit: the title's pale lilac, the caption's gold fill.
    EXPECT_GE(menu.count(fact(shot + " title"), near({240, 230, 250}, 24)), 40) << shot << ": title";
    EXPECT_GE(menu.count(fact(shot + " caption"), near({240, 200, 90}, 24)), 40) << shot << ": caption";
    // The field's frame: its rim differs from the inside, all the way round.
    const Box seed = fact(shot + " seed");
    const Rgb inside = menu.mean({seed.x + 4, seed.y + 4, seed.w - 8, seed.h - 8});
    const auto rim = [&](Box edge) {
      const Rgb c = menu.mean(edge);
      return std::abs(c.r - inside.r) + std::abs(c.g - inside.g) + std::abs(c.b - inside.b);
    };
    EXPECT_GE(rim({seed.x, seed.y, seed.w, 1}), 60) << shot << ": seed field top";
    EXPECT_GE(rim({seed.x, seed.y + seed.h - 1, seed.w, 1}), 60) << shot << ": seed field bottom";
    // The digits stand inside the rim (3 pixels wide) with room to spare: none on its top or left
    // side, nor on the well's first row or column.
    const auto digits = near({240, 230, 210}, 24);
    EXPECT_GE(menu.count({seed.x + 4, seed.y + 4, seed.w - 8, seed.h - 8}, digits), 20) << shot << ": seed digits";
    EXPECT_EQ(menu.count({seed.x, seed.y, seed.w, 4}, digits), 0) << shot << ": seed digits at the top";
    EXPECT_EQ(menu.count({seed.x, seed.y, 4, seed.h}, digits), 0) << shot << ": seed digits at the left";
  }

  static test::TempDir* dir_;
  static test::ProcessResult* result_;
  static std::multimap<std::string, Box> facts_;
};

test::TempDir* Pictures::dir_ = nullptr;
test::ProcessResult* Pictures::result_ = nullptr;
std::multimap<std::string, Box> Pictures::facts_;

TEST_F(Pictures, StartMenuReads) {
  expectStartMenu(shot("menu"), "menu");
  expectStartMenu(shot("back"), "back");
}

TEST_F(Pictures, CampIsLitAndItsThingsShowTheirArt) {
  const Picture game = shot("game");
  ASSERT_FALSE(game.rgba.empty());
  EXPECT_LE(game.share({0, 0, game.width, game.height}, nearBlack), 1.0 / 3) << "near black";

  // The sky over the surface: its colour changes from the top down, lit, not black.
  const Box surface = fact("game surface");
  ASSERT_GT(surface.y, 120);
  const Rgb top = game.mean({0, 0, game.width, 8});
  const Rgb lower = game.mean({0, surface.y - 120, game.width, 8});  // above the hills
  EXPECT_GT(brightness(top), 30);
  EXPECT_GE(std::abs(top.r - lower.r) + std::abs(top.g - lower.g) + std::abs(top.b - lower.b), 20) << "sky gradient";

  // Each thing shows its art's colours where the camera puts it; the light may tint them.
  struct Art {
    const char* thing;
    std::function<bool(Rgb)> colour;
    int pixels;
  };
  const Art arts[] = {
      // grey-violet belt or orange ore
      {"conveyor", [](Rgb c) { return (brightness(c) > 40 && std::abs(c.r - c.b) < 40 && std::abs(c.g - c.b) < 40) ||
                                      (c.r > c.g + 30 && c.g > c.b + 30); }, 60},
      {"pipe", [](Rgb c) { return c.b > c.r + 30 && c.b > 60; }, 40},
      {"washer", [](Rgb c) { return brightness(c) > 50 && std::abs(c.r - c.b) < 40 && std::abs(c.g - c.b) < 40; }, 40},
      {"wisp", [](Rgb c) { return c.b > 150 && c.b > c.r + 40; }, 12},
  };
  for (const Art& art : arts) {
    const Box box = fact(std::string("game ") + art.thing);
    EXPECT_GE(game.count(box, art.colour), art.pixels) << art.thing << " at " << box.x << ", " << box.y;
  }
  // The sprouts: brown seeds, green shoots or pink flowers.
  int sprouts = 0;
  for (const Box& box : boxes(facts_, "game sprout")) {
    sprouts += game.count(box.grown(2), [](Rgb c) {
      return (c.g > c.r + 30 && c.g > c.b + 30) || (c.r > c.b + 40 && c.g > c.b + 20 && c.r < 200) || (c.r > c.g + 60 && c.b > c.g + 20);
    });
  }
  EXPECT_GE(sprouts, 6) << "sprouts";
  // Warm light around each lamp: brighter and redder than the same ground further off.
  for (const Box& lamp : boxes(facts_, "game lamp")) {
    const Rgb around = game.mean({lamp.x - 28, lamp.y - 28, 64, 64});
    const Rgb away = game.mean({lamp.x - 28 + (lamp.x > game.width / 2 ? -128 : 128), lamp.y - 28, 64, 64});
    EXPECT_GT(brightness(around), 50) << "lamp at " << lamp.x << ", " << lamp.y;
    EXPECT_GT(around.r - around.b, away.r - away.b) << "lamp at " << lamp.x << ", " << lamp.y << ": " << around.r << " "
                                                    << around.g << " " << around.b << " away " << away.r << " " << away.g
                                                    << " " << away.b;
  }
}

// The camp stands on the generated ground: its shelter's floor all along, the washer, and the
// conveyor line where the ground under it is highest.
TEST_F(Pictures, CampStandsOnTheGround) {
  const std::pair<const char*, int> things[] = {{"shelter", 16}, {"washer", 1}, {"conveyor", 1}};
  for (const auto& [thing, least] : things) {
    std::smatch found;
    const std::regex line(std::string("Pictures: game stands ") + thing + R"( (\d+) of (\d+))");
    ASSERT_TRUE(std::regex_search(result_->output, found, line)) << thing << "\n" << result_->output;
    EXPECT_GE(std::stoi(found[1]), least) << thing << ": ground under " << found[1] << " of " << found[2] << " tiles";
  }
}

TEST_F(Pictures, AfterMovingTheCampStaysLitAndTheWispLightsTheRock) {
  const Picture moved = shot("moved");
  ASSERT_FALSE(moved.rgba.empty());
  const Box wisp = fact("moved wisp");
  const Box surface = fact("moved surface");
  EXPECT_LT(surface.y, fact("game surface").y - 60) << "the view went down with the wisp";
  EXPECT_GT(wisp.y, surface.y + 48) << "the wisp is in the ground";
  for (const Box& lamp : boxes(facts_, "moved lamp")) {
    const Rgb around = moved.mean({lamp.x - 28, lamp.y - 28, 64, 64});
    EXPECT_GT(brightness(around), 50) << "lamp at " << lamp.x << ", " << lamp.y;
  }
  EXPECT_LT(moved.share(fact("moved conveyor"), nearBlack), 0.5) << "conveyor";
  // Around the wisp, beyond its own glow: the ground, lit, not black.
  const Box ring = wisp.grown(24);
  EXPECT_LT(moved.share(ring, nearBlack), 0.4) << "around the wisp";
  EXPECT_GT(brightness(moved.mean(ring)), 30) << "around the wisp";
}

TEST_F(Pictures, InGameMenuSavesLoadsAndQuitsToTheStartMenu) {
  EXPECT_EQ(result_->exitCode, 0) << result_->output;
  const Picture paused = shot("paused");
  ASSERT_FALSE(paused.rgba.empty());
  // The menu's dialog over the game: the gold rim of its frame (textures/ui) in the middle.
  EXPECT_GE(paused.count({200, 150, 400, 300}, near({200, 160, 80}, 12)), 300);
  const std::string& out = result_->output;
  EXPECT_NE(out.find("Pictures: paused menu true"), std::string::npos) << out;
  EXPECT_NE(out.find("Pictures: saved game true"), std::string::npos) << out;
  EXPECT_NE(out.find("Pictures: loaded seed 1234"), std::string::npos) << out;
  EXPECT_EQ(out.find("cannot be loaded"), std::string::npos) << out;
  EXPECT_NE(out.find("Pictures: shot back"), std::string::npos) << "back at the start menu\n" << out;
}

}  // namespace
}  // namespace torvo
