/*
 * Saves a block that ties names to the ids of the current run, changes the fake registries as a
 * later run would, and checks how saved ids are translated on loading. writeHandles() puts the
 * block ahead of the values; readHandles() rebuilds the lookup tables from it, and the typed reads
 * such as readEntity() then map each value through them. The block therefore has to be read first,
 * on the same stream as the values. Damaged blocks must fail with one log line and without huge
 * allocations.
 */
#include "base/stream/HandleTables.h"

#include "base/stream/DataStream.h"
#include "support/CaptureLog.h"

#include "FakeRegistries.h"
#include "StreamBytes.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

// Each test fills the fake registries, saves, changes them into "the next run" and loads.
class HandleTables : public testing::Test, protected test::FakeRegistries {};

// The 24 bytes are the counts alone: 4 for generations, 4 for slots, 4 for prefabs, 2 for atlases,
// 4 for animations, 2 for associations and 4 for resources. The second pass clears the registries
// and must write the same block, so it has to come after the pass that uses the fakes.
TEST_F(HandleTables, EmptyBlockIs24Bytes) {
  for (bool installed : {true, false}) {
    if (!installed) handles::registries() = {};
    WriteStream out;
    out.writeHandles();
    EXPECT_EQ(hexBytes(out), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    ReadStream in(out.data(), out.size());
    EXPECT_TRUE(in.readHandles());
    EXPECT_EQ(in.position(), 24u);
    // The data ends with the block, so this read finds nothing and gives entity 0.
    EXPECT_EQ(in.readEntity(), 0u);
  }
}

// Names are a 2-byte length and the text, followed by the id, which takes 2 bytes for atlases and
// associations and 4 for the rest. The prefab sits in slot 2, so flags cover slots 3 and 4; slot 3
// is saved and slot 4 is not, giving "01 00".
TEST_F(HandleTables, WritesTheBlockFieldByField) {
  entities.generationBytes = {0, 0, 0, 0, 1};
  entities.saved = {2, 3};  // the prototype's flag is not written: flags start after the prefabs
  prefabs.add("tree", 2);
  atlases.add("a", 0);
  animations.add("walk", 0);
  associations.add("idle", 0);
  resources.add("tex", 0x00010601);
  WriteStream out;
  out.writeHandles();
  EXPECT_EQ(hexBytes(out),
            "05 00 00 00 00 00 00 00 01 "              // generations
            "05 00 00 00 "                             // slots
            "01 00 00 00 04 00 74 72 65 65 02 00 00 00 "  // prefab "tree" -> 2
            "01 00 "                                   // live flags of slots 3 and 4
            "01 00 01 00 61 00 00 "                    // atlas "a" -> 0
            "01 00 00 00 04 00 77 61 6c 6b 00 00 00 00 "  // animation "walk" -> 0
            "01 00 04 00 69 64 6c 65 00 00 "           // association "idle" -> 0
            "01 00 00 00 03 00 74 65 78 01 06 01 00");  // resource "tex"
}

// Four slots with prefabs in 2 and 3 leave no slot after the prefabs, so no flag bytes appear.
// What remains is 24 bytes of counts, 4 generation bytes and two prefab entries of 7 bytes, 42 in
// total.
TEST_F(HandleTables, NoLiveFlagsWithoutOrdinaryEntities) {
  entities.generationBytes = {0, 0, 0, 0};
  prefabs.add("a", 2);
  prefabs.add("b", 3);
  WriteStream out;
  out.writeHandles();
  EXPECT_EQ(out.size(), 24u + 4 + 2 * (2 + 1 + 4));
  ReadStream in(out.data(), out.size());
  EXPECT_TRUE(in.readHandles());
  EXPECT_EQ(in.position(), out.size());
}

// Ordinary entities start after the prefabs: at slot 5 in the save and at slot 7 in the next run,
// so saved slots 5 and 10 become 7 and 12. Prototypes are matched by name instead, which takes
// "rock" from 2 to 5. An entity with an old generation, an unsaved slot, a vanished prefab or a
// slot beyond the table becomes 0.
TEST_F(HandleTables, EntitiesMoveByTheChangeInPrefabCount) {
  entities.generationBytes = std::vector<uint8_t>(12, 0);
  entities.generationBytes[10] = 3;
  entities.saved = {5, 10};
  prefabs.add("rock", 2);
  prefabs.add("tree", 3);
  prefabs.add("bush", 4);
  WriteStream out;
  out.writeHandles();
  // An entity id carries its generation in the top 8 bits and its slot below them. The generation
  // must equal the saved one, or the id is taken for an older entity.
  out.writeEntity(3u << 24 | 10);  // live, generation 3
  out.writeEntity(2u << 24 | 10);  // an older entity of that slot
  out.writeEntity(11);             // not saved
  out.writeEntity(5);
  out.writeEntity(0);
  out.writeEntity(2);              // prototype of "rock"
  out.writeEntity(3);              // prototype of "tree", gone now
  out.writeEntity(4);
  out.writeEntity(5000);           // beyond the saved slots

  // Clears the fakes for the next run. The saved bytes live in the stream and are not touched.
  reset();
  prefabs.add("stone", 2);
  prefabs.add("fern", 3);
  prefabs.add("bush", 4);
  prefabs.add("rock", 5);
  prefabs.add("moss", 6);
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  std::vector<uint32_t> ids;
  while (in.remaining() > 0) ids.push_back(in.readEntity());
  EXPECT_EQ(ids, (std::vector<uint32_t>{12, 0, 0, 7, 0, 5, 0, 4, 0}));
  // remapEntity() translates an id already in hand by the same rule as readEntity(), without
  // reading from the stream.
  EXPECT_EQ(in.remapEntity(3u << 24 | 10), 12u);
  EXPECT_FALSE(in.failed());
}

// The kinds treat a lost name differently. Atlas "grass" is unknown on loading and is added as
// entry 2, so saved id 0 becomes 2. Animation "walk" and association "idle" become their "none"
// values. Ids that were "none" when saved, or that the table does not know, read as "none" too.
TEST_F(HandleTables, NamesMapToTheirCurrentIds) {
  atlases.add("grass", 0);
  atlases.add("sand", 1);
  animations.add("walk", 0);
  animations.add("dig", 1);
  associations.add("idle", 0);
  associations.add("run", 1);
  WriteStream out;
  out.writeHandles();
  for (uint16_t atlas : {0, 1, 0xFFFF, 7}) out.writeUint16(atlas);
  for (uint32_t animation : {0u, 1u, 0xFFFFFFFFu, 9u}) out.append(animation);
  for (uint16_t association : {0, 1, 0xFFFF, 2}) out.writeUint16(association);

  reset();
  atlases.add("other", 0);
  atlases.add("sand", 1);
  // An unknown atlas key becomes a new empty region.
  atlases.unknown = [](test::FakeNames<uint16_t>& self, const HashedString& key) {
    self.entries.emplace_back(key, static_cast<uint16_t>(self.entries.size()));
    return static_cast<uint16_t>(self.entries.size() - 1);
  };
  animations.add("dig", 0);
  associations.add("run", 5);
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  EXPECT_EQ(atlases.entries.size(), 3u);
  EXPECT_EQ(atlases.entries[2].first, HashString("grass"));

  std::vector<uint32_t> read;
  for (int i = 0; i < 4; ++i) read.push_back(in.readAtlas());
  for (int i = 0; i < 4; ++i) read.push_back(in.readAnimation());
  for (int i = 0; i < 4; ++i) read.push_back(in.readAssociation());
  EXPECT_EQ(read, (std::vector<uint32_t>{2, 1, 0xFFFF, 0xFFFF,                 // atlases
                                         0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF,  // animations
                                         0xFFFF, 5, 0xFFFF, 0xFFFF}));           // associations
  EXPECT_FALSE(in.failed());
}

// Slot 0 holds a real resource here, so 0x00000601 has to be translated like the others; only the
// handle 0 as a whole is invalid. A lost name and a handle absent from the block both come back as
// 0.
TEST_F(HandleTables, EveryResourceHandleButTheInvalidOneIsRemapped) {
  resources.add("textures/slot0.png", 0x00000601);  // slot 0, generation 1, type 6
  resources.add("textures/tree.png", 0x00030601);
  resources.add("textures/gone.png", 0x00040601);
  WriteStream out;
  out.writeHandles();
  for (uint32_t handle : {0x00000601u, 0x00030601u, 0x00040601u, 0x00090601u, 0u}) out.writeResource({handle});

  reset();
  resources.add("textures/tree.png", 0x00010602);
  resources.add("textures/slot0.png", 0x00020601);
  // An unknown key is entered with the invalid handle, as the resource registry does.
  resources.unknown = [](test::FakeNames<uint32_t>& self, const HashedString& key) {
    self.entries.emplace_back(key, 0u);
    return 0u;
  };
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  std::vector<uint32_t> read;
  for (int i = 0; i < 5; ++i) read.push_back(in.readResource().uid);
  EXPECT_EQ(read, (std::vector<uint32_t>{0x00020601, 0x00010602, 0, 0, 0}));
  EXPECT_EQ(resources.entries.size(), 3u);
  // A handle the tables did not know is entered, mapped to the invalid handle.
  EXPECT_EQ(in.remapTables().resourceHandles.at(0x00090601), 0u);
}

// Tables from an earlier block must not leak into a later one. After the second, empty block the
// saved atlas 3 has no entry and reads as NoAtlas.
TEST_F(HandleTables, ASecondBlockStartsFromEmptyTables) {
  atlases.add("grass", 3);
  WriteStream out;
  out.writeHandles();
  atlases.entries.clear();
  out.writeHandles();
  out.writeUint16(3);
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  EXPECT_EQ(in.remapTables().atlasIds.size(), 1u);  // saved id 3 is beyond a table of one: ignored
  ASSERT_TRUE(in.readHandles());
  EXPECT_TRUE(in.remapTables().atlasIds.empty());
  EXPECT_EQ(in.readAtlas(), handles::NoAtlas);
}

TEST_F(HandleTables, DamagedBlocksFailWithoutReadingPastTheData) {
  entities.generationBytes = std::vector<uint8_t>(8, 1);
  entities.saved = {4, 6};
  prefabs.add("rock", 2);
  atlases.add("grass", 0);
  animations.add("walk", 0);
  associations.add("idle", 0);
  resources.add("tex", 0x00010601);
  WriteStream out;
  out.writeHandles();
  const std::vector<uint8_t> block = bytesOf(out);

  // Tries each proper prefix of a valid block, from no bytes to one byte short, so the data runs
  // out once inside each field.
  for (size_t length = 0; length < block.size(); ++length) {
    test::CaptureLog log;
    // The prefix gets a buffer of its own, so the rest of the valid block does not lie behind it
    // where a read past the end could pick it up.
    std::unique_ptr<uint8_t[]> cut(new uint8_t[length + 1]);
    std::copy(block.begin(), block.begin() + static_cast<ptrdiff_t>(length), cut.get());
    ReadStream in(cut.get(), length);
    EXPECT_FALSE(in.readHandles()) << length;
    EXPECT_TRUE(in.failed());
    // One line per damaged block: once a read has failed, the failures that follow from it are not
    // logged again.
    EXPECT_EQ(log.lines.size(), 1u) << length;
  }
}

struct HugeCountCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;
};

