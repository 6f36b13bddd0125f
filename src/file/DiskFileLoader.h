#pragma once

#include "file/FileLoader.h"

#include <memory>
#include <system_error>

namespace torvo::watcher {
class DirectoryWatcher;
}

namespace torvo::file {

// A loader over one folder of the disk. Mount roots keep the text they were mounted with ("data/",
// "."); roots of subfolder loaders end with '/'.
class DiskFileLoader final : public IFileLoader {
public:
  DiskFileLoader(std::string root, uint64_t priority, uint64_t mode);
  ~DiskFileLoader() override;

  // The loader of a subfolder: root `parent.root()/name/`, the parent's priority and mode.
  static std::shared_ptr<DiskFileLoader> forSubfolder(const IFileLoader& parent, std::string_view name);

  uint32_t rank() const override { return 1; }
  char typeCode() const override { return 'F'; }
  std::string root() const override { return root_; }
  uint64_t priority() const override { return priority_; }
  uint64_t mode() const override { return mode_; }

  int64_t read(std::string_view name, std::span<std::byte> buffer) override;
  int64_t write(std::string_view name, std::span<const std::byte> bytes) override;
  int64_t saveAtomic(std::string_view name, std::span<const std::byte> bytes) override;
  void watch() override;

private:
  std::string root_;
  uint64_t priority_;
  uint64_t mode_;
  std::shared_ptr<watcher::DirectoryWatcher> watchHandle_;
};

// The step at which a disk write failed.
enum class WriteStep : uint8_t { None, Open, Write, Rename };

struct WriteResult {
  WriteStep failedStep = WriteStep::None;
  std::error_code error;

  explicit operator bool() const { return failedStep == WriteStep::None; }
};

// Writes `target` as a whole or not at all: the bytes go to `target` + ".tmp", which is flushed to
// the disk and then renamed over the target. The target is never removed first; on any failure
// the temporary file is removed and the old target stays as it was.
WriteResult writeFileAtomic(const std::string& target, std::span<const std::byte> bytes);

// Creates or truncates `path` and writes the bytes.
WriteResult writeFile(const std::string& path, std::span<const std::byte> bytes);

// "open", "write" or "rename".
const char* stepName(WriteStep step);

}  // namespace torvo::file
