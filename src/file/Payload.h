#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// The outer format of save files: the magic "VROT", the raw size (u32), a flag (u8, 1 when the
// data is one LZ4 block) and the data, which runs to the end of the file. Data of more than 4096
// bytes is compressed with LZ4's default block compression; smaller data is stored as it is.
//
//   offset 0  "VROT"
//   offset 4  rawSize      little-endian u32
//   offset 8  compressed   0 or 1
//   offset 9  data         rawSize bytes, or an LZ4 block that decompresses to rawSize bytes
//
// A file read back is outside input: sizes in the header are checked against the bytes that are
// really there before anything is allocated or copied.
namespace torvo::file {

inline constexpr uint32_t PayloadMagic = 0x544F5256;  // "VROT" read as a little-endian u32
inline constexpr uint64_t PayloadHeaderSize = 9;
inline constexpr uint64_t CompressAbove = 4096;

// An owned block of bytes.
struct Bytes {
  std::unique_ptr<std::byte[]> data;
  uint64_t size = 0;

  std::span<const std::byte> span() const { return {data.get(), size}; }
};

// The payload of `data`. Data larger than a u32 can describe cannot be saved: the result is empty
// (size 0) and the caller reports the failure.
Bytes encodePayload(std::span<const std::byte> data);

// What a file's content stands for: the bytes a stream over it covers, and the block that keeps
// them alive (the file's own buffer, or the decompressed data).
struct Unwrapped {
  std::shared_ptr<const void> owner;
  const std::byte* data = nullptr;
  uint64_t size = 0;
};

// Unwraps a file: a payload gives its data, any other file (shorter than the header or without the
// magic) is its own content. A damaged payload gives an empty result and a logged error naming
// `path`: a raw size that the bytes present cannot hold, a block that does not decompress to
// exactly the raw size, or a file cut short.
Unwrapped unwrapPayload(std::string_view path, std::shared_ptr<const std::byte> file, uint64_t size);

}  // namespace torvo::file
