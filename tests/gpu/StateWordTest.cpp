/*
 * Guards the numeric layout of the 64-bit state word. The tests push constants through Lua numbers
 * and back, gather them with OR to see which bits are used, and check that the fields are disjoint
 * and fill state::Mask. The last test pins values that data outside the code quotes as plain
 * numbers. No GPU or fixture is needed.
 */
#include "gpu/Gpu.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>

namespace torvo::gpu {
namespace {

// A Lua number is a double, which holds every whole number up to 2^53 exactly; above that, odd
// values are rounded.
constexpr uint64_t Limit = uint64_t{1} << 53;

// Scripts get state words as Lua numbers: every constant, and all of them at once, must come
// back from a LuaJIT number unchanged.
TEST(StateWord, PassesThroughLuaNumbersUnchanged) {
  // A new constant has to be added here, or its bits may be missing from the final check of the
  // whole word. The functions at the end are called with large arguments, so a value that runs out
  // of the word is caught by the test against state::Mask.
  const std::initializer_list<uint64_t> constants = {
      state::WriteR, state::WriteG, state::WriteB, state::WriteA, state::WriteZ, state::WriteRgb, state::WriteMask,
      state::DepthTestLess, state::DepthTestLequal, state::DepthTestEqual, state::DepthTestGequal,
      state::DepthTestGreater, state::DepthTestNotequal, state::DepthTestNever, state::DepthTestAlways,
      state::DepthTestMask, state::CullCw, state::CullCcw, state::CullMask, state::FrontCcw, state::BlendZero,
      state::BlendOne, state::BlendSrcColor, state::BlendInvSrcColor, state::BlendSrcAlpha, state::BlendInvSrcAlpha,
      state::BlendDstAlpha, state::BlendInvDstAlpha, state::BlendDstColor, state::BlendInvDstColor,
      state::BlendSrcAlphaSat, state::BlendFactor, state::BlendInvFactor, state::BlendMask, state::BlendEquationAdd,
      state::BlendEquationSub, state::BlendEquationRevsub, state::BlendEquationMin, state::BlendEquationMax,
      state::BlendEquationMask, state::PrimitiveTriStrip, state::PrimitiveLines, state::PrimitiveLineStrip,
      state::PrimitivePoints, state::PrimitiveMask, state::AlphaRefMask, state::PointSizeMask, state::Msaa,
      state::LineAa, state::BlendIndependent, state::BlendAlphaToCoverage, state::ConservativeRaster, state::None,
      state::Default, state::BlendAdd, state::BlendAlpha, state::BlendDarken, state::BlendLighten,
      state::BlendMultiply, state::BlendNormal, state::BlendScreen, state::BlendLinearBurn, state::alphaRef(255),
      state::pointSize(15),
      state::blendFuncSeparate(state::BlendInvFactor, state::BlendInvFactor, state::BlendInvFactor,
                               state::BlendInvFactor),
      state::blendEquationSeparate(state::BlendEquationMax, state::BlendEquationMax)};

  lua_State* lua = luaL_newstate();
  ASSERT_NE(lua, nullptr);
  uint64_t all = 0;
  for (uint64_t constant : constants) {
    EXPECT_EQ(constant & ~state::Mask, 0u) << std::hex << constant;
    all |= constant;
  }
  // With the whole mask below the limit, any combination of its bits is exact as well, not just
  // the single constants.
  EXPECT_LT(state::Mask, Limit);
  for (uint64_t value : constants) {
    lua_pushnumber(lua, static_cast<lua_Number>(value));
    EXPECT_EQ(static_cast<uint64_t>(lua_tonumber(lua, -1)), value) << std::hex << value;
    lua_pop(lua, 1);
  }
  // A script adds the pieces of its state as numbers.
  lua_pushnumber(lua, static_cast<lua_Number>(state::Default));
  lua_setglobal(lua, "a");
  // Adding equals OR only while the parts share no bit: 4 + 2 is 6 either way, but 2 + 2 carries
  // into 4. The parts of `a` and `b` must therefore be disjoint.
  lua_pushnumber(lua, static_cast<lua_Number>(state::BlendAlpha | state::alphaRef(0x80) | state::pointSize(3)));
  lua_setglobal(lua, "b");
  ASSERT_EQ(luaL_dostring(lua, "return a + b"), 0);
  EXPECT_EQ(static_cast<uint64_t>(lua_tonumber(lua, -1)),
            state::Default | state::BlendAlpha | state::alphaRef(0x80) | state::pointSize(3));
  lua_close(lua);
  // Fails both when a bit of the mask has no constant and when a constant uses a reserved bit.
  EXPECT_EQ(all, state::Mask & ~state::ReservedMask) << "every bit of the word has a meaning";
}

TEST(StateWord, FieldsDoNotOverlap) {
  const uint64_t fields[] = {state::WriteMask, state::DepthTestMask, state::CullMask, state::FrontCcw,
                             state::BlendMask, state::BlendEquationMask, state::PrimitiveMask, state::AlphaRefMask,
                             state::PointSizeMask, state::Msaa, state::LineAa, state::BlendIndependent,
                             state::BlendAlphaToCoverage};
  uint64_t seen = 0;
  for (uint64_t field : fields) {
    // `seen` holds the fields passed so far, so a shared bit is reported at the later of the two
    // fields.
    EXPECT_EQ(seen & field, 0u) << std::hex << field;
    seen |= field;
  }
  // No gaps either: the fields together make up the whole mask.
  EXPECT_EQ(seen, state::Mask);
}

// Values the engine's data quotes by number.
TEST(StateWord, KeepsTheNumbersTheEngineQuotes) {
  EXPECT_EQ(state::BlendAlpha, 0x06565000u);
  EXPECT_EQ(sampler::Point, 0x540u);
  // The render target flag is bit 36, so texture flags need 64 bits, while the sampler part stays
  // in the low 32.
  EXPECT_EQ(texture::RenderTarget | sampler::Point, 0x0000001000000540u);
  EXPECT_EQ(static_cast<int>(UniformType::Sampler), 0);
  EXPECT_EQ(static_cast<int>(UniformType::Vec4), 2);
  EXPECT_EQ(static_cast<int>(UniformType::Mat3), 3);
  EXPECT_EQ(static_cast<int>(UniformType::Mat4), 4);
  // Only the low four bits of the index are kept: 0x1F becomes 0xF and moves up by 24, so the
  // extra bit cannot reach the neighbouring field.
  EXPECT_EQ(sampler::borderColor(0x1F), 0x0F000000u);
}

}  // namespace
}  // namespace torvo::gpu
