/*
 * Pins the bytes of saved items and inventories, checks how loading treats stale kinds, wrong
 * counts and damaged records, and ends with text forms and a round trip through the entity store.
 * In the record tests save() writes the handle tables, notes where the record starts and then runs
 * the given writer; reader() consumes the same tables, so a test begins reading exactly at its
 * record. The damage tests build their own streams, because they cut or patch the bytes first.
 */
#include "ItemFixture.h"

#include "base/stream/DataStream.h"
#include "support/CaptureLog.h"

#include <cstdio>

namespace torvo::test {
namespace {

std::string hex(const uint8_t* bytes, size_t size) {
  std::string out;
  // Room for a space, two digits and the terminating zero, the longest text written per byte.
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", bytes[i]);
    out += byte;
  }
  return out;
}

// Prototypes fill slots 2 to 5, so that id 5 names a live prototype.
class InventorySave : public ItemTest {
protected:
  void SetUp() override {
    ItemTest::SetUp();
    kind("c", 5);
    kind("d", 5);
  }

  // The bytes of what `write` adds after the handle tables, and a stream over all of it that has
  // read the tables.
  struct Saved {
    WriteStream out;
    // Offset of the first byte after the handle tables. bytes() and the cut test both measure from
    // here.
    uint64_t start = 0;
    std::string bytes() const { return hex(out.data() + start, out.size() - start); }
    // A new stream per call, so one saved record can be loaded twice. EXPECT is used since the
    // fatal ASSERT macros only work in functions that return nothing.
    ReadStream reader() const {
      ReadStream in(out.data(), out.size());
      EXPECT_TRUE(in.readHandles());
      return in;
    }
  };
  template <class Write>
  Saved save(Write&& write) {
    Saved saved;
    saved.out.writeHandles();
    // Must be taken between the tables and the record, or bytes() would include the tables or miss
    // the record.
    saved.start = saved.out.size();
    write(saved.out);
    return saved;
  }
};

TEST_F(InventorySave, ItemRecordsAndStaleKinds) {
  const Saved saved = save([](WriteStream& out) {
    Item(5, 3).serialize(out);
    Item((1u << 24) | 5, 3).serialize(out);  // a generation of slot 5 that is gone
  });
  // Twelve bytes per item, numbers with the low byte first: the stale id 0x01000005 appears as 05
  // 00 00 01. Saving keeps it unchanged; it is the load that turns it into 0 and leaves the
  // quantity of 3.
  EXPECT_EQ(saved.bytes(), "08 00 00 00 05 00 00 00 03 00 00 00 08 00 00 00 05 00 00 01 03 00 00 00");
  ReadStream in = saved.reader();
  Item live, stale;
  live.deserialize(in);
  stale.deserialize(in);
  EXPECT_EQ(live, Item(5, 3));
  EXPECT_EQ(stale, Item(0, 3));
}

TEST_F(InventorySave, InventoryRecordBytes) {
  Inventory chest;
  chest.name = "chest";
  chest.resize(2);
  chest.set(0, {5, 3});
  chest.lock(0);
  const Saved saved = save([&](WriteStream& out) { chest.serialize(out); });
  // The record opens with the name's length and text, the item count with twelve bytes per item,
  // then the lock count with one byte per lock and the size. The 6d further on is 109, the default
  // features.
  EXPECT_EQ(saved.bytes(),
            "05 00 63 68 65 73 74 02 "
            "08 00 00 00 05 00 00 00 03 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 "
            "02 01 00 02 ff ff 01 6d 00 00 00 00 00 00 00");
}

TEST_F(InventorySave, LoadRepairsTheCountAndKeepsRunTimeState) {
  Inventory chest;
  chest.name = "bin";
  chest.resize(4);
  // Slots 0 to 2 receive a1, a2 and a3 and slot 3 stays free, so the true count is 3 when 4 is
  // forced in below.
  for (uint8_t slot = 0; slot < 3; ++slot) chest.set(slot, {a, slot + 1u});
  chest.count = 4;  // as a damaged save would hold it
  chest.filterCategories = {"fuel"};
  chest.filterPrefabs = {b, (1u << 24) | b};
  // The multiplier is not part of the record, so the loaded inventory has to show its own 1.0.
  chest.stackMultiplier = 3.0f;
  const Saved saved = save([&](WriteStream& out) { chest.serialize(out); });

  CaptureLog log;
  Inventory loaded;
  ReadStream in = saved.reader();
  ASSERT_TRUE(loaded.deserialize(in));
  EXPECT_EQ(loaded.count, 3);
  EXPECT_TRUE(log.mentions("Inventory count size mismatch count=4 actual=3")) << testing::PrintToString(log.texts());
  EXPECT_EQ(loaded.stackMultiplier, 1.0f);
  EXPECT_EQ(loaded.name, "bin");
  EXPECT_EQ(loaded.filterPrefabs, (std::vector<uint32_t>{b, 0}));
  EXPECT_FALSE(loaded.check({a, 1}));  // a stale filter prefab matches no kind

  // Loading into the same inventory again adds the categories once more.
  ReadStream again = saved.reader();
  ASSERT_TRUE(loaded.deserialize(again));
  EXPECT_EQ(loaded.filterCategories, (std::vector<std::string>{"fuel", "fuel"}));
}

TEST_F(InventorySave, DamagedRecordsLoadEmptyAndConsistent) {
  Inventory chest;
  chest.name = "chest";
  chest.resize(3);
  chest.set(1, {a, 7});
  chest.filterCategories = {"x"};
  chest.filterPrefabs = {a};
  const Saved whole = save([&](WriteStream& out) { chest.serialize(out); });
  // The loop over cuts stops one byte short of this, as the full record is valid.
  const uint64_t recordSize = whole.out.size() - whole.start;

  // A rejected record must leave no slots at all. With size 0 the inventory is also full, so later
  // adds are turned away.
  auto expectEmpty = [](const Inventory& inventory) {
    EXPECT_EQ(inventory.size, 0);
    EXPECT_EQ(inventory.count, 0);
    EXPECT_TRUE(inventory.items.empty());
    EXPECT_TRUE(inventory.locks.empty());
    EXPECT_TRUE(inventory.isFull());
  };
  // Every cut of the record.
  for (uint64_t cut = 0; cut < recordSize; ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    CaptureLog log;
    // Cutting after start keeps the handle tables whole, so readHandles() succeeds and only the
    // inventory record is short.
    ReadStream in(whole.out.data(), whole.start + cut);
    ASSERT_TRUE(in.readHandles());
    Inventory loaded;
    EXPECT_FALSE(loaded.deserialize(in));
    expectEmpty(loaded);
    EXPECT_TRUE(log.mentions("Inventory record damaged")) << testing::PrintToString(log.texts());
  }

  // Counts that disagree with the size: slots past the row would be addressed later.
  for (const uint8_t size : {uint8_t{2}, uint8_t{200}}) {
    WriteStream out;
    out.writeHandles();
    const uint64_t start = out.size();
    chest.serialize(out);
    // Adds up the fields before the size: 2 for the name length, 5 for "chest", 1 for the item
    // count, 36 for three items, 1 for the lock count and 3 for the locks, 48 in all.
    const uint64_t sizeOffset = start + 2 + 5 + 1 + 3 * 12 + 1 + 3;
    // Stops the test if the layout has moved, before some other byte gets patched.
    ASSERT_EQ(out.data()[sizeOffset], 3);
    const_cast<uint8_t*>(out.data())[sizeOffset] = size;
    ReadStream in(out.data(), out.size());
    ASSERT_TRUE(in.readHandles());
    Inventory loaded;
    CaptureLog log;
    EXPECT_FALSE(loaded.deserialize(in));
    expectEmpty(loaded);
    // Slot 150 is inside the patched size of 200 but past the three stored slots, so it would
    // reach outside the row if that size had been accepted.
    loaded.set(150, {a, 1});  // out of range: ignored
    EXPECT_EQ(loaded.add({a, 1}), 1);
  }
}

TEST_F(InventorySave, TextForms) {
  Inventory none;
  none.filterPrefabs = {7};
  EXPECT_EQ(toString(none), "Inventory[], filterPrefabs: [7, ]");
  Inventory two;
  two.resize(2);
  EXPECT_EQ(toString(two), "Inventory[Item<>, Item<>, ]");
  // The text goes by the id and isEmpty() by the quantity. Item(7) therefore prints its id yet is
  // empty, while Item(0, 12) prints as nothing yet is not empty.
  EXPECT_EQ(toString(Item(7)), "Item< {Entity<7>, 0>");
  EXPECT_TRUE(Item(7).isEmpty());
  EXPECT_EQ(toString(Item(0, 12)), "Item<>");
  EXPECT_FALSE(Item(0, 12).isEmpty());
  EXPECT_EQ(Item(0, 12).icon(), 0xFFFF);
  EXPECT_EQ(toString(Item(a, 3)), "Item< {Entity<" + std::to_string(a) + ", a>, 3>");
  // Items of one kind share a hash whatever their quantity, although equality does compare
  // quantities.
  EXPECT_EQ(Item(5, 1).hash(), Item(5, 20).hash());
  EXPECT_NE(Item(5, 1), Item(5, 20));
  EXPECT_EQ(Item(5, 0).single(), Item(5, 1));
}

// The entity store saves the components with the entities and loads them back.
TEST_F(InventorySave, RoundTripThroughTheEntityStore) {
  Entity& proto = prefab("chest");
  proto.set(std::make_unique<PrefabComponent>(HashString("chest"), proto.id));
  {
    auto component = std::make_unique<InventoryComponent>();
    component->inventories.push_back(inventory(". ."));
    component->inventories.back().name = "storage";
    proto.set(std::move(component));
    proto.set(std::make_unique<DroppedComponent>());
  }
  Entity& chest = *manager().create(HashString("chest"));
  // 60 units split into 50 and 10, and the lock goes on the second slot, which gives "a50 a10L"
  // after the load.
  chest.get<InventoryComponent>().inventories[0].add({a, 60});
  chest.get<InventoryComponent>().inventories[0].lock(1);
  chest.get<DroppedComponent>().item = {b, 4};
  chest.get<DroppedComponent>().gatherer = 9;

  WriteStream out;
  out.writeHandles();
  manager().serialize(out);
  // Emptied after saving, so the values checked at the end can only come from the stream.
  chest.get<InventoryComponent>().clear();
  chest.get<DroppedComponent>().item = {};
  // Kept so that the entity can be looked up afresh after the load instead of through the old
  // reference.
  const uint32_t id = chest.id;

  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  manager().deserialize(in);
  EXPECT_FALSE(in.failed());
  Entity& back = *manager().get(id);
  EXPECT_EQ(slots(back.get<InventoryComponent>().inventories[0]), "a50 a10L");
  EXPECT_EQ(back.get<DroppedComponent>().item, Item(b, 4));
  EXPECT_EQ(back.get<DroppedComponent>().gatherer, 0u) << "only the item is saved";
  EXPECT_EQ(toString(back.get<DroppedComponent>()), "Dropped<\n    item= " + toString(Item(b, 4)) + "\n \n>");
}

}  // namespace
}  // namespace torvo::test
