#pragma once

#include "file/DirectoryTree.h"
#include "file/FileInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one file system every game-relative name goes through: disk folders mounted into a tree of
// virtual directories, each mount with a priority (compared unsigned: -1 is the highest). Virtual
// paths are relative with '/' between components ('\\' is read as '/'); a directory is named with
// a trailing '/', the root by the empty path; names are compared exactly. A path without a
// trailing '/' given to an operation that addresses a directory means the directory holding its
// last component: list("scripts") lists the root, list("scripts/") lists scripts.
//
// Operations return 0 for success and -1 for failure. Disk errors met while mounting or scanning
// a folder raise std::filesystem::filesystem_error. Every operation holds `fileSystemMutex` for
// its whole run, so worker threads may use the file system like the main thread.
namespace torvo::file {

// The buffer of a read, aligned to 4096 bytes; it belongs to the caller.
struct AlignedRelease {
  void operator()(std::byte* data) const { ::operator delete[](data, std::align_val_t{4096}); }
};
using ReadBuffer = std::unique_ptr<std::byte[], AlignedRelease>;

class IVirtualFileSystem {
public:
  virtual ~IVirtualFileSystem() = default;

  // Mounts a disk folder (its text kept as given) at a virtual directory with `MountMode` bits.
  // A missing folder is created first unless the mode has `MustExist`, which makes it fail.
  virtual int64_t mount(std::string_view mountPoint, const std::string& folder, uint64_t mode, uint64_t priority) = 0;
  // 0 when the path names a file. With a record to fill, a failure is logged.
  virtual int64_t getFileInfo(std::string_view path) = 0;
  virtual int64_t getFileInfo(std::string_view path, FileInfo& info) = 0;
  // The files (bare names) and subdirectory names of a directory; either output may be null.
  virtual int64_t list(std::string_view path, std::vector<FileInfo>* files, std::vector<std::string>* directories) = 0;
  // Writes a file into the strongest mounted folder on its path, creating missing folders there.
  virtual int64_t write(std::string_view path, std::span<const std::byte> bytes) = 0;
  // As write, through a temporary file renamed over the old one: the old file survives a failure.
  virtual int64_t writeAtomic(std::string_view path, std::span<const std::byte> bytes) = 0;
  // Reads a whole file (its size as recorded by the last scan or write) into a new buffer.
  virtual int64_t read(std::string_view path, ReadBuffer& buffer, uint64_t& size) = 0;
  // The whole tree as text, directories in brackets and files with loader, size and time.
  virtual std::string dump() = 0;
  // The disk file that provides a file.
  virtual int64_t getDiskPath(std::string_view path, std::string& diskPath) = 0;
  // Where a write of the file would go (its folders created on disk when `create` is true).
  virtual int64_t getDiskPath(std::string_view path, std::string& diskPath, bool create) = 0;
  // The disk folder a write of the path's last component would go to; a failure is logged.
  virtual int64_t find(std::string_view path, std::string& diskFolder, bool create) = 0;
  // The virtual path of a disk path under a mounted folder.
  virtual int64_t toVirtualPath(std::string_view diskPath, std::string& virtualPath) = 0;
  // Forgets a file; it comes back at the next scan of its directory if it still exists.
  virtual int64_t refresh(std::string_view path) = 0;
  // Has a directory scanned again at its next lookup.
  virtual int64_t markDirty(std::string_view path) = 0;
  // The virtual path of a disk file named by its canonical path, through the mount whose folder
  // holds it most closely ("data/" rather than "." for a file of data/).
  virtual int64_t toVirtualPathFromMounts(std::string_view canonicalPath, std::string& virtualPath) = 0;
  // Drops every mount and entry.
  virtual void clear() = 0;
};

class VirtualFileSystem final : public IVirtualFileSystem {
public:
  int64_t mount(std::string_view mountPoint, const std::string& folder, uint64_t mode, uint64_t priority) override;
  int64_t getFileInfo(std::string_view path) override;
  int64_t getFileInfo(std::string_view path, FileInfo& info) override;
  int64_t list(std::string_view path, std::vector<FileInfo>* files, std::vector<std::string>* directories) override;
  int64_t write(std::string_view path, std::span<const std::byte> bytes) override;
  int64_t writeAtomic(std::string_view path, std::span<const std::byte> bytes) override;
  int64_t read(std::string_view path, ReadBuffer& buffer, uint64_t& size) override;
  std::string dump() override;
  int64_t getDiskPath(std::string_view path, std::string& diskPath) override;
  int64_t getDiskPath(std::string_view path, std::string& diskPath, bool create) override;
  int64_t find(std::string_view path, std::string& diskFolder, bool create) override;
  int64_t toVirtualPath(std::string_view diskPath, std::string& virtualPath) override;
  int64_t refresh(std::string_view path) override;
  int64_t markDirty(std::string_view path) override;
  int64_t toVirtualPathFromMounts(std::string_view canonicalPath, std::string& virtualPath) override;
  void clear() override;

private:
  enum ResolveFlags : uint32_t {
    Create = 1,    // missing directory nodes are created
    NoScan = 2,    // nodes on the way are not scanned
    Writable = 4,  // every directory on the way gets a loader at least as strong as its parent's
  };
  struct Resolved {
    DirectoryNode* node = nullptr;
    FileEntry* entry = nullptr;
  };

  // Walks a path from the root; with `wantEntry` its last component must name a file.
  bool resolve(std::string_view path, uint32_t flags, bool wantEntry, Resolved& out);
  int64_t writeWith(std::string_view path, std::span<const std::byte> bytes, bool atomic);

  struct Mount {
    std::string point;            // virtual directory, "" or ending with '/'
    std::string canonicalFolder;  // without a trailing '/'
  };

  DirectoryNode root_;
  std::vector<Mount> mounts_;
};

// The process's file system, created by the start of the module "FileSystem", and the mutex every
// operation of every instance holds.
extern std::shared_ptr<VirtualFileSystem> virtualFileSystem;
extern std::mutex fileSystemMutex;

}  // namespace torvo::file