class HugeCount : public testing::TestWithParam<HugeCountCase> {};

// A count has to be compared with the bytes left before a table is sized from it. The tables must
// still be empty after the refusal.
TEST_P(HugeCount, IsRefusedBeforeAnythingIsAllocated) {
  test::CaptureLog log;
  ReadStream in(GetParam().bytes.data(), GetParam().bytes.size());
  EXPECT_FALSE(in.readHandles());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].text.starts_with(GetParam().message)) << log.lines[0].text;
  EXPECT_TRUE(in.remapTables().entityIndices.empty());
  EXPECT_TRUE(in.remapTables().resourceHandles.empty());
}

// Each row sets one count to a huge value and leaves those before it at zero, so reading gets
// exactly that far. The atlas count, for example, comes after 12 bytes of generation, slot and
// prefab counts, and the resource count after 20 bytes.
INSTANTIATE_TEST_SUITE_P(
    HandleTables, HugeCount,
    testing::Values(
        HugeCountCase{"Generations", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, "Damaged data: block of 4294967295 bytes"},
        HugeCountCase{"Prefabs", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0}, "Damaged data: prefab count"},
        HugeCountCase{"Slots", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, "Damaged data: entity slot count"},
        HugeCountCase{"Atlases", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, "Damaged data: atlas regions"},
        HugeCountCase{"Resources",
                      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
                      "Damaged data: resources"}),
    [](const testing::TestParamInfo<HugeCountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace torvo
