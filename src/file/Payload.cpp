/*
 * Wraps save data in a nine-byte header, compressing large data with LZ4, and turns a file's
 * content back into the bytes it stands for. encodePayload writes the header numbers with putU32
 * and unwrapPayload reads them with getU32, so both must agree on the offsets. Content without the
 * magic passes through unchanged, while a payload whose sizes do not add up ends in damaged, which
 * logs the reason and yields an empty result.
 */
#include "file/Payload.h"

#include "base/log/Log.h"

#include <lz4.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace torvo::file {
namespace {

// An LZ4 block never expands its input more than 255 times: a match length grows by at most 255
// per byte of the block.
constexpr uint64_t MaxLz4Ratio = 255;

void putU32(std::byte* out, uint32_t value) {
  // Shifting makes the byte order independent of the machine: 4097 (0x1001) is stored as 01 10 00
  // 00.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::byte>(value >> (8 * i));
}

uint32_t getU32(const std::byte* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

Unwrapped damaged(std::string_view path, std::string_view why) {
  LOG_WARN << "Damaged save file " << path << ": " << why;
  return {};
}

}  // namespace

Bytes encodePayload(std::span<const std::byte> data) {
  const uint64_t rawSize = data.size();
  if (rawSize > UINT32_MAX) return {};
  const bool compress = rawSize > CompressAbove;
  // The block is compressed straight behind the header; the buffer also holds the data itself in
  // case the compressor gives up. A bound of 0 means the data is too large for LZ4.
  const int bound = compress && rawSize <= INT_MAX ? LZ4_compressBound(static_cast<int>(rawSize)) : 0;
  Bytes payload;
  // The memory starts uninitialised, so bytes past payload.size carry no meaning.
  payload.data = std::make_unique_for_overwrite<std::byte[]>(PayloadHeaderSize + std::max<uint64_t>(rawSize, bound));
  std::byte* out = payload.data.get();
  putU32(out, PayloadMagic);
  putU32(out + 4, static_cast<uint32_t>(rawSize));

  int compressedSize = 0;
  if (compress) {
    if (bound > 0) {
      compressedSize = LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                                            reinterpret_cast<char*>(out + PayloadHeaderSize),
                                            static_cast<int>(rawSize), bound);
    }
    // A logged save size of 0 means LZ4 gave no block and the data is stored as it is.
    LOG_INFO << "Saving file with save size=" << static_cast<int64_t>(compressedSize) << " and uncompressed=" << rawSize;
  }
  if (compressedSize > 0) {
    out[8] = std::byte{1};
    payload.size = PayloadHeaderSize + static_cast<uint64_t>(compressedSize);
  } else {
    out[8] = std::byte{0};
    if (rawSize > 0) std::memcpy(out + PayloadHeaderSize, data.data(), rawSize);
    payload.size = PayloadHeaderSize + rawSize;
  }
  return payload;
}

Unwrapped unwrapPayload(std::string_view path, std::shared_ptr<const std::byte> file, uint64_t size) {
  const std::byte* bytes = file.get();
  // The size is tested first, so the magic is not read past the end of a short file.
  if (size < PayloadHeaderSize || getU32(bytes) != PayloadMagic) return {std::move(file), bytes, size};

  const uint64_t rawSize = getU32(bytes + 4);
  const bool compressed = bytes[8] != std::byte{0};
  const std::byte* data = bytes + PayloadHeaderSize;
  const uint64_t present = size - PayloadHeaderSize;
  if (!compressed) {
    // Bytes beyond the recorded size are ignored: with 10 present and a raw size of 8, the result
    // covers 8.
    if (rawSize > present) return damaged(path, "the data is shorter than its recorded size");
    return {std::move(file), data, rawSize};
  }

  // LZ4 takes int sizes, and bounding `present` first keeps the product from overflowing. 20
  // compressed bytes can stand for at most 5100.
  if (present == 0 || present > INT_MAX || rawSize > INT_MAX || rawSize > present * MaxLz4Ratio) {
    return damaged(path, "the recorded size does not fit the compressed data");
  }
  std::shared_ptr<std::byte[]> raw;
  try {
    raw = std::shared_ptr<std::byte[]>(new std::byte[rawSize]);
  } catch (const std::bad_alloc&) {
    return damaged(path, "no memory for the recorded size");
  }
  const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(raw.get()),
                                           static_cast<int>(present), static_cast<int>(rawSize));
  if (produced < 0 || static_cast<uint64_t>(produced) != rawSize) {
    return damaged(path, "the compressed data is damaged or cut short");
  }
  // Taken before the move, which leaves `raw` empty.
  const std::byte* start = raw.get();
  return {std::move(raw), start, rawSize};
}

}  // namespace torvo::file
