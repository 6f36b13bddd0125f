#pragma once

#include "file/VirtualFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvo::file::test {

inline std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

// The content of a virtual file, or nothing when it cannot be read.
inline std::optional<std::string> readText(IVirtualFileSystem& files, std::string_view path) {
  ReadBuffer buffer;
  uint64_t size = 0;
  if (files.read(path, buffer, size) != 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(buffer.get()), size);
}

inline void setModifiedTime(const std::filesystem::path& path, int64_t secondsSince1970) {
  const auto time = std::chrono::sys_seconds(std::chrono::seconds(secondsSince1970));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(time));
}

// A fresh file system in an empty working folder of its own, mounted the way the test asks.
class FileFixture : public testing::Test {
protected:
  std::filesystem::path write(std::string_view name, std::string_view content) { return dir.write(name, content); }
  bool onDisk(std::string_view name) const { return std::filesystem::exists(dir / name); }

  torvo::test::TempDir dir;
  torvo::test::ScopedWorkingDirectory workingFolder{dir.path()};
  VirtualFileSystem files;
};

}  // namespace torvo::file::test
