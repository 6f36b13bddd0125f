#pragma once

#include "FileFixture.h"

#include "base/stream/DataStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace torvo::file::test {

// The process's file system over a fresh working folder, with "saves/" mounted as the game mounts
// it; the engine's file functions work on it.
class SaveFileFixture : public testing::Test {
protected:
  void SetUp() override {
    virtualFileSystem = std::make_shared<VirtualFileSystem>();
    ASSERT_EQ(virtualFileSystem->mount("saves/", "saves/", 1, static_cast<uint64_t>(-1)), 0);
  }
  void TearDown() override { virtualFileSystem.reset(); }

  std::string onDisk(std::string_view name) const { return torvo::test::readFile(dir / name); }

  torvo::test::TempDir dir;
  torvo::test::ScopedWorkingDirectory workingFolder{dir.path()};
};

inline WriteStream streamOf(std::string_view bytes) {
  WriteStream stream;
  stream.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return stream;
}

inline std::string textOf(const ReadStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

// Bytes that compress like a save does: repeated records with a counter in them.
inline std::string saveLikeBytes(size_t size) {
  std::string bytes;
  bytes.reserve(size + 32);
  for (uint32_t i = 0; bytes.size() < size; ++i) bytes += "entity " + std::to_string(i % 977) + " wheat;";
  bytes.resize(size);
  return bytes;
}

}  // namespace torvo::file::test
