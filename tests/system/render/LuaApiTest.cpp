/*
 * Runs small Lua chunks against the renderer's script bindings and compares what each returns, as
 * text, with an expected string. Every chunk is its own test case with a freshly started recording
 * renderer, so a chunk can create materials and layers without disturbing the next.
 */
#include "RenderFixture.h"

#include <cstdio>

namespace torvo::test {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The expected text is an owning string because one case builds it at run time from
// the GPU state constants.
struct Chunk {
  const char* name;
  const char* code;
  std::string expected;
};

// Prints all 64 bits as a decimal, to match Lua's '%.0f' of the same word: a bit lost on the way
// through a Lua number would change the digits. The longest value has 20 digits, so 32 characters
// are enough.
std::string number(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
  return text;
}

class RenderLua : public RenderFixture, public testing::WithParamInterface<Chunk> {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }
};

TEST_P(RenderLua, FromScripts) {
  loadCells();
  EXPECT_EQ(runLua(luaState(), GetParam().code), GetParam().expected);
  // Some chunks leave layers behind that hold Lua functions; these are dropped before the test
  // ends.
  runLua(luaState(), "for pass = 0, 3 do Renderer.clearLayers(pass) end");
}

// Several expected values hold a rule. STATE_ALPHA_REF keeps the low eight bits, so 0x1FF equals
// 0xFF. A layer's active flag can be written, but assigning its index raises an error, which pcall
// turns into false. A new sprite has atlas 65535, and centring it on the 32 x 16 image puts its
// origin at 16,8.
INSTANTIATE_TEST_SUITE_P(
    Renderer, RenderLua,
    testing::Values(
        Chunk{"StateWordsAreExact", "return string.format('%.0f %.0f', render.STATE_DEFAULT, render.STATE_MASK)",
              number(gpu::state::Default) + " " + number(gpu::state::Mask)},
        Chunk{"BlendHelpers",
              "return render.STATE_BLEND_FUNC(render.STATE_BLEND_SRC_ALPHA, render.STATE_BLEND_INV_SRC_ALPHA) == "
              "render.STATE_BLEND_ALPHA and render.SAMPLER_POINT == 0x540 and render.STATE_ALPHA_REF(0x1FF) == "
              "render.STATE_ALPHA_REF(0xFF)",
              "true"},
        Chunk{"Materials",
              "local m = Renderer.createMaterial('lua.mat')\n"
              "m:setDefaultState() m:addState(render.STATE_BLEND_ALPHA)\n"
              "m:addUniform('u_lua', UniformType.Vec4) m:setUniform('u_lua', 1, 2)\n"
              "m:setUniform('u_lua', Color.new(255, 0, 0, 255)) m:setVertexShader('sprite.vert') m:setFragmentShader('sprite.frag')\n"
              "local id = Renderer.getMaterialHandle('lua.mat')\n"
              "return tostring(Renderer.getMaterial(id) ~= nil) .. ' ' .. tostring(Renderer.getMaterialHandle('lua.none'))",
              "true 0"},
        Chunk{"Layers",
              "local layer = Renderer.addLayer(12, RenderPassTypes.UI, function() end)\n"
              "layer.active = false\n"
              "local ok = pcall(function() layer.index = 3 end)\n"
              "return layer.index .. ' ' .. layer.pass .. ' ' .. tostring(layer.active) .. ' ' .. tostring(ok)",
              "12 3 false false"},
        Chunk{"LayerIntoARegionTarget",
              "local region = atlases.add('lua.target', '', PixelRect.new(0, 0, 16, 16))\n"
              "local layer = Renderer.addLayer(2, RenderPassTypes.BG, function() end, region)\n"
              "return atlases.getRegion(region).textureHandle.uid ~= 0",
              "true"},
        Chunk{"WindowQueries",
              "local size = Renderer.getSize() local view = Renderer.getViewport(RenderPassTypes.Main)\n"
              "return size.x .. 'x' .. size.y .. ' ' .. view.width .. ' ' .. Renderer.getWindowFullscreen() .. ' ' .. WindowFlags.FULLSCREEN_DESKTOP",
              "64x48 64 0 4097"},
        Chunk{"Sprites",
              "local s = Sprite.new() local fresh = s.atlas\n"
              "s.atlas = atlases.get('two_cells') s:centerOrigin()\n"
              "local ui = SpriteUI.new()\n"
              "return fresh .. ' ' .. s.origin.x .. ',' .. s.origin.y .. ' ' .. tostring(s.material == Renderer.getMaterialHandle('sprite')) .. ' ' .. tostring(ui.material)",
              "65535 16,8 true nil"},
        Chunk{"Shapes",
              "local c = ConvexShape.new() c.vertices = { Vector.new(0, 0), Vector.new(1, 0) }\n"
              "local r = RectangleShape.new() r.area = Rect.new(1, 2, 3, 4)\n"
              "local l = LineShape.new() l['end'] = Vector.new(5, 6)\n"
              "local m = Mat4.new() m.data[1] = 2\n"
              "return #c.vertices .. ' ' .. r.area.height .. ' ' .. l['end'].y .. ' ' .. m.data[1] .. ' ' .. CircleShape.new().steps",
              "2 4 6 2 36"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvo::test
