/*
 * Checks how a tagged script value is written to a byte stream and read back, and what happens
 * when tag and value disagree. A saved slot is the variant's index in eight bytes, then the value.
 * The writing function emits the value alone, so its caller must append the index first, while the
 * reading function consumes both. The index is part of the saved bytes, which makes the order of
 * the variant's alternatives part of the format. Entity ids and type handlers also depend on
 * registries shared by the process, so those tests reset what they use.
 */
#include "base/stream/ScriptData.h"

#include "base/Errors.h"
#include "base/stream/HandleTables.h"
#include "support/CaptureLog.h"

#include "StreamBytes.h"

#include <gtest/gtest.h>

namespace torvo {
namespace {

// A slot written as its owners write it: the u64 index, then the value.
std::string slotBytes(const ScriptData& slot) {
  WriteStream out;
  // The cast fixes the index at eight bytes, whatever the width of size_t on the platform.
  out.append(uint64_t{slot.index()});
  writeScriptData(slot.index(), out, slot);
  return hexBytes(out);
}

struct EncodingCase {
  const char* name;
  ScriptData value;
  // Lower-case hex with blanks between bytes, the form hexBytes produces.
  const char* bytes;
};

class Encoding : public testing::TestWithParam<EncodingCase> {};

// The literal bytes are checked before the round trip, because a writer and reader that changed in
// the same way would still agree with each other.
TEST_P(Encoding, IsTheIndexThenTheValueAndReadsBack) {
  const ScriptData& value = GetParam().value;
  EXPECT_EQ(slotBytes(value), GetParam().bytes);

  WriteStream out;
  out.append(uint64_t{value.index()});
  writeScriptData(value.index(), out, value);
  ReadStream in(out.data(), out.size());
  const ScriptData back = in.readScriptData();
  // The reader must stop exactly where the writer did; one byte more or less would shift whatever
  // follows the slot in a stream.
  EXPECT_EQ(in.position(), out.size());
  EXPECT_FALSE(in.failed());
  // Ends the test on a mismatch, since the std::get calls below would throw for another
  // alternative.
  ASSERT_EQ(back.index(), value.index());
  // Picks the comparison by the type read back: the timers by their accessors, Rect by its text,
  // the others by ==. An empty slot has nothing beyond its index to compare.
  std::visit(
      [&](const auto& read) {
        using T = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<T, Timer>) {
          EXPECT_EQ(read.total(), std::get<Timer>(value).total());
          EXPECT_EQ(read.remaining(), std::get<Timer>(value).remaining());
        } else if constexpr (std::is_same_v<T, GameTimer>) {
          EXPECT_EQ(read.total(), std::get<GameTimer>(value).total());
        } else if constexpr (std::is_same_v<T, Rect>) {
          EXPECT_EQ(toString(read), toString(std::get<Rect>(value)));
        } else if constexpr (!std::is_same_v<T, std::monostate>) {
          EXPECT_TRUE(read == std::get<T>(value));
        }
      },
      static_cast<const ScriptDataValue&>(back));
}

// The rows cover the indices 0 to 23 (0x17) in order. Numbers are stored low byte first, so 0x1234
// becomes 34 12. Text carries a two-byte length: "abc" is 03 00, then 61 62 63. A Timer stores two
// floats, both 2.0 for a new one. Moving or inserting an alternative changes the index of those
// after it, and these rows then fail.
INSTANTIATE_TEST_SUITE_P(
    ScriptData, Encoding,
    testing::Values(
        EncodingCase{"None", ScriptData{}, "00 00 00 00 00 00 00 00"},
        EncodingCase{"Bool", ScriptData{true}, "01 00 00 00 00 00 00 00 01"},
        EncodingCase{"Int8", ScriptData{int8_t{-1}}, "02 00 00 00 00 00 00 00 ff"},
        EncodingCase{"Int16", ScriptData{int16_t{-2}}, "03 00 00 00 00 00 00 00 fe ff"},
        EncodingCase{"Int32", ScriptData{int32_t{7}}, "04 00 00 00 00 00 00 00 07 00 00 00"},
        EncodingCase{"Int64", ScriptData{int64_t{-1}}, "05 00 00 00 00 00 00 00 ff ff ff ff ff ff ff ff"},
        EncodingCase{"Uint8", ScriptData{uint8_t{200}}, "06 00 00 00 00 00 00 00 c8"},
        EncodingCase{"Uint16", ScriptData{uint16_t{0x1234}}, "07 00 00 00 00 00 00 00 34 12"},
        EncodingCase{"Uint32", ScriptData{uint32_t{1}}, "08 00 00 00 00 00 00 00 01 00 00 00"},
        EncodingCase{"Uint64", ScriptData{uint64_t{2}}, "09 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"},
        EncodingCase{"Float", ScriptData{1.0f}, "0a 00 00 00 00 00 00 00 00 00 80 3f"},
        EncodingCase{"Vector", ScriptData{Vector{1, 1}}, "0b 00 00 00 00 00 00 00 00 00 80 3f 00 00 80 3f"},
        EncodingCase{"PixelVector", ScriptData{PixelVector{1, 2}}, "0c 00 00 00 00 00 00 00 01 00 00 00 02 00 00 00"},
        EncodingCase{"TileVector", ScriptData{TileVector{3, 4}}, "0d 00 00 00 00 00 00 00 03 00 00 00 04 00 00 00"},
        EncodingCase{"Rect", ScriptData{Rect{0, 0, 1, 1}},
                     "0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f 00 00 80 3f"},
        EncodingCase{"PixelRect", ScriptData{PixelRect{1, 2, 3, 4}},
                     "0f 00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
        EncodingCase{"TileRect", ScriptData{TileRect{1, 2, 3, 4}},
                     "10 00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
        EncodingCase{"String", ScriptData{std::string("abc")}, "11 00 00 00 00 00 00 00 03 00 61 62 63"},
        EncodingCase{"HashedString", ScriptData{HashString("ab")}, "12 00 00 00 00 00 00 00 02 00 61 62"},
        EncodingCase{"EntityId", ScriptData{EntityIDContainer{0x0300000A}}, "13 00 00 00 00 00 00 00 0a 00 00 03"},
        EncodingCase{"Color", ScriptData{Color{1, 2, 3, 4}}, "14 00 00 00 00 00 00 00 01 02 03 04"},
        EncodingCase{"Timer", ScriptData{Timer{2.0f}}, "15 00 00 00 00 00 00 00 00 00 00 40 00 00 00 40"},
        EncodingCase{"GameTimer", ScriptData{GameTimer{}}, "16 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        EncodingCase{"Item", ScriptData{Item{5, 10}}, "17 00 00 00 00 00 00 00 05 00 00 00 0a 00 00 00"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// An id holds the generation in its top 8 bits and the slot in the low 24, so 5u << 24 | 10 is
// slot 10 in generation 5.
TEST(ScriptData, EntityIdsAreReadAsSavedAndRemappedByTheirOwner) {
  struct OneEntity final : handles::EntitySlots {
    // Slot 10 has generation 5, matching the id saved below.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
    std::span<const uint8_t> generations() const override { return bytes; }
    uint32_t slotCount() const override { return 12; }
    bool isSaved(uint32_t slot) const override { return slot == 10; }
  } entities;
  // The registry points at a local object, so it must be set back before this test ends.
  handles::registries().entities = &entities;
  WriteStream out;
  out.writeHandles();
  handles::registries() = {};

  const ScriptData slot{EntityIDContainer{5u << 24 | 10}};
  out.append(uint64_t{slot.index()});
  writeScriptData(slot.index(), out, slot);
  ReadStream in(out.data(), out.size());
  // The handle table was written first and so must be read first, before remapEntity can translate
  // an id.
  ASSERT_TRUE(in.readHandles());
  ScriptData read = in.readScriptData();
  // Reading leaves the saved id untouched; whoever owns the value has to call remapEntity before
  // using it.
  EXPECT_EQ(std::get<EntityIDContainer>(read).id, 5u << 24 | 10);
  EXPECT_EQ(in.remapEntity(std::get<EntityIDContainer>(read).id), 10u);  // recreated with generation 0
}

// The index 4 is an Int32 but the value is a bool, and 24 is one past the last kind. Both throw
// before anything is appended, so the stream stays empty.
TEST(ScriptData, AMismatchedIndexThrows) {
  WriteStream out;
  EXPECT_THROW(writeScriptData(4, out, ScriptData{true}), std::bad_cast);
  EXPECT_THROW(writeScriptData(24, out, ScriptData{}), BadCast);
  EXPECT_EQ(out.size(), 0u);
}

// The index takes the first 8 of the 12 bytes, which gives the offset in the message. The length
// of an unknown value cannot be known, so the reader cannot step over it and fails the stream.
TEST(ScriptData, AnUnknownKindReadsAsNoneAndFailsTheStream) {
  test::CaptureLog log;
  const uint8_t bytes[] = {24, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  ReadStream in(bytes, sizeof(bytes));
  EXPECT_EQ(in.readScriptData().index(), 0u);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Damaged data: script data of unknown kind 24 (offset 8 of 12 bytes)"});
}

// A type of this test only, so registering its handlers changes nothing else.
struct Tagged {
  uint16_t value = 0;
};

TEST(ScriptData, ALaterHandlerReplacesTheEarlierOne) {
  // Handlers stay registered for the process: an earlier run of this case left its own.
  detail::writeHandlerSlot<Tagged>() = nullptr;
  detail::readHandlerSlot<Tagged>() = nullptr;
  EXPECT_FALSE(findWriteHandler<Tagged>().has_value());
  WriteStream out;
  out.write(Tagged{0x0102});  // raw bytes while no handler is registered
  // Constructing a handler registers it. The two write different bytes for the same value, 01 and
  // 02, so the output shows which one ran.
  WriteHandler<Tagged> first([](WriteStream* s, const Tagged& t) { s->append(uint8_t{1}); });
  WriteHandler<Tagged> second([](WriteStream* s, const Tagged& t) { s->append(uint8_t(t.value)); });
  // Adding 1000 sets the handler's result, 1002, apart from a raw read.
  ReadHandler<Tagged> reader([](ReadStream* s) { return Tagged{uint16_t(s->read<uint8_t>() + 1000)}; });
  ASSERT_TRUE(findWriteHandler<Tagged>().has_value());
  out.write(Tagged{0x0102});
  // The first two bytes are the raw 0x0102, low byte first; the third comes from the second
  // handler.
  EXPECT_EQ(hexBytes(out), "02 01 02");
  // Starts behind the two raw bytes, which this reader does not understand.
  ReadStream in(out.data() + 2, 1);
  EXPECT_EQ(in.read<Tagged>().value, 1002);

  // The text handlers are registered at start-up.
  ASSERT_TRUE(findReadHandler<std::string>().has_value());
  ASSERT_TRUE(findWriteHandler<HashedString>().has_value());
  // The text handlers accept a null stream: reading gives empty text, and the write below only has
  // to return.
  EXPECT_EQ((*findReadHandler<std::string>())(nullptr), "");
  EXPECT_TRUE((*findReadHandler<HashedString>())(nullptr).isEmpty());
  (*findWriteHandler<std::string>())(nullptr, "ignored");
}

}  // namespace
}  // namespace torvo
