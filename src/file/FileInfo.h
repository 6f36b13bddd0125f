#pragma once

#include <cstdint>
#include <string>

namespace torvo::file {

// What callers learn about one file: its bare name (or its whole virtual path, from a listing by
// pattern), its size in bytes and its last write in seconds since 1970 UTC.
struct FileInfo {
  std::string name;
  uint64_t size = 0;
  int64_t modifiedTime = 0;

  friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

}  // namespace torvo::file
