#include "../render/RenderFixture.h"

#include "gpu/Recording.h"
#include "system/sky/Skybox.h"

namespace torvo::test {
namespace {

struct FixedClock final : WorldClock {
  int32_t getHour() const override { return 5; }
  int32_t getMinute() const override { return 30; }
};

class Sky : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    colormap = loadCells();
    sky.initialize(std::make_shared<FixedClock>(), 7);
  }

  // The bands drawn for a view: each sprite's top and height, and its red and green rows.
  std::vector<std::array<int, 4>> bands(PixelRect view) {
    std::vector<std::array<int, 4>> drawn;
    layer(1, RenderPassTypes::BG, [&](Renderer& r) {
      sky.draw(r, view);
      for (uint16_t i = 0; i < r.spriteCount(); ++i) {
        const SpriteInstance& s = r.sprites()[i];
        drawn.push_back({static_cast<int>(s.position[1]), static_cast<int>(s.source[3]), static_cast<int>(s.color[0]),
                         static_cast<int>(s.color[1])});
      }
    });
    renderer->render();
    renderer->removeLayer(RenderPassTypes::BG, 1);
    return drawn;
  }

  uint16_t colormap = 0;
  Skybox sky;
};

TEST_F(Sky, BandsFromTheViewsTopDownToTheFirstBelowIt) {
  sky.set(colormap, 0, {{0, 0}, {1, 100}, {2, 200}, {300, 300}});
  EXPECT_TRUE(renderer->hasLayer(7, RenderPassTypes::BG));
  struct Case {
    int top;
    std::vector<std::array<int, 4>> expected;
  } cases[] = {
      {-500, {{0, 100, 0, 1}}},                        // above everything: the first band only
      {150, {{100, 100, 1, 2}, {200, 100, 2, 44}}},    // row 300 wraps to 44
      {300, {{200, 100, 2, 44}}},                      // the last altitude itself is still in
      {301, {}},                                       // below the last altitude: nothing
  };
  for (const Case& c : cases) EXPECT_EQ(bands(PixelRect(0, c.top, 64, 48)), c.expected) << "view top " << c.top;
  const Material& material = *renderer->getMaterial(renderer->getMaterialHandle(HashString("sky_box")));
  const float* time = material.uniforms.at(HashString("time")).value;
  EXPECT_FLOAT_EQ(time[0], 5.0f / 32.0f);  // the hour's column of the 32-wide colour map
  EXPECT_FLOAT_EQ(time[1], 0.5f);
  EXPECT_FLOAT_EQ(time[2], 6.0f / 32.0f);
  EXPECT_EQ(material.uniforms.at(HashString("previousColormap")).texture, colormap);  // the first set: both maps
  EXPECT_EQ(material.uniforms.at(HashString("currentColormap")).texture, colormap);
}

TEST_F(Sky, OneColourDrawsNothingAndTheLayerGoesWithTheSky) {
  sky.set(colormap, 1000, {{0, 0}});
  EXPECT_TRUE(bands(PixelRect(0, -10, 64, 48)).empty());
  {
    Skybox other;
    other.initialize(std::make_shared<FixedClock>(), 9);
    EXPECT_TRUE(renderer->hasLayer(9, RenderPassTypes::BG));
  }
  EXPECT_FALSE(renderer->hasLayer(9, RenderPassTypes::BG));
}

TEST_F(Sky, ScriptsSetTheSkyWithAClockObject) {
  const std::string result = runLua(luaState(), R"(
    local sky = Skybox.new()
    sky:initialize({getHour = function() return 23 end, getMinute = function() return 0 end}, 11)
    sky:set(0, 0, {SkyboxColor.new(0, 0), SkyboxColor.new(1, 64)})
    keptSky = sky
    return "ok")");
  EXPECT_EQ(result, "ok");
  EXPECT_TRUE(renderer->hasLayer(11, RenderPassTypes::BG));
  runLua(luaState(), "keptSky = nil collectgarbage() collectgarbage()");
  EXPECT_FALSE(renderer->hasLayer(11, RenderPassTypes::BG));  // collected with its object
}

// The world's clock is read as it stands at every frame, and the sky keeps it alive although the
// script let go of it.
TEST_F(Sky, TheWorldClockDrivesTheHourColumns) {
  binding::StateView(luaState()).set("cells", colormap);
  ASSERT_EQ(runLua(luaState(), R"(
    local clock = WorldTime.new()
    clock:setHour(9)
    clock:setMinute(45)
    worldSky = Skybox.new()
    worldSky:initialize(clock, 11)
    worldSky:set(cells, 0, {SkyboxColor.new(0, -100), SkyboxColor.new(1, 100)})
    collectgarbage()
    collectgarbage()
    return "ok")"),
            "ok");
  renderer->render();
  const gpu::recording::UniformValue* time = nullptr;
  for (const auto& draw : gpu::recording::lastFrame().draws) {
    if (const auto* found = draw.findUniform("time")) time = found;
  }
  ASSERT_NE(time, nullptr);
  ASSERT_GE(time->value.size(), 3u);
  EXPECT_FLOAT_EQ(time->value[0], 9.0f / 32.0f);
  EXPECT_FLOAT_EQ(time->value[1], 0.75f);
  EXPECT_FLOAT_EQ(time->value[2], 10.0f / 32.0f);
  runLua(luaState(), "worldSky = nil cells = nil collectgarbage() collectgarbage()");
}

}  // namespace
}  // namespace torvo::test
