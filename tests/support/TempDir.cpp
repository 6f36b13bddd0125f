/*
 * Gives a test its own folder, whole-file reads and writes, and a scoped change of working folder.
 * Constructors set things up and destructors undo them, taking error codes so that a failed
 * clean-up does not throw.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace torvo::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device device;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    path_ = base / ("torvo-test-" + std::to_string(getpid()) + "-" + std::to_string(device()));
    // False when the folder already exists, so a name that is taken leads to another try with a
    // new number.
    if (fs::create_directories(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // A test may have taken rights away from the folder; without them its entries could not be
  // deleted.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
}

fs::path TempDir::write(std::string_view name, std::string_view content) const {
  const fs::path file = path_ / name;
  writeFile(file, content);
  return file;
}

std::string TempDir::read(std::string_view name) const { return readFile(path_ / name); }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, std::string_view content) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const fs::path& path) : previous_(fs::current_path()) {
  fs::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code error;
  fs::current_path(previous_, error);
}

}  // namespace torvo::test
