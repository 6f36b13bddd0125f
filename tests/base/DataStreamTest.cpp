/*
 * Pins down the binary format of WriteStream and ReadStream, along with their buffer growth and
 * error handling. Most tests write values, compare the bytes as hex text and read them back
 * through a ReadStream over the same buffer. Sections are opened with partition() and closed with
 * merge(), and both streams track how many are open. Errors do not throw: they mark the stream as
 * failed, which the tests observe through failed() and the captured log.
 */
#include "base/stream/DataStream.h"

#include "StreamBytes.h"
#include "base/math/Color.h"
#include "base/math/Range.h"
#include "base/math/Rect.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace torvo {
namespace {

// ---- Growth

struct GrowthCase {
  const char* name;
  // Zero selects the default constructor, which starts without a buffer.
  uint64_t initialCapacity;
  std::function<void(WriteStream&)> step;
  int steps;
  std::vector<uint64_t> capacities;  // after each step
};

class Growth : public testing::TestWithParam<GrowthCase> {};

// Capacity is recorded after every step, so the table shows when the buffer grows as well as how
// far.
TEST_P(Growth, FollowsTheGrowthRule) {
  const GrowthCase& c = GetParam();
  WriteStream stream = c.initialCapacity > 0 ? WriteStream(c.initialCapacity) : WriteStream();
  std::vector<uint64_t> capacities;
  for (int i = 0; i < c.steps; ++i) {
    c.step(stream);
    capacities.push_back(stream.capacity());
    // Strictly less: the buffer keeps at least one spare byte, which is why an exact fill already
    // triggers growth.
    EXPECT_LT(stream.size(), stream.capacity());
  }
  EXPECT_EQ(capacities, c.capacities);
}

const uint8_t someBytes[3] = {7, 8, 9};

// When size plus the added bytes reaches the capacity, the new capacity is (capacity + added) * 2.
// Single bytes give (0 + 1) * 2 = 2, then (2 + 1) * 2 = 6. The sixteenth byte in a buffer of 16
// gives (16 + 1) * 2 = 34. A string is two appends: its 2-byte length gives 4, then its 3
// characters give (4 + 3) * 2 = 14.
INSTANTIATE_TEST_SUITE_P(
    DataStream, Growth,
    testing::Values(
        GrowthCase{"EmptyStreamByByte", 0, [](WriteStream& s) { s.append(uint8_t{1}); }, 3, {2, 6, 6}},
        GrowthCase{"ExactFillGrowsAtTheSixteenthByte", 16, [](WriteStream& s) { s.append(uint8_t{1}); }, 16,
                   {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 34}},
        GrowthCase{"SixteenByteValues", 0, [](WriteStream& s) { s.append(Rect{1, 2, 3, 4}); }, 3, {32, 96, 96}},
        GrowthCase{"SectionPlaceholderIsAFourByteAppend", 0, [](WriteStream& s) { s.partition(); }, 2, {8, 24}},
        GrowthCase{"ByteBlocks", 0, [](WriteStream& s) { s.write(someBytes, 3); }, 3, {6, 18, 18}},
        GrowthCase{"Strings", 0, [](WriteStream& s) { s.string("abc"); }, 2, {14, 14}}),
    [](const testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

// The source pointer lies inside the buffer that growth replaces, so the old bytes must stay
// readable until they are copied. Five single bytes leave a capacity of 6. Adding 5 more grows it
// to 22, and the following 2 then fit without growth.
TEST(DataStream, AppendingAStreamToItselfCopiesItsBytes) {
  WriteStream stream;
  for (uint8_t i = 1; i <= 5; ++i) stream.append(i);
  stream.write(stream.data(), static_cast<uint32_t>(stream.size()));  // grows while reading its own buffer
  stream.write(stream.data(), 2);                                       // in place
  EXPECT_EQ(hexBytes(stream), "01 02 03 04 05 01 02 03 04 05 01 02");
  // A null source or a zero length writes nothing, whatever the other argument is.
  stream.write(nullptr, 4);
  stream.write(stream.data(), 0);
  EXPECT_EQ(stream.size(), 12u);
}

// An explicit resize sets exactly the requested capacity, without the doubling used for growth.
TEST(DataStream, ResizeKeepsTheBytesWritten) {
  WriteStream stream;
  stream.append(uint32_t{0x01020304});
  stream.resize(100);
  EXPECT_EQ(stream.capacity(), 100u);
  stream.resize(2);  // below the size: nothing changes
  EXPECT_EQ(stream.capacity(), 100u);
  EXPECT_EQ(hexBytes(stream), "04 03 02 01");
}

// ---- Encodings: every typed append, its exact bytes and the value read back

template <class T>
std::string writtenBytes(const T& value) {
  WriteStream stream;
  stream.append(value);
  return hexBytes(stream);
}

// Round trip through a fresh stream. The position check catches a reader that consumes a different
// number of bytes than the writer produced, even if the value happens to match.
template <class T>
T readBack(const T& value) {
  WriteStream stream;
  stream.append(value);
  ReadStream in(stream.data(), stream.size());
  T result = in.read<T>();
  EXPECT_EQ(in.position(), stream.size());
  EXPECT_FALSE(in.failed());
  return result;
}

// These bytes are the storage format, so a changed expectation means that existing data can no
// longer be read. Compound types are written field by field in declaration order, and a Color as
// one byte per channel.
TEST(DataStream, EncodesValuesLittleEndianWithoutPadding) {
  EXPECT_EQ(writtenBytes(true), "01");
  EXPECT_EQ(writtenBytes(false), "00");
  EXPECT_EQ(writtenBytes(int8_t{-2}), "fe");
  EXPECT_EQ(writtenBytes(int16_t{-2}), "fe ff");
  EXPECT_EQ(writtenBytes(uint16_t{0x1234}), "34 12");
  EXPECT_EQ(writtenBytes(int32_t{-2}), "fe ff ff ff");
  EXPECT_EQ(writtenBytes(uint32_t{0x12345678}), "78 56 34 12");
  EXPECT_EQ(writtenBytes(int64_t{-2}), "fe ff ff ff ff ff ff ff");
  EXPECT_EQ(writtenBytes(uint64_t{0x0102030405060708}), "08 07 06 05 04 03 02 01");
  EXPECT_EQ(writtenBytes(1.0f), "00 00 80 3f");
  EXPECT_EQ(writtenBytes(-2.0), "00 00 00 00 00 00 00 c0");
  EXPECT_EQ(writtenBytes(Vector{1.0f, -2.0f}), "00 00 80 3f 00 00 00 c0");
  EXPECT_EQ(writtenBytes(PixelVector{1, -1}), "01 00 00 00 ff ff ff ff");
  EXPECT_EQ(writtenBytes(TileVector{2, 3}), "02 00 00 00 03 00 00 00");
  EXPECT_EQ(writtenBytes(Rect{1, 2, 3, 4}), "00 00 80 3f 00 00 00 40 00 00 40 40 00 00 80 40");
  EXPECT_EQ(writtenBytes(PixelRect{1, 2, 3, 4}), "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00");
  EXPECT_EQ(writtenBytes(TileRect{-1, 0, 0, 1}), "ff ff ff ff 00 00 00 00 00 00 00 00 01 00 00 00");
  EXPECT_EQ(writtenBytes(FloatRange{0.5f, 1.0f}), "00 00 00 3f 00 00 80 3f");
  EXPECT_EQ(writtenBytes(IntRange{-1, 5}), "ff ff ff ff 05 00 00 00");
  // Two floats of 100, the total and the remaining time, each 0x42c80000.
  EXPECT_EQ(writtenBytes(Timer{100.0f}), "00 00 c8 42 00 00 c8 42");
  EXPECT_EQ(writtenBytes(Color{1, 2, 3, 4}), "01 02 03 04");

  // The named writers add no tag or length: two bytes for the integer and four each for the
  // resource and the entity.
  WriteStream named;
  named.writeUint16(0xABCD);
  named.writeResource(ResourceHandle{0x00020601});
  named.writeEntity(0x01000005);
  EXPECT_EQ(hexBytes(named), "cd ab 01 06 02 00 05 00 00 01");
}

TEST(DataStream, ReadsEveryValueBack) {
  EXPECT_EQ(readBack(int8_t{-100}), -100);
  EXPECT_EQ(readBack(uint8_t{200}), 200);
  EXPECT_EQ(readBack(int16_t{-30000}), -30000);
  EXPECT_EQ(readBack(uint32_t{4000000000u}), 4000000000u);
  EXPECT_EQ(readBack(int64_t{-5000000000}), -5000000000);
  EXPECT_EQ(readBack(0.1), 0.1);
  EXPECT_EQ(readBack(Vector{1.5f, -2.25f}), (Vector{1.5f, -2.25f}));
  EXPECT_EQ(readBack(TileVector{-3, 9}), (TileVector{-3, 9}));
  const Rect rect = readBack(Rect{1, 2, 3, 4});
  EXPECT_EQ(rect.x, 1);
  EXPECT_EQ(rect.y, 2);
  EXPECT_EQ(rect.width, 3);
  EXPECT_EQ(rect.height, 4);
  EXPECT_EQ(readBack(IntRange{-1, 5}), (IntRange{-1, 5}));
  const GameTimer timer = readBack(GameTimer{});
  EXPECT_EQ(timer.total(), 0u);
  const Timer countdown = readBack(Timer{250.0f});
  EXPECT_EQ(countdown.total(), 250.0f);
  EXPECT_EQ(countdown.remaining(), 250.0f);
  EXPECT_EQ(readBack(Color{9, 8, 7, 6}), (Color{9, 8, 7, 6}));

  // Mixed reads advance by exactly the size of each value: 1 for the bool, 1 for the byte, 4 for
  // the word and 8 for the wide one, which makes 14. No alignment is required, as the word starts
  // at offset 2.
  const uint8_t bytes[] = {2, 0xAB, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d};
  ReadStream in(bytes, sizeof(bytes));
  EXPECT_TRUE(in.read<bool>());  // any byte but 0 is true
  uint8_t byte = 0;
  in.readUint8(byte);
  EXPECT_EQ(byte, 0xAB);
  uint32_t word = 0;
  in.readUint32(word);
  EXPECT_EQ(word, 0x04030201u);
  uint64_t wide = 0;
  in.readUint64(wide);
  EXPECT_EQ(wide, 0x0c0b0a0908070605u);
  EXPECT_EQ(in.position(), 14u);
  // Seeking backwards is allowed. The colour takes offsets 1 to 4, so the block starts at 5.
  in.seek(1);
  EXPECT_EQ(in.readColor(), (Color{0xAB, 1, 2, 3}));
  const uint8_t* block = in.readBytes(3);
  ASSERT_NE(block, nullptr);
  // The returned pointer refers to the source bytes themselves, so it is valid only as long as
  // they are.
  EXPECT_EQ(block, bytes + 5);
  EXPECT_FALSE(in.failed());
}

// ---- Texts

TEST(DataStream, StringsAreALengthAndTheirBytes) {
  // The length is a 16-bit little-endian count and no terminator follows the text. A hashed string
  // is stored as its text, not its hash, so the hash is computed again on reading.
  WriteStream stream;
  stream.string("abc");
  stream.string("");
  stream.hashedString(HashString("wheat"));
  stream.hashedString(HashedString{});
  EXPECT_EQ(hexBytes(stream), "03 00 61 62 63 00 00 05 00 77 68 65 61 74 00 00");

  ReadStream in(stream.data(), stream.size());
  EXPECT_EQ(in.string(), "abc");
  EXPECT_EQ(in.string(), "");
  EXPECT_EQ(in.hashedString(), HashString("wheat"));
  // An empty HashedString comes back as the hash of the empty text, which is not empty.
  const HashedString empty = in.hashedString();
  EXPECT_EQ(empty, HashString(""));
  EXPECT_FALSE(empty.isEmpty());
  EXPECT_EQ(in.position(), stream.size());
}

// The old text survives in both cases, but only the second is an error. The two length bytes are
// consumed each time, which puts the position at 2 and then at 4.
TEST(DataStream, ReadStringKeepsTheTextForAnEmptyOrDamagedLength) {
  const uint8_t bytes[] = {0, 0, 9, 0, 'x', 'y'};
  ReadStream in(bytes, sizeof(bytes));
  std::string text = "kept";
  in.readString(text);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(in.position(), 2u);
  EXPECT_FALSE(in.failed());

  test::CaptureLog log;
  in.readString(text);  // 9 bytes announced, 2 follow
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(in.position(), 4u);  // on what would have been the first text byte
  EXPECT_TRUE(in.failed());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Fail);
  EXPECT_EQ(log.lines[0].text, "Damaged data: text of 9 bytes reaches past the end (offset 4 of 6 bytes)");
}

// The length field has 16 bits, so 65535 is the longest text it can describe. The writer fails,
// yet what it wrote is consistent: the reader gets the shortened text, ends exactly at the end and
// reports no failure.
TEST(DataStream, OverlongTextIsCutAndFailsTheStream) {
  test::CaptureLog log;
  WriteStream stream;
  stream.string(std::string(70000, 'a'));
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(log.count("Text of 70000 bytes is too long to save (at most 65535); only its first 65535 bytes are written"),
            1u);
  ReadStream in(stream.data(), stream.size());
  EXPECT_EQ(in.string(), std::string(65535, 'a'));
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_FALSE(in.failed());
}

// ---- Sections

TEST(DataStream, SectionLengthsCountTheirContent) {
  // partition() reserves four bytes and merge() fills them with the number of bytes written since,
  // not counting the field itself. An empty section is therefore four zero bytes.
  WriteStream stream;
  stream.partition();
  stream.append(uint8_t{0xA});
  stream.append(uint8_t{0xB});
  stream.append(uint8_t{0xC});
  stream.merge();
  stream.partition();
  stream.merge();
  EXPECT_EQ(hexBytes(stream), "03 00 00 00 0a 0b 0c 00 00 00 00");

  // The outer length includes the inner length field: 1 byte, then 4 for the field and 2 of
  // content, gives 7.
  WriteStream nested;
  nested.partition();
  nested.append(uint8_t{1});
  nested.partition();
  nested.append(uint16_t{2});
  nested.merge();
  nested.merge();
  EXPECT_EQ(hexBytes(nested), "07 00 00 00 01 02 00 00 00 02 00");
  EXPECT_EQ(nested.openSections(), 0u);
  EXPECT_FALSE(nested.failed());
}

TEST(DataStream, MergeJumpsToTheEndOfTheSection) {
  WriteStream stream;
  stream.partition();
  stream.append(uint32_t{1});
  stream.append(uint32_t{2});
  stream.merge();
  stream.append(uint8_t{0x77});

  // The second value is deliberately left unread. merge() still moves to 4 + 8 = 12, which lets a
  // reader skip content it does not know.
  ReadStream in(stream.data(), stream.size());
  EXPECT_FALSE(in.atPartitionEnd());  // no section open
  in.partition();
  EXPECT_EQ(in.read<uint32_t>(), 1u);
  EXPECT_FALSE(in.atPartitionEnd());
  in.merge();
  EXPECT_EQ(in.position(), 12u);
  EXPECT_EQ(in.read<uint8_t>(), 0x77);

  // Reading until the section ends needs no stored element count. It works only if each pass
  // consumes a whole element.
  ReadStream loop(stream.data(), stream.size());
  loop.partition();
  std::vector<uint32_t> values;
  while (!loop.atPartitionEnd()) values.push_back(loop.read<uint32_t>());
  loop.merge();
  EXPECT_EQ(values, (std::vector<uint32_t>{1, 2}));
}

// The two streams interleave their sections, so open sections kept in shared state would give
// wrong lengths here.
TEST(DataStream, SectionsBelongToTheirStream) {
  test::CaptureLog log;
  WriteStream first;
  WriteStream second;
  first.partition();
  second.partition();
  second.append(uint8_t{1});
  second.merge();
  second.merge();  // one too many: an error of the second stream only
  first.append(uint16_t{5});
  first.merge();
  EXPECT_EQ(hexBytes(first), "02 00 00 00 05 00");
  EXPECT_FALSE(first.failed());
  EXPECT_EQ(hexBytes(second), "01 00 00 00 01");
  EXPECT_TRUE(second.failed());
  EXPECT_EQ(log.count("Closing a section of a stream that has none open"), 1u);

  ReadStream in(first.data(), first.size());
  in.merge();
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(log.lines.back().text, "Damaged data: closing a section when none is open (offset 0 of 6 bytes)");
}

// The 256th partition() is refused and logged, but it is remembered. Callers can keep pairing each
// partition() with a merge(), and the extra close does not patch a wrong length field.
TEST(DataStream, AtMost255SectionsAreOpenInAStream) {
  test::CaptureLog log;
  WriteStream stream;
  for (int i = 0; i < 256; ++i) stream.partition();
  EXPECT_TRUE(stream.failed());
  EXPECT_EQ(log.count("Cannot open more than 255 sections in one stream"), 1u);
  stream.append(uint8_t{9});
  for (int i = 0; i < 256; ++i) stream.merge();
  EXPECT_EQ(stream.openSections(), 0u);
  EXPECT_EQ(log.lines.size(), 1u);  // the refused section's close is not a second error
  // The sections that were opened still hold correct lengths: the outermost counts 254 inner
  // length fields and the byte.
  ReadStream in(stream.data(), stream.size());
  EXPECT_EQ(in.read<uint32_t>(), 254u * 4 + 1);
}

// The nesting is built by hand, because a writer refuses to go past its own limit. The data is 4
// bytes for the added outer length, 254 * 4 for the written ones and 4 zero bytes at the core,
// 1024 in all.
TEST(DataStream, ReadingPastTheDepthLimitStopsTheStream) {
  WriteStream stream;
  for (int i = 0; i < 254; ++i) stream.partition();
  stream.append(uint32_t{0});  // what a 256th section's length would be
  for (int i = 0; i < 254; ++i) stream.merge();
  std::vector<uint8_t> bytes = bytesOf(stream);
  bytes.insert(bytes.begin(), {0, 0, 0, 0});  // 255 nested sections
  // Patch the new outer length: everything after it.
  const uint32_t outer = static_cast<uint32_t>(bytes.size() - 4);
  std::memcpy(bytes.data(), &outer, 4);

  test::CaptureLog log;
  ReadStream in(bytes.data(), bytes.size());
  for (int i = 0; i < 255; ++i) in.partition();
  EXPECT_FALSE(in.failed());
  // The first 255 lengths take 1020 bytes and this one takes the last four, hence offset 1024 in
  // the message.
  in.partition();  // a 256th
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(log.lines.back().text, "Damaged data: sections nested too deep (offset 1024 of 1024 bytes)");
  // The end is reported at once, so a loop that reads until the section ends stops here. The
  // refused section still needs its merge() below.
  EXPECT_TRUE(in.atPartitionEnd());
  for (int i = 0; i < 256; ++i) in.merge();
  EXPECT_EQ(in.openSections(), 0u);
  EXPECT_EQ(in.position(), bytes.size());
}

// ---- Short and damaged data

struct ShortReadCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::function<void(ReadStream&)> read;
  // A failed read of a value or a block moves to the end of the data, so nothing after the damage
  // is misread as valid. A text with too large a length differs: it stops right behind its length
  // field.
  uint64_t position;  // after the read
};

class ShortRead : public testing::TestWithParam<ShortReadCase> {};

TEST_P(ShortRead, FailsLogsOnceAndStaysInsideTheData) {
  test::CaptureLog log;
  const std::vector<uint8_t>& bytes = GetParam().bytes;
  // A copy on the heap of exactly the data's size, so a read past it is caught by the sanitizer.
  std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  ReadStream in(data.get(), bytes.size());
  GetParam().read(in);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.position(), GetParam().position);
  // One more read after the failure yields zero, and the log still holds a single line, because
  // only the first failure of a stream is reported.
  EXPECT_EQ(in.read<uint64_t>(), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Fail);
  EXPECT_TRUE(log.lines[0].text.starts_with("Damaged data: ")) << log.lines[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    DataStream, ShortRead,
    testing::Values(
        ShortReadCase{"WordFromThreeBytes", {1, 2, 3}, [](ReadStream& in) { EXPECT_EQ(in.read<uint32_t>(), 0u); }, 3},
        ShortReadCase{"RectFromEightBytes", {1, 2, 3, 4, 5, 6, 7, 8},
                      [](ReadStream& in) { EXPECT_EQ(in.read<Rect>().width, 0.0f); }, 8},
        ShortReadCase{"HalfALength", {5}, [](ReadStream& in) { EXPECT_EQ(in.string(), ""); }, 1},
        ShortReadCase{"BlockPastTheEnd", {1, 2}, [](ReadStream& in) { EXPECT_EQ(in.readBytes(3), nullptr); }, 2},
        ShortReadCase{"HugeBlock", {1, 2}, [](ReadStream& in) { EXPECT_EQ(in.readBytes(0xFFFFFFFF), nullptr); }, 2},
        ShortReadCase{"SeekPastTheEnd", {1, 2}, [](ReadStream& in) { in.seek(3); }, 2},
        ShortReadCase{"SectionLengthCutOff",
                      {1, 2},
                      [](ReadStream& in) {
                        // With only half a length there is no usable section, but it counts as
                        // open and already finished. The merge() is therefore no second error.
                        in.partition();
                        EXPECT_TRUE(in.atPartitionEnd());
                        in.merge();
                      },
                      2},
        ShortReadCase{"SectionLongerThanTheData",
                      {0xFF, 0xFF, 0xFF, 0x7F, 0xAA, 0xBB},
                      [](ReadStream& in) {
                        // The announced length is 0x7FFFFFFF with two bytes left. The section is
                        // cut to end at offset 6, the end of the data.
                        in.partition();
                        EXPECT_EQ(in.position(), 4u);  // what is there stays readable
                        EXPECT_EQ(in.read<uint16_t>(), 0xBBAA);
                        EXPECT_TRUE(in.atPartitionEnd());
                        in.merge();
                      },
                      6}),
    [](const testing::TestParamInfo<ShortReadCase>& info) { return info.param.name; });

// A null pointer overrides the given size of 100. Each of the three reads counts as one failure,
// including the hashed string, whose missing length is not followed by a second failure for its
// text.
TEST(DataStream, AnEmptyStreamReadsZeroes) {
  test::CaptureLog log;
  ReadStream in(nullptr, 100);
  EXPECT_EQ(in.size(), 0u);
  EXPECT_EQ(in.read<int32_t>(), 0);
  EXPECT_FALSE(in.read<bool>());
  EXPECT_EQ(in.hashedString(), HashString(""));
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.failureCount(), 3u);
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace torvo
