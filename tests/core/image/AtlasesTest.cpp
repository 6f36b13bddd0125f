/*
 * Exercises the process-wide atlas registry from C++ and from Lua. A name gets its id on the first
 * get or registerRegion and keeps it, and a region named early is filled in later under the same
 * id. The tests also pin down that lookups by tryGet add nothing, that references to regions stay
 * valid as the registry grows, and how rectangles of metas are worked out.
 */
#include "core/image/Atlases.h"

#include "base/LuaState.h"
#include "support/LuaRun.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace torvo {
namespace {

// The registry is process-wide and only grows, so every test uses names of its own.

TEST(Atlases, NamedBeforeLoadedThenFilledInPlace) {
  // A name no earlier run of this case in the process filled in.
  const HashedString early = HashString("test.atlas.early" + std::to_string(atlases::count()));
  const uint16_t id = atlases::get(early);
  EXPECT_EQ(atlases::get(early), id);
  // The reference is held across registerRegion below, so the later checks through it prove that
  // the entry was filled in place, not replaced.
  AtlasRegion& region = atlases::getRegion(id);
  EXPECT_FALSE(region.textureHandle.isValid());
  EXPECT_EQ(region.textureRect, (PixelRect{0, 0, 1, 1}));

  // Set before registration to show that registerRegion leaves the illumination rectangle, metas
  // and values as they were.
  region.illumRect = {8, 8, 4, 4};
  region.metas[HashString("hit")] = AtlasMeta{{1, 2, 3, 4}, {}, {}};
  region.values[HashString("intensity")] = 7;
  // Counted after get made the placeholder, so an unchanged count means registration reused that
  // entry.
  const size_t before = atlases::count();
  EXPECT_EQ(atlases::registerRegion(early, "textures/a.png", ResourceHandle{0x10203}, {16, 32, 8, 8}),
            id);
  EXPECT_EQ(atlases::count(), before);
  EXPECT_EQ(region.source, "textures/a.png");
  EXPECT_EQ(region.textureHandle.uid, 0x10203u);
  EXPECT_EQ(region.textureRect, (PixelRect{16, 32, 8, 8}));
  EXPECT_EQ(region.illumRect, (PixelRect{8, 8, 4, 4}));
  EXPECT_TRUE(region.hasMeta(HashString("hit")));
  EXPECT_EQ(region.values.at(HashString("intensity")), 7);
}

TEST(Atlases, TryGetCreatesNothingAndUnknownIdsAreRefused) {
  const size_t before = atlases::count();
  EXPECT_EQ(atlases::tryGet(HashString("test.atlas.never")), atlases::None);
  EXPECT_EQ(atlases::count(), before);
  EXPECT_EQ(atlases::find(atlases::None), nullptr);
  // The count is one past the last id given out. Here getRegion throws, while find answers None
  // with a null pointer.
  EXPECT_THROW(atlases::getRegion(static_cast<uint16_t>(before)), std::out_of_range);
}

TEST(Atlases, ReferencesSurviveGrowth) {
  AtlasRegion* first = &atlases::getRegion(atlases::get(HashString("test.atlas.stable")));
  // Enough new names to make the registry grow many times; storage that moved its elements would
  // change the address taken above.
  for (int i = 0; i < 2000; ++i) atlases::get(HashString("test.atlas.filler" + std::to_string(i)));
  EXPECT_EQ(first, &atlases::getRegion(atlases::tryGet(HashString("test.atlas.stable"))));
}

TEST(Atlases, MetaTextureRectTruncatesAndMissingMetaThrows) {
  const uint16_t id = atlases::registerRegion(HashString("test.atlas.meta"), "t.png", {}, {20, 40, 64, 64});
  AtlasRegion& region = atlases::getRegion(id);
  region.metas[HashString("slice")] = AtlasMeta{{3.7f, 2.2f, 5.9f, 4.0f}, {}, {}};
  // The meta's position is offset by the region's and fractions are dropped: 20 + 3.7 gives 23, 40
  // + 2.2 gives 42, and the width 5.9 gives 5.
  EXPECT_EQ(region.getMetaTextureRect(HashString("slice")), (PixelRect{23, 42, 5, 4}));
  try {
    region.getMeta(HashString("absent"));
    FAIL() << "no exception";
  } catch (const std::out_of_range& error) {
    // The exact text matters: the last Lua case expects the same message to reach scripts.
    EXPECT_STREQ(error.what(), "phmap at(): lookup non-existent key");
  }
}

TEST(Atlases, LuaTable) {
  atlases::registerRegion(HashString("test.atlas.lua"), "textures/lua.png", {}, {20, 40, 10, 12});
  // registerRegion takes no metas, so this one is added to the stored region before the scripts
  // look it up.
  atlases::getRegion(atlases::tryGet(HashString("test.atlas.lua"))).metas[HashString("m")] =
      AtlasMeta{{3.7f, 2.2f, 5.9f, 4.0f}, {0, 0, 0, 0}, {1, 2}};
  struct Case {
    const char* code;
    const char* expected;
  };
  // In Lua an invalid handle yields nil instead of an error, and assigning to a region's source
  // fails.
  const Case cases[] = {
      {"return atlases.get('test.atlas.lua') == atlases.tryGet('test.atlas.lua')", "true"},
      {"return atlases.tryGet('test.atlas.lua.absent') == INVALID_ATLAS_HANDLE", "true"},
      {"local r = atlases.getRegion(atlases.get('test.atlas.lua')) "
       "return r.source .. ' ' .. r.textureRect.x .. ' ' .. r.textureRect.height .. ' ' .. r.key:str()",
       "textures/lua.png 20 12 test.atlas.lua"},
      {"local r = atlases.getRegion(atlases.get('test.atlas.lua')) local m = r:getMetaTextureRect('m') "
       "return tostring(r:hasMeta('m')) .. tostring(r:hasMeta('x')) .. ' ' .. m.x .. ',' .. m.y .. ',' .. m.width .. ',' .. m.height "
       ".. ' ' .. r:getMeta('m').pivot.y",
       "truefalse 23,42,5,4 2"},
      {"return atlases.getRegion(INVALID_ATLAS_HANDLE)", "nil"},
      {"local r = atlases.getRegion(atlases.get('test.atlas.lua')) return pcall(function() r.source = 'x' end)", "false"},
      {"local r = atlases.getRegion(atlases.get('test.atlas.lua')) local ok, e = pcall(r.getMeta, r, 'x') return e",
       "phmap at(): lookup non-existent key"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::runLua(luaState(), c.code), c.expected) << c.code;
}

}  // namespace
}  // namespace torvo
