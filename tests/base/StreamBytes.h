#pragma once

#include "base/stream/DataStream.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace torvo {

// A stream's content as hex bytes separated by blanks ("03 00 00 00 0a"), so a failed comparison
// shows where the bytes differ.
inline std::string hexBytes(const uint8_t* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (i > 0) out += ' ';
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

inline std::string hexBytes(const WriteStream& stream) { return hexBytes(stream.data(), stream.size()); }
inline std::string hexBytes(const std::vector<uint8_t>& bytes) { return hexBytes(bytes.data(), bytes.size()); }

inline std::vector<uint8_t> bytesOf(const WriteStream& stream) {
  return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

}  // namespace torvo
