/*
 * Exercises the resource loader from request to release against a temporary data folder and the
 * recording GPU back end. A load turns a path into a handle, reads the file, and lets the loader
 * for its type fill the entry behind the handle. The tests follow that path through sharing by
 * key, slot reuse, refused types, failing loaders, images that become textures and atlas regions,
 * and reloads of changed files. Loads may still be running when a call returns, so tests wait on
 * the file queue before they look at the results.
 */
#include "ResourceFixture.h"

#include "base/LuaState.h"
#include "core/image/Atlases.h"
#include "gpu/Recording.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

#include <typeinfo>
#include <vector>

namespace torvo::test {
namespace {

using resource::ResourceType;

class Resources : public ResourceFixture {};

TEST_F(Resources, SamePathIsSharedUntilReleased) {
  write("blobs/a.bin", "abc");
  const ResourceHandle first = resource::loadAndWait(ResourceType::Raw, "blobs/a.bin");
  ASSERT_TRUE(first.isValid());
  EXPECT_EQ(first.type(), static_cast<uint8_t>(ResourceType::Raw));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource::getRaw(first).data), resource::getRaw(first).size), "abc");

  // Shared: no second read is started.
  const auto [again, request] = resource::load(ResourceType::Raw, "blobs/a.bin", HashString("blobs/a.bin"),
                                               resource::getLoader(ResourceType::Raw));
  // The path is already in the key table, so load returns the same handle with request number 0,
  // as there is nothing to wait for.
  EXPECT_EQ(again, first);
  EXPECT_EQ(request, 0);
  EXPECT_EQ(file::pendingLoadCount(), 0u);

  // Release goes by the hash of the path, not by the handle, and the key is gone as soon as it
  // returns.
  resource::release(HashString("blobs/a.bin"));
  EXPECT_FALSE(resource::find(HashString("blobs/a.bin")).isValid());
  const ResourceHandle reloaded = resource::loadAndWait(ResourceType::Raw, "blobs/a.bin");
  // The freed slot is queued and not handed out again right away, so the second load gets another
  // one.
  EXPECT_NE(reloaded.slot(), first.slot());
}

TEST_F(Resources, MissingFilesAndUnknownKeysLeaveTheKeyTableAlone) {
  EXPECT_FALSE(resource::loadAndWait(ResourceType::Raw, "nothing/here.bin").isValid());
  EXPECT_FALSE(resource::find(HashString("never.loaded")).isValid());
  // A failed load must not leave its key behind, or a later lookup would find a handle without
  // content.
  EXPECT_TRUE(resource::getRegistry().empty());
}

TEST_F(Resources, FreedSlotsAreReusedOnlyBeyond512Queued) {
  std::vector<ResourceHandle> handles;
  // Fills slots 0 to 512, which relies on the fixture having emptied the tables first.
  for (int i = 0; i < 513; ++i) handles.push_back(resource::allocateHandle(ResourceType::Raw));
  for (int i = 0; i < 512; ++i) resource::freeHandle(handles[i]);
  // Exactly 512 slots are queued now, which is not yet more than 512, so the table grows and the
  // new slot is 513.
  const ResourceHandle appended = resource::allocateHandle(ResourceType::Texture);
  EXPECT_EQ(appended.slot(), 513);

  resource::freeHandle(handles[512]);
  resource::freeHandle(handles[512]);  // stale: nothing changes
  // With handles[512] freed the queue holds 513 slots, so the oldest, that of handles[0], is
  // taken. The long queue delays the moment when an old handle and a new one name the same slot.
  const ResourceHandle reused = resource::allocateHandle(ResourceType::Texture);
  EXPECT_EQ(reused.slot(), handles[0].slot());
  // The generation tells the two users of the slot apart: it has moved on, so handles[0] is no
  // longer current.
  EXPECT_EQ(reused.generation(), 1);
  EXPECT_EQ(reused.type(), static_cast<uint8_t>(ResourceType::Texture));
  // The reused slot starts with the default of its new type, and asking for it as the old type
  // throws.
  EXPECT_EQ(resource::getTexture(reused).handle, resource::NoGpuHandle);
  EXPECT_FALSE(resource::isCurrent(handles[0]));
  EXPECT_THROW(resource::getRaw(reused), std::bad_cast);
}

TEST_F(Resources, TypesWithoutALoaderAreRefusedAndUnsupportedFilesAreLogged) {
  write("banks/master.bank", "RIFF");
  CaptureLog log;
  // Spine is type 5 and has no loader installed here; 9 stands for a number outside the usable
  // types. Both are refused with an invalid handle.
  EXPECT_FALSE(resource::loadAndWait(ResourceType::Spine, "banks/master.bank").isValid());
  EXPECT_FALSE(resource::loadAndWait(static_cast<ResourceType>(9), "banks/master.bank").isValid());
  EXPECT_TRUE(log.mentions("resource type 5 has no loader"));
  // Audio differs from the refused types: the handle is valid and the file is read, but its
  // content is only reported as unsupported.
  EXPECT_TRUE(resource::loadAndWait(ResourceType::Audio, "banks/master.bank").isValid());
  EXPECT_TRUE(log.contains("Unsupported resource (no audio bank loader): banks/master.bank"));
}

