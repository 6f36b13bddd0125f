/*
 * Tests the slot values of script components, first in C++ and then through Lua. The C++ tests
 * fill the slots of one LuaComponent, serialize it into a WriteStream and deserialize the bytes
 * into a second component, which must end up equal or adapted to its own slot count. The
 * SlotAccess tests write a component and a prefab script, load them, and call typed getters and
 * setters on the prefab's data through the Lua global d. Slot contents carry over from chunk to
 * chunk within a test.
 */
#include "ScriptWorld.h"

#include "base/stream/DataStream.h"
#include "core/LuaComponent.h"

namespace torvo::test {
namespace {

LuaComponent slotsOnly(uint8_t count) {
  return LuaComponent("Slots", 77, count, binding::Table());
}

// Every kind of slot value, written and read back through a save record with handle tables.
TEST_F(EntityTest, EverySlotKindRoundTrips) {
  const uint32_t prototype = Prefab::getID(HashString("seed"));
  const uint32_t entity = plain().id;
  // The order follows the variant's alternatives, because the loop below expects the value at
  // position i to have index i. A kind inserted in the middle also shifts the literal positions 9,
  // 19 and 23 used at the end.
  const std::vector<ScriptData> values = {
      ScriptData(),
      ScriptData(true),
      ScriptData(int8_t{-5}),
      ScriptData(int16_t{-300}),
      ScriptData(int32_t{-70000}),
      ScriptData(int64_t{-(int64_t{1} << 60) - 1}),
      ScriptData(uint8_t{200}),
      ScriptData(uint16_t{60000}),
      ScriptData(uint32_t{4000000000u}),
      ScriptData(uint64_t{0xFFFFFFFFFFFFFFFFull}),
      ScriptData(1.25f),
      ScriptData(Vector(1.5f, -2.5f)),
      ScriptData(PixelVector(3, -4)),
      ScriptData(TileVector(-5, 6)),
      ScriptData(Rect(1, 2, 3, 4)),
      ScriptData(PixelRect(5, 6, 7, 8)),
      ScriptData(TileRect(9, 10, 11, 12)),
      ScriptData(std::string("text")),
      ScriptData(HashString("name")),
      ScriptData(EntityIDContainer{entity}),
      ScriptData(Color(1, 2, 3, 4)),
      ScriptData(Timer(250.0f)),
      ScriptData(GameTimer(500)),
      ScriptData(Item{prototype, 9}),
  };
  LuaComponent saved = slotsOnly(static_cast<uint8_t>(values.size()));
  saved.data.slots = values;
  WriteStream out;
  // The handle tables go in front of the record, so the reader has to take them with readHandles
  // before it deserializes.
  out.writeHandles();
  saved.serialize(out);

  LuaComponent loaded = slotsOnly(static_cast<uint8_t>(values.size()));
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(in.readHandles());
  loaded.deserialize(in);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_TRUE(loaded.equals(saved));
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(loaded.data.slots[i].index(), i) << i;
  EXPECT_EQ(std::get<uint64_t>(loaded.data.slots[9]), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(std::get<EntityIDContainer>(loaded.data.slots[19]).id, entity);
  EXPECT_EQ(std::get<Item>(loaded.data.slots[23]).entityID, prototype);
}

TEST_F(EntityTest, SlotRecordsFollowTheSlotCountOfTheKindNow) {
  LuaComponent saved = slotsOnly(3);
  saved.data.slots = {ScriptData(int32_t{1}), ScriptData(int32_t{2}), ScriptData(int32_t{3})};
  WriteStream out;
  saved.serialize(out);
  out.append(uint32_t{0xC0FFEE});  // what follows the record stays readable

  // With 2 slots the third saved value has no place, yet its bytes must be consumed or the marker
  // would not be read next. With 4 slots the last one has no saved value and keeps the 44 set
  // beforehand.
  for (uint8_t count : {2, 4}) {
    LuaComponent loaded = slotsOnly(count);
    if (count == 4) loaded.data.slots[3] = ScriptData(int32_t{44});
    ReadStream in(out.data(), out.size());
    loaded.deserialize(in);
    EXPECT_EQ(in.read<uint32_t>(), 0xC0FFEEu) << int(count);
    EXPECT_EQ(std::get<int32_t>(loaded.data.slots[1]), 2);
    if (count == 4) {
      EXPECT_EQ(std::get<int32_t>(loaded.data.slots[2]), 3);
      EXPECT_EQ(std::get<int32_t>(loaded.data.slots[3]), 44);
    }
  }
}

class SlotAccess : public ScriptWorld {
protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    // The serialization value of 2 gives the component two slots, so 0 and 1 are the valid indices
    // in the tests.
    component("bag.lua", "C.type = 'bag' C.cid = hash.hash_str32('bag') C.serialization = 2");
    script("prefabs/holder.lua", "Prefab.getCurrent():addBag()");
    loadPrefabs();
    lua("d = Prefab.get('holder').bag.data");
  }
  void TearDown() override {
    // The reference goes first, so that the garbage collection in the base class can reclaim the
    // data before the world is torn down.
    lua("d = nil");
    ScriptWorld::TearDown();
  }
  // The search is pinned to position 0, so a result that merely contains the text further on does
  // not count as raised.
  static bool raises(const std::string& code) { return lua(code).rfind("error: ", 0) == 0; }
};

TEST_F(SlotAccess, GettersCheckTheKindSettersReplaceIt) {
  EXPECT_EQ(lua("return d:getInt32(0)").rfind("error: bad cast", 0), 0u);  // a new slot holds nothing
  lua("d:setInt32(0, 5)");
  EXPECT_TRUE(raises("return d:getFloat(0)"));
  EXPECT_EQ(lua("return d:getInt32(0)"), "5");
  lua("d:setFloat(0, 1.5)");
  EXPECT_EQ(lua("return d:getFloat(0)"), "1.5");
  EXPECT_TRUE(raises("return d:getInt32(0)"));
  EXPECT_TRUE(raises("return d:setInt32(2, 1)"));  // only two slots
  lua("d:setTimer(1, Timer.new(100)) d:updateTimer(1, 40)");
  EXPECT_EQ(lua("return d:getTimer(1):remaining()"), "60");
  // Slot 1 holds a timer here. Changing a quantity needs an Item already in the slot, while the
  // plain setters that follow replace whatever kind is there.
  EXPECT_TRUE(raises("d:setItemQuantity(1, 3)"));
  EXPECT_EQ(lua("d:setEntityID(1, 77) return d:getEntityID(1)"), "77");
  EXPECT_EQ(lua("d:setHashedString(1, 'oak') return d:getHashedString(1):str()"), "oak");
}

TEST_F(SlotAccess, WideIntegersStayExact) {
  // 2^53 still comes back as a number, and Lua's default number text shortens it to 14 significant
  // digits. The larger values below come back as decimal strings, because a double could not hold
  // them exactly.
  EXPECT_EQ(lua("d:setInt64(0, 2^53) return type(d:getInt64(0)) .. ' ' .. d:getInt64(0)"), "number 9.007199254741e+15");
  EXPECT_EQ(lua("d:setUint64(0, '18446744073709551615') return type(d:getUint64(0)) .. ' ' .. d:getUint64(0)"),
            "string 18446744073709551615");
  auto& bag = static_cast<LuaComponent&>(Prefab::get(HashString("holder"))->component(hash_str32("bag")));
  // Reading the variant in C++ proves the stored value itself, without the text conversion on the
  // way back to Lua.
  EXPECT_EQ(std::get<uint64_t>(bag.data.slots[0]), 0xFFFFFFFFFFFFFFFFull);
  // This is -(2^53 + 1), the first negative integer a double cannot represent, so it has to enter
  // as text.
  EXPECT_EQ(lua("d:setInt64(1, '-9007199254740993') return d:getInt64(1)"), "-9007199254740993");
  EXPECT_EQ(std::get<int64_t>(bag.data.slots[1]), -9007199254740993ll);
  EXPECT_EQ(lua("d:setUint64(1, d:getUint64(0)) return d:getUint64(1)"), "18446744073709551615");
  // Text must be a whole number within the range of the kind: a sign is refused for the unsigned
  // setter, and trailing letters are refused too.
  EXPECT_TRUE(raises("d:setUint64(0, '-1')"));
  EXPECT_TRUE(raises("d:setInt64(0, '12abc')"));
}

}  // namespace
}  // namespace torvo::test
