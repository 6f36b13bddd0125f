/*
 * Stamps a small image onto two tile maps through terraform.applyImage, with a Lua table that maps
 * pixel colors to rules. The fixture writes the images and sets up the maps, the rules and a list
 * of calls as Lua globals; each test runs a stamp and reads tiles back as id/foliage/quantity.
 */
#include "../ScriptWorld.h"

#include "core/world/TileMap.h"
#include "support/CaptureLog.h"

#include <stb_image_write.h>

#include <algorithm>

namespace torvo::test {
namespace {

struct Pixel {
  uint8_t r, g, b, a;
};

std::string png(int width, int height, const std::vector<Pixel>& pixels) {
  std::string out;
  // The encoder hands its bytes to this callback, which appends them to the string passed as
  // context.
  stbi_write_png_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
                         &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

class ApplyImage : public ScriptWorld {
protected:
  // Rule keys are the pixel's bytes with alpha highest and red lowest: red is 4278190335, or
  // 0xFF0000FF, and {1, 2, 3, 255} is 0xFF030201. Counted from index 1, a list holds the backwall
  // id, ground id, ground foliage and backwall quantity; an id of 0 leaves that map alone.
  void SetUp() override {
    ScriptWorld::SetUp();
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
    const Pixel odd{1, 2, 3, 255}, faint{1, 1, 1, 0};
    dir.write("data/stamp.png", png(4, 4, {red, green, blue, clear,  //
                                           odd, faint, clear, clear,  //
                                           clear, clear, clear, red,  //
                                           red, clear, clear, clear}));
    dir.write("data/broken.png", "\x89PNG\r\n\x1a\nnot really");
    std::string huge = png(1, 1, {red});
    // The width is stored high byte first at offset 16, after the signature, chunk length and
    // chunk type: 0x000186A0 is 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;  // IHDR width 100000
    dir.write("data/huge.png", huge);
    files->mount("", "data/", 7, 0);
    lua(R"(
      ground = TileMap.new(TileVector.new(6, 6), 1, 2, 3) ground:initialize()
      backwall = TileMap.new(TileVector.new(6, 6), 1, 2, 3) backwall:initialize()
      calls = {}
      rules = {
        [4278190335] = function(zero, cell) calls[#calls + 1] = zero .. ':' .. cell.x .. ',' .. cell.y end,
        [0xFF00FF00] = { 0, 5, 0, 0 },
        [0xFFFF0000] = { 7, 0, 0, 3 },
        [0xFF030201] = { [0] = 9, 8, 2, 4 },
        [0x00010101] = { 0, 6, 0, 0 },
      }
      function tile(map, x, y) local t = map:get(TileVector.new(x, y)) return t.id .. '/' .. t.foliage .. '/' .. t.quantity end
    )");
  }
  void TearDown() override {
    // Dropped and collected before the base class tears its world down, so the maps do not outlive
    // it.
    lua("ground = nil backwall = nil rules = nil calls = nil collectgarbage()");
    ScriptWorld::TearDown();
  }
};

// Red pixels at (0, 0), (3, 2) and (0, 3) move by (1, 1), which gives the three calls in row
// order.
TEST_F(ApplyImage, EveryRuleFormStampsItsCells) {
  EXPECT_EQ(lua(R"(
    terraform.applyImage('stamp.png', TileVector.new(1, 1), ground, backwall, rules)
    return table.concat(calls, ' ') .. ' | ' .. table.concat({
      tile(ground, 2, 1), tile(backwall, 2, 1),   -- { 0, 5, 0, 0 }: ground only
      tile(ground, 3, 1), tile(backwall, 3, 1),   -- { 7, 0, 0, 3 }: backwall only, quantity 3
      tile(ground, 1, 2), tile(backwall, 1, 2),   -- from index 0
      tile(ground, 2, 2),                         -- a transparent pixel its rule names
      tile(ground, 4, 1), tile(ground, 3, 2) }, ' ')
  )"),
            "0:1,1 0:4,3 0:1,4 | 5/0/1 0/0/0 0/0/0 7/0/3 8/2/1 9/0/4 6/0/1 0/0/0 0/0/0");
}

// Function rules run even for cells outside the maps: three red pixels in two stamps make 6 calls.
// Green at (1, 0) lands on (5, 4), still inside.
TEST_F(ApplyImage, PixelsPastTheMapsWriteNothing) {
  EXPECT_EQ(lua(R"(
    terraform.applyImage('stamp.png', TileVector.new(4, 4), ground, backwall, rules)
    terraform.applyImage('stamp.png', TileVector.new(-2, -1), ground, backwall, rules)
    return tile(ground, 5, 4) .. ' ' .. tile(ground, 0, 0) .. ' ' .. #calls
  )"),
            "5/0/1 0/0/0 6");
}

TEST_F(ApplyImage, MissingBrokenAndHugeFilesAreLoggedAndStampNothing) {
  CaptureLog log;
  for (const char* file : {"missing.png", "broken.png", "huge.png"})
    EXPECT_EQ(lua(std::string("terraform.applyImage('") + file + "', TileVector.new(0, 0), ground, backwall, rules) return #calls"), "0");
  EXPECT_TRUE(log.mentions("terraform.applyImage: cannot read missing.png"));
  EXPECT_TRUE(log.mentions("terraform.applyImage: cannot decode broken.png"));
  EXPECT_TRUE(log.mentions("huge.png is 100000 x 1 pixels, more than 8192 x 8192"));
}

TEST_F(ApplyImage, AFailingRuleIsLoggedAndTheStampGoesOn) {
  CaptureLog log;
  // The rule records its call before it fails, so 3 calls and 3 log lines show that each red pixel
  // was tried.
  EXPECT_EQ(lua(R"(
    rules[4278190335] = function(zero, cell) calls[#calls + 1] = cell.x error('bad cell') end
    terraform.applyImage('stamp.png', TileVector.new(0, 0), ground, backwall, rules)
    return #calls .. ' ' .. tile(ground, 1, 0)
  )"),
            "3 5/0/1");
  const std::vector<std::string> lines = log.texts();
  // Finding the text at position 0 makes this a test for the prefix.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("Failed to call applyImage rule: ", 0) == 0; }), 3);
}

}  // namespace
}  // namespace torvo::test