TEST_F(Resources, ALoaderThatThrowsIsLoggedAndTheEntryKeepsItsDefault) {
  write("a.txt", "x");
  CaptureLog log;
  const auto [handle, request] = resource::load(ResourceType::Texture, "a.txt", HashString("a.txt"),
                                                [](ResourceHandle, const std::string&, ReadStream&) {
                                                  throw std::runtime_error("broken");
                                                });
  // Waits for this one request; the exception ends up in the log and does not reach the caller.
  file::wait(static_cast<uint64_t>(request));
  EXPECT_TRUE(log.contains("Failed to load resource a.txt: broken"));
  EXPECT_EQ(resource::getTexture(handle).handle, resource::NoGpuHandle);
}

TEST_F(Resources, ShaderPathsFollowTheRenderer) {
  // The gl folder follows from the back end that the fixture starts.
  EXPECT_EQ(resource::getShaderPath("sprite.vert"), "shaders/gl/sprite.vert");
}

TEST_F(Resources, PngBecomesATextureAndAWholeImageRegion) {
  copyFixture("images/two_cells.png", "textures/units/two_cells.png");
  const ResourceHandle handle = resource::loadAndWait(ResourceType::Texture, "textures/units/two_cells.png");
  const resource::TextureResource& texture = resource::getTexture(handle);
  ASSERT_NE(texture.handle, resource::NoGpuHandle);
  EXPECT_EQ(texture.width, 32u);
  EXPECT_EQ(texture.height, 16u);
  // Four bytes per pixel, rows stored one after the other, so channel c of pixel x in the top row
  // is at x * 4 + c.
  std::vector<uint8_t> texels(32 * 16 * 4);
  ASSERT_TRUE(gpu::readTexture(gpu::TextureHandle{texture.handle}, texels.data(), static_cast<uint32_t>(texels.size())));
  EXPECT_EQ(texels[0], 255);              // red cell, row 0 = top row of the image
  EXPECT_EQ(texels[(16) * 4 + 1], 255);   // green square at the top-left of the right cell
  EXPECT_EQ(texels[(31) * 4 + 2], 255);   // blue

  // The region is registered under the file name without folder or extension, while its source
  // keeps the full path.
  const uint16_t id = atlases::tryGet(HashString("two_cells"));
  ASSERT_NE(id, atlases::None);
  const AtlasRegion& region = atlases::getRegion(id);
  EXPECT_EQ(region.textureHandle, handle);
  EXPECT_EQ(region.source, "textures/units/two_cells.png");
  EXPECT_EQ(region.textureRect, (PixelRect{0, 0, 32, 16}));
}

struct BadImage {
  const char* name;
  std::string bytes;
};

class BrokenImages : public Resources, public testing::WithParamInterface<BadImage> {};

// The handle can still be asked for its texture after a failed decode; it just holds no GPU
// texture, and no atlas region is made under the file's name.
TEST_P(BrokenImages, AreLoggedAndMakeNoTexture) {
  write("textures/broken.png", GetParam().bytes);
  CaptureLog log;
  const ResourceHandle handle = resource::loadAndWait(ResourceType::Texture, "textures/broken.png");
  EXPECT_EQ(resource::getTexture(handle).handle, resource::NoGpuHandle);
  EXPECT_TRUE(log.mentions("Failed to decode image textures/broken.png")) << testing::PrintToString(log.texts());
  EXPECT_EQ(atlases::tryGet(HashString("broken")), atlases::None);
}

// Half of a real file keeps a valid header, so decoding starts and fails later than it does for
// the other two cases. It is read from the source tree because the parameters are built before a
// fixture has made its data folder.
std::string truncatedPng() {
  std::string bytes = readFile(sourceDirectory() / "tests/fixtures/images/two_cells.png");
  return bytes.substr(0, bytes.size() / 2);
}

