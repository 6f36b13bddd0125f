/*
 * Reads, writes and watches the files of one disk folder with POSIX calls. Writes pass through
 * store, which logs the failed step and turns a WriteResult into 0 or -1. writeFile and
 * writeFileAtomic share writeWhole, but only the atomic one waits for the disk and finishes with a
 * rename.
 */
#include "file/DiskFileLoader.h"

#include "base/log/Log.h"
#include "file/DirectoryWatcher.h"
#include "file/Paths.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace torvo::file {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Closes the descriptor unless it was handed on.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the error that only the close may show.
  bool close() {
    const int fd = fd_;
    // The member is cleared before closing so that the destructor cannot close the same number
    // again, which another thread may have been given meanwhile.
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};

bool writeAll(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes: if 4 of 10 are written, the loop goes on with the
    // remaining 6.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

// Writes the bytes to a new or truncated file; `sync` also waits until the disk holds them.
WriteResult writeWhole(const std::string& path, std::span<const std::byte> bytes, bool sync) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return {WriteStep::Open, lastError()};
  // The error is captured while building the result, before the destructor's close can change
  // errno.
  if (!writeAll(file.get(), bytes) || (sync && ::fsync(file.get()) != 0)) return {WriteStep::Write, lastError()};
  if (!file.close()) return {WriteStep::Write, lastError()};
  return {};
}

using Writer = WriteResult (*)(const std::string&, std::span<const std::byte>);

// 0, or -1 with the failed step logged.
int64_t store(Writer writer, const char* what, const std::string& path, std::span<const std::byte> bytes) {
  const WriteResult result = writer(path, bytes);
  if (result) return 0;
  LOG_WARN << what << " " << path << " failed to " << stepName(result.failedStep) << ": "
           << result.error.message();
  return -1;
}

}  // namespace

DiskFileLoader::DiskFileLoader(std::string root, uint64_t priority, uint64_t mode)
    : root_(std::move(root)), priority_(priority), mode_(mode) {}

DiskFileLoader::~DiskFileLoader() = default;

std::shared_ptr<DiskFileLoader> DiskFileLoader::forSubfolder(const IFileLoader& parent, std::string_view name) {
  return std::make_shared<DiskFileLoader>(joinPath(parent.root(), name) + '/', parent.priority(), parent.mode());
}

int64_t DiskFileLoader::read(std::string_view name, std::span<std::byte> buffer) {
  FileDescriptor file(::open(joinPath(root_, name).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return -1;
  // Reads exactly the buffer's length, so the caller's size decides how much of the file is
  // fetched; an empty buffer only checks that the file opens.
  while (!buffer.empty()) {
    const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return -1;  // an error, or the file is shorter than recorded
    buffer = buffer.subspan(static_cast<size_t>(count));
  }
  return 0;
}

int64_t DiskFileLoader::write(std::string_view name, std::span<const std::byte> bytes) {
  return store(writeFile, "Writing", joinPath(root_, name), bytes);
}

int64_t DiskFileLoader::saveAtomic(std::string_view name, std::span<const std::byte> bytes) {
  return store(writeFileAtomic, "Saving", joinPath(root_, name), bytes);
}

void DiskFileLoader::watch() {
  // A handle already held is kept, so repeated scans do not register again; after a failure it
  // stays empty and the next call tries once more.
  if (!watchHandle_) watcher::watch(root_, watchHandle_);
}

WriteResult writeFile(const std::string& path, std::span<const std::byte> bytes) {
  return writeWhole(path, bytes, false);
}

WriteResult writeFileAtomic(const std::string& target, std::span<const std::byte> bytes) {
  // The temporary file sits beside the target because rename replaces a file in one step only
  // within the same file system.
  const std::string temporary = target + ".tmp";
  // The data must reach the disk before the rename; otherwise a power loss could leave the
  // target's name on incomplete content.
  WriteResult result = writeWhole(temporary, bytes, true);
  if (result && ::rename(temporary.c_str(), target.c_str()) != 0) result = {WriteStep::Rename, lastError()};
  // If opening failed, this call wrote nothing, so whatever has the temporary name is left alone.
  if (!result && result.failedStep != WriteStep::Open) ::unlink(temporary.c_str());
  return result;
}

const char* stepName(WriteStep step) {
  switch (step) {
    case WriteStep::None: return "finish";
    case WriteStep::Open: return "open";
    case WriteStep::Write: return "write";
    case WriteStep::Rename: return "rename";
  }
  return "finish";
}

}  // namespace torvo::file
