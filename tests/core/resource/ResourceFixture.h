#pragma once

#include "core/resource/Resource.h"
#include "file/FileAsync.h"
#include "file/VirtualFileSystem.h"
#include "gpu/Gpu.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace torvo::test {

// A data folder of its own mounted as the file system's root, the recording GPU back end, and
// the loader's tables emptied before and after.
class ResourceFixture : public testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "data");
    files = std::make_shared<file::VirtualFileSystem>();
    ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
    file::virtualFileSystem = files;
    gpu::Init init;
    init.backend = gpu::Backend::Recording;
    ASSERT_TRUE(gpu::init(init));
    resource::reset();
  }
  void TearDown() override {
    file::waitAll();
    resource::reset();
    gpu::shutdown();
    file::virtualFileSystem.reset();
  }

  // Writes a file under data/ and has the file system see it.
  void write(const std::string& path, std::string_view content) {
    dir.write("data/" + path, content);
    files->clear();
    ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
  }
  void copyFixture(const std::string& fixture, const std::string& path) {
    std::filesystem::create_directories((dir / "data" / path).parent_path());
    std::filesystem::copy_file(sourceDirectory() / "tests/fixtures" / fixture, dir / "data" / path,
                               std::filesystem::copy_options::overwrite_existing);
    files->clear();
    ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
  }

  TempDir dir;
  ScopedWorkingDirectory workingFolder{dir.path()};
  std::shared_ptr<file::VirtualFileSystem> files;
};

}  // namespace torvo::test