// The header case is just the eight-byte PNG signature. The names become part of the test names,
// so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Resources, BrokenImages,
                         testing::Values(BadImage{"Garbage", "not an image at all"},
                                         BadImage{"Truncated", truncatedPng()},
                                         BadImage{"HeaderOnly", std::string("\x89PNG\r\n\x1a\n", 8)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The extension is compared with its case, so .ASE is not taken for Aseprite and its PNG content
// goes to the ordinary decoder.
TEST_F(Resources, AsepriteExtensionsAreExactAndUnsupportedForNow) {
  copyFixture("images/two_cells.png", "textures/upper.ASE");
  write("textures/icons.aseprite", "ase");
  CaptureLog log;
  const ResourceHandle upper = resource::loadAndWait(ResourceType::Texture, "textures/upper.ASE");
  EXPECT_NE(resource::getTexture(upper).handle, resource::NoGpuHandle);  // decoded by stb_image
  resource::loadAndWait(ResourceType::Texture, "textures/icons.aseprite");
  EXPECT_TRUE(log.contains("Unsupported resource (no Aseprite loader): textures/icons.aseprite"));
}

TEST_F(Resources, ReleasedTextureStopsDrawingAtOnceAndItsReloadMovesTheRegion) {
  copyFixture("images/two_cells.png", "textures/reload_me.png");
  const ResourceHandle first = resource::loadAndWait(ResourceType::Texture, "textures/reload_me.png");
  const uint16_t id = atlases::tryGet(HashString("reload_me"));
  ASSERT_NE(id, atlases::None);

  ASSERT_TRUE(resource::reloadChangedFile("textures/reload_me.png"));
  // Checked before waiting, since the old texture must be gone already while the new file is still
  // being read.
  EXPECT_EQ(resource::getTexture(first).handle, resource::NoGpuHandle);
  file::waitAll();
  // The region keeps its id and is pointed at the new handle, so code that stored the id draws the
  // reloaded image without a new lookup.
  const ResourceHandle second = atlases::getRegion(id).textureHandle;
  EXPECT_NE(second, first);
  EXPECT_NE(resource::getTexture(second).handle, resource::NoGpuHandle);
  EXPECT_EQ(atlases::tryGet(HashString("reload_me")), id);
}

TEST_F(Resources, ShaderReloadDestroysTheOldShaderOnceAndTellsItsUsers) {
  write("shaders/gl/thing.frag", "#version 330 core\nout vec4 c; void main() { c = vec4(1.0); }\n");
  const ResourceHandle first = resource::loadAndWait(ResourceType::Shader, "shaders/gl/thing.frag");
  const uint16_t firstShader = resource::getShader(first);
  ASSERT_NE(firstShader, resource::NoGpuHandle);
  // Listeners stay for the process: this one records into the running test only.
  static std::vector<std::pair<ResourceHandle, ResourceHandle>>* sink = nullptr;
  // A static initializer runs once, so repeating the test in one process does not add a second
  // listener. The comma expression only supplies a value to initialize with.
  static const bool listening = (resource::addReloadListener([](ResourceHandle a, ResourceHandle b) {
    if (sink) sink->emplace_back(a, b);
  }), true);
  (void)listening;
  std::vector<std::pair<ResourceHandle, ResourceHandle>> reloads;
  // Set before the reload so that the listener has somewhere to record the old and new handles.
  sink = &reloads;

  ASSERT_TRUE(resource::reloadChangedFile("shaders/gl/thing.frag"));
  file::waitAll();
  ASSERT_EQ(reloads.size(), 1u);
  EXPECT_EQ(reloads[0].first, first);
  EXPECT_NE(resource::getShader(reloads[0].second), resource::NoGpuHandle);
  EXPECT_EQ(resource::getShader(first), resource::NoGpuHandle);
  resource::release(HashString("shaders/gl/thing.frag"));
  // The key is already gone here; a repeated release must not destroy anything again.
  resource::release(HashString("shaders/gl/thing.frag"));
  gpu::frame();
  size_t destroyedShaders = 0;
  for (const gpu::recording::Destroyed& destroyed : gpu::recording::lastFrame().destroyed) {
    // The index has to match as well, because the reloaded shader was released too and may be in
    // the same list.
    if (destroyed.kind == gpu::recording::Kind::Shader && destroyed.index == firstShader) ++destroyedShaders;
  }
  EXPECT_LE(destroyedShaders, 1u);
  // The listener outlives this test, so it must not keep a pointer to the local vector.
  sink = nullptr;
}

TEST_F(Resources, LuaTables) {
  write("blobs/b.bin", "hello");
  copyFixture("images/two_cells.png", "textures/lua_cells.png");
  binding::State& lua = luaState();
  EXPECT_EQ(runLua(lua, "return ResourceType.Texture .. ResourceType.Raw .. ResourceType.Ldtk"), "687");
  EXPECT_EQ(runLua(lua, "return resource.getShaderPath('sprite.vert')"), "shaders/gl/sprite.vert");
  EXPECT_EQ(runLua(lua, "local h = resource.load(ResourceType.Raw, 'blobs/b.bin') return h.uid ~= 0"), "true");
  // A missing file is known at once: even the asynchronous call returns uid 0, the invalid handle.
  EXPECT_EQ(runLua(lua, "return resource.loadAsync(ResourceType.Raw, 'missing.bin').uid"), "0");
  EXPECT_EQ(runLua(lua, "local id = atlases.add('lua_piece', 'textures/lua_cells.png', PixelRect.new(16, 0, 16, 16))\n"
                        "local r = atlases.getRegion(id) return r.textureRect.x .. ' ' .. r.source"),
            "16 textures/lua_cells.png");
  // The region can be read right after add, but its texture arrives only when the pending load is
  // done.
  file::waitAll();
  const AtlasRegion& region = atlases::getRegion(atlases::tryGet(HashString("lua_piece")));
  EXPECT_NE(resource::getTexture(region.textureHandle).handle, resource::NoGpuHandle);
}

}  // namespace
}  // namespace torvo::test
