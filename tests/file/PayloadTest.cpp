/*
 * Pins down the save file format and how load() treats whatever it finds on disk. A payload is a
 * nine-byte header followed by the data, stored as it is or as one LZ4 block. The helpers build
 * and unpack such files independently of the code under test, so the tests can check what save()
 * wrote and feed load() files it did not write. Parameterized suites cover sizes around the
 * compression threshold, files that are no payloads and damaged ones. The remaining tests deal
 * with ownership of the loaded bytes and with failed saves.
 */
#include "SaveFileFixture.h"

#include "file/File.h"
#include "file/Payload.h"
#include "support/CaptureLog.h"

#include <lz4.h>

#include <cstring>

namespace torvo::file::test {
namespace {

namespace fs = std::filesystem;

// Four bytes of magic, the raw size in four bytes with the lowest first, then the compression
// flag. A size of 4097, or 0x1001, becomes 01 10 00 00.
std::string header(uint32_t rawSize, uint8_t compressed) {
  std::string bytes = "VROT";
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(rawSize >> (8 * i));
  bytes += static_cast<char>(compressed);
  return bytes;
}

std::string lz4Block(std::string_view raw) {
  // LZ4_compressBound gives the largest size a block can need, so the compression cannot run out
  // of room; the string is cut to the real size afterwards.
  std::string block(LZ4_compressBound(static_cast<int>(raw.size())), '\0');
  const int size = LZ4_compress_default(raw.data(), block.data(), static_cast<int>(raw.size()), static_cast<int>(block.size()));
  block.resize(size);
  return block;
}

std::string lz4Unpack(std::string_view block, size_t rawSize) {
  std::string raw(rawSize, '\0');
  const int size = LZ4_decompress_safe(block.data(), raw.data(), static_cast<int>(block.size()), static_cast<int>(rawSize));
  // LZ4 reports a malformed block with a negative result. It becomes an empty string here, so the
  // comparison in the test fails cleanly.
  raw.resize(size < 0 ? 0 : size);
  return raw;
}

// Each case saves data of one size and checks the file byte by byte, then loads it back.
struct SizeCase {
  // Becomes part of the test's name, where GoogleTest accepts no spaces or punctuation.
  const char* name;
  size_t size;
  bool compressed;
};

using SaveFiles = SaveFileFixture;

class PayloadSizes : public SaveFileFixture, public testing::WithParamInterface<SizeCase> {};

TEST_P(PayloadSizes, StoreSmallDataAndCompressLargerData) {
  const std::string data = saveLikeBytes(GetParam().size);
  torvo::test::CaptureLog log;
  ASSERT_EQ(save("saves/slot.sav", streamOf(data)), 0);

  const std::string file = onDisk("saves/slot.sav");
  ASSERT_GE(file.size(), PayloadHeaderSize);
  EXPECT_EQ(file.substr(0, 9), header(static_cast<uint32_t>(data.size()), GetParam().compressed ? 1 : 0));
  if (GetParam().compressed) {
    // The real LZ4 block API reads the data back.
    EXPECT_LT(file.size(), data.size());
    // The block starts right after the nine header bytes and runs to the end of the file.
    EXPECT_EQ(lz4Unpack(std::string_view(file).substr(9), data.size()), data);
    // The logged save size counts the block alone, without the header.
    EXPECT_TRUE(log.contains("Saving file with save size=" + std::to_string(file.size() - 9) +
                             " and uncompressed=" + std::to_string(data.size())));
  } else {
    EXPECT_EQ(file, header(static_cast<uint32_t>(data.size()), 0) + data);
    EXPECT_FALSE(log.contains("Saving file"));
  }
  EXPECT_EQ(textOf(load("saves/slot.sav")), data);
  // The temporary file must be gone once the save has succeeded.
  EXPECT_FALSE(fs::exists(dir / "saves/slot.sav.tmp"));
}

// The threshold lies between 4096 and 4097: exactly 4096 bytes are still stored as they are, one
// more is compressed.
INSTANTIATE_TEST_SUITE_P(Payload, PayloadSizes,
                         testing::Values(SizeCase{"Empty", 0, false}, SizeCase{"Small", 100, false},
                                         SizeCase{"Exactly4096", 4096, false}, SizeCase{"Just4097", 4097, true},
                                         SizeCase{"Large", 3'000'000, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SaveFiles, EmptyStreamIsTheNineByteHeader) {
  ASSERT_EQ(save("saves/empty.sav", WriteStream()), 0);
  // The length is given because the literal contains zero bytes; without it the string would end
  // after "VROT".
  EXPECT_EQ(onDisk("saves/empty.sav"), std::string("VROT\0\0\0\0\0", 9));
  const ReadStream loaded = load("saves/empty.sav");
  EXPECT_EQ(loaded.size(), 0u);
}

TEST_F(SaveFiles, ABlockMadeByTheLz4LibraryLoads) {
  const std::string data = saveLikeBytes(200'000);
  // The block comes straight from the library, so this fails if load() expects anything beyond a
  // plain LZ4 block behind the header.
  torvo::test::writeFile(dir / "saves/made.sav", header(static_cast<uint32_t>(data.size()), 1) + lz4Block(data));
  EXPECT_EQ(textOf(load("saves/made.sav")), data);
}

TEST_F(SaveFiles, TheMostCompressibleDataStillLoads) {
  // Zeros compress close to LZ4's limit; the plausibility check must let them through.
  const std::string data(16 << 20, '\0');
  ASSERT_EQ(save("saves/zeros.sav", streamOf(data)), 0);
  // 16 MiB divided by 200 is about 84 KB. LZ4 reaches roughly 255 to 1 at best, so the file lies
  // close to the limit that the check on loading has to allow.
  EXPECT_LT(fs::file_size(dir / "saves/zeros.sav"), data.size() / 200);
  EXPECT_EQ(textOf(load("saves/zeros.sav")), data);
}

TEST_F(SaveFiles, TheSavedStreamStaysAsItWas) {
  WriteStream stream = streamOf(saveLikeBytes(10'000));
  // A copy of the bytes, since comparing the stream with a view of itself would prove nothing.
  const std::string before(reinterpret_cast<const char*>(stream.data()), stream.size());
  ASSERT_EQ(save("saves/a.sav", stream), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data()), stream.size()), before);
}

// Files that are not payloads come back as they are.
struct PlainCase {
  const char* name;
  std::string content;
};

class PlainFiles : public SaveFileFixture, public testing::WithParamInterface<PlainCase> {};

TEST_P(PlainFiles, LoadUnchanged) {
  torvo::test::writeFile(dir / "saves/file", GetParam().content);
  const ReadStream loaded = load("saves/file");
  EXPECT_EQ(textOf(loaded), GetParam().content);
  // Looking for a header must not move the read position of a plain file.
  EXPECT_EQ(loaded.position(), 0u);
}

// The magic alone does not make a payload: the three short cases have 6, 7 and 8 bytes, less than
// a full header. "OtherMagic" is long enough but differs in the fourth letter.
INSTANTIATE_TEST_SUITE_P(Payload, PlainFiles,
                         testing::Values(PlainCase{"Json", "{\"Audio\": {\"MasterVolume\": 80}}"},
                                         PlainCase{"MagicAndTwoBytes", "VROT\x01\x02"},
                                         PlainCase{"MagicAndThreeBytes", "VROT\x01\x02\x03"},
                                         PlainCase{"MagicAndFourBytes", "VROT\x01\x02\x03\x04"},
                                         PlainCase{"OtherMagic", "VROX" + std::string(20, 'a')},
                                         PlainCase{"EmptyFile", ""}),
                         [](const auto& info) { return info.param.name; });

// Damaged payloads: an empty stream and one logged error, whatever the header claims.
struct DamageCase {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture anything; each file is built
  // only when its test runs.
  std::string (*make)();
};

std::string compressedSave() {
  const std::string data = saveLikeBytes(100'000);
  return header(static_cast<uint32_t>(data.size()), 1) + lz4Block(data);
}

class DamagedPayloads : public SaveFileFixture, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPayloads, LoadEmptyWithAnError) {
  torvo::test::writeFile(dir / "saves/bad.sav", GetParam().make());
  torvo::test::CaptureLog log;
  const ReadStream loaded = load("saves/bad.sav");
  EXPECT_EQ(loaded.size(), 0u);
  // Nothing partly unpacked may be handed out, so the data pointer is null as well.
  EXPECT_EQ(loaded.data(), nullptr);
  ASSERT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.texts());
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_NE(log.lines[0].text.find("Damaged save file saves/bad.sav: "), std::string::npos) << log.lines[0].text;
}

// The first cases contradict themselves by size: 1000 stored bytes claimed with 999 present, or
// 5120 raw bytes claimed for a block of 20, which is 256 per byte and just above what LZ4 can
// reach. The later ones have a believable header and fail only when the block is unpacked.
INSTANTIATE_TEST_SUITE_P(
    Payload, DamagedPayloads,
    testing::Values(
        DamageCase{"StoredLongerThanTheFile", [] { return header(1000, 0) + std::string(999, 'x'); }},
        DamageCase{"HugeRawSizeForATinyBlock", [] { return header(0xFFFFFFFF, 1) + lz4Block("tiny block"); }},
        DamageCase{"RawSizeBeyondWhatLz4CanProduce",
                   [] { return header(256 * 20, 1) + std::string(20, '\x1f'); }},
        DamageCase{"FlagWithoutData", [] { return header(10, 1); }},
        DamageCase{"GarbageBlock", [] { return header(5000, 1) + std::string(4000, '\xff'); }},
        DamageCase{"CutShort", [] { std::string file = compressedSave(); file.resize(file.size() / 2); return file; }},
        DamageCase{"LastByteMissing", [] { std::string file = compressedSave(); file.pop_back(); return file; }},
        DamageCase{"RawSizeTooLarge",
                   [] {
                     std::string file = compressedSave();
                     // Byte 4 is the lowest byte of the raw size. 100,000 is 0x186A0, so A0
                     // becomes A1 and the header claims 100,001.
                     file[4] = static_cast<char>(file[4] + 1);  // one byte more than the block holds
                     return file;
                   }},
        DamageCase{"RawSizeTooSmall",
                   [] {
                     std::string file = compressedSave();
                     // Here A0 becomes 9F, so the header claims 99,999 and the block holds one
                     // byte more than it admits.
                     file[4] = static_cast<char>(file[4] - 1);
                     return file;
                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(SaveFiles, MissingFileLoadsEmpty) {
  const ReadStream loaded = load("saves/none.sav");
  EXPECT_EQ(loaded.size(), 0u);
}

TEST_F(SaveFiles, LoadedBytesOutliveTheFirstStream) {
  const std::string data = saveLikeBytes(50'000);
  ASSERT_EQ(save("saves/a.sav", streamOf(data)), 0);
  std::optional<ReadStream> first(load("saves/a.sav"));
  // The second stream shares the owner of the first and points at the same bytes. The reset below
  // must therefore leave them alive.
  ReadStream second(first->owner(), first->data(), first->size());
  first.reset();
  EXPECT_EQ(textOf(second), data);
}

TEST_F(SaveFiles, AFailedSaveKeepsTheOldFile) {
  torvo::test::writeFile(dir / "saves/slot.sav", "old save");
  fs::create_directories(dir / "saves/folder.sav");
  ASSERT_EQ(virtualFileSystem->list("saves/", nullptr, nullptr), 0);

  torvo::test::CaptureLog log;
  WriteStream unfaithful = streamOf("half written");
  unfaithful.setFailed();
  // The incomplete stream is refused and reported, and the old save stays in place.
  EXPECT_EQ(save("saves/slot.sav", unfaithful), -1);
  EXPECT_TRUE(log.contains("Not saving saves/slot.sav: the stream's content is incomplete"));
  EXPECT_EQ(onDisk("saves/slot.sav"), "old save");

  // A folder in the way: the rename fails, and the folder stays.
  EXPECT_EQ(save("saves/folder.sav", streamOf("data")), -1);
  EXPECT_TRUE(fs::is_directory(dir / "saves/folder.sav"));
}

}  // namespace
}  // namespace torvo::file::test
