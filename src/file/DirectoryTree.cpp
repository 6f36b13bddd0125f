/*
 * Builds the merged tree of virtual directories from mounted disk folders. attachLoader decides
 * whether a folder is merged at once or left for the next scan; scan hands the node to a
 * FolderScanner, which lists one disk folder, passes its files to insertEntry or removeMarked and
 * offers its subfolders to the child nodes through attachLoader. The dirty flag means that the
 * current loader's folder is not merged yet, so the flag and the loader have to change together.
 */
#include "file/DirectoryTree.h"

#include "base/log/Log.h"
#include "file/DiskFileLoader.h"
#include "file/Paths.h"

#include <cerrno>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace torvo::file {
namespace {

[[noreturn]] void raise(const char* step, const std::string& path, int error) {
  throw std::filesystem::filesystem_error(step, path, std::error_code(error, std::generic_category()));
}

// Seconds since 1970, truncated toward zero.
int64_t secondsOf(const timespec& time) {
  // The kernel rounds tv_sec down and counts nanoseconds upward: 1.5 seconds before 1970 is -2 s
  // plus 500000000 ns, which becomes -1 here.
  int64_t seconds = time.tv_sec;
  if (seconds < 0 && time.tv_nsec > 0) ++seconds;
  return seconds;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

DirectoryNode* DirectoryNode::findChild(std::string_view name) {
  const auto it = directories.find(mapKey(name));
  return it == directories.end() ? nullptr : it->second.get();
}

DirectoryNode& DirectoryNode::child(std::string_view name) {
  auto& slot = directories[mapKey(name)];
  if (!slot) slot = std::make_unique<DirectoryNode>();
  return *slot;
}

FileEntry* DirectoryNode::findFile(std::string_view name) {
  const auto it = files.find(mapKey(name));
  return it == files.end() ? nullptr : &it->second;
}

void DirectoryNode::setLoader(std::shared_ptr<IFileLoader> loader) {
  bool clean = false;
  // A flag that is already set means the old loader's folder was never merged, and replacing the
  // loader loses that scan. attachLoader therefore scans or clears the flag before it calls this.
  if (!dirty_.compare_exchange_strong(clean, true)) LOG_WARN << "BAD BAD BAD";
  loader_ = std::move(loader);
}

int64_t DirectoryNode::attachLoader(std::shared_ptr<IFileLoader> loader) {
  // Equal priority takes this branch too: the loader attached first keeps the node, and
  // insertEntry settles clashes between the files by time and rank.
  if (loader_ && loader_->priority() >= loader->priority()) {
    // Merge the weaker folder now, under the stronger loader's entries; the stronger one's own
    // pending scan stays pending.
    const bool wasDirty = dirty_.exchange(false);
    std::shared_ptr<IFileLoader> stronger = loader_;
    auto restore = [&] {
      // The scan has cleared the flag by now, even if it threw. setLoader sets it again, which is
      // right only when the stronger folder was still waiting for its own scan.
      setLoader(std::move(stronger));
      if (!wasDirty) dirty_.store(false);
    };
    setLoader(std::move(loader));
    int64_t result = -1;
    try {
      result = scan();
    } catch (...) {
      restore();
      throw;
    }
    restore();
    return result;
  }
  // The weaker content still pending goes in first, so that the new loader's entries override it.
  if (scan() != 0) return -1;
  setLoader(std::move(loader));
  return 0;
}

int64_t DirectoryNode::scan() {
  bool dirty = true;
  // Clearing the flag before reading means that a missing folder or a disk error also leaves the
  // node clean; later scans return 0 at once until something marks it dirty.
  if (!dirty_.compare_exchange_strong(dirty, false)) return 0;
  if (!loader_) return 0;
  // The node's loader may be replaced while its folder is merged (a weaker folder is scanned
  // under a stand-in), so the scanner keeps its own reference.
  std::shared_ptr<IFileLoader> loader = loader_;
  std::error_code error;
  if (!std::filesystem::is_directory(loader->root(), error)) return -1;
  // Watching starts before the listing, so a change made while the folder is being read can still
  // be reported.
  if (loader->mode() & MountMode::Watch) loader->watch();
  return FolderScanner(*this, std::move(loader)).scan();
}

void DirectoryNode::insertEntry(FileEntry entry) {
  // An existing entry is left untouched for the comparison; a new name gets an empty one that the
  // last line fills.
  auto [it, inserted] = files.try_emplace(entry.name);
  if (!inserted) {
    const FileEntry& existing = it->second;
    if (entry.priority < existing.priority) return;
    if (entry.priority == existing.priority) {
      // Times within two seconds count as equal, and so does an unknown (negative) one. With an
      // existing time of 100, an entry at 97 loses, one at 103 wins, and one at 98 to 102 loses
      // only to a higher loader rank, so the later arrival wins a full tie.
      const int64_t difference = entry.modifiedTime < 0 || existing.modifiedTime < 0
                                     ? 0
                                     : entry.modifiedTime - existing.modifiedTime;
      if (difference < -2) return;
      if (difference <= 2 && entry.loader->rank() < existing.loader->rank()) return;
    }
  }
  it->second = std::move(entry);
}

void DirectoryNode::removeMarked(const FileEntry& marker) {
  if (const auto it = files.find(marker.name); it != files.end() && it->second.priority < marker.priority) {
    files.erase(it);
  }
  // The directory loses its weaker content even when it stays; it is erased only if nothing is
  // left in it. Entries of the marker's own priority survive.
  if (const auto it = directories.find(marker.name); it != directories.end() && it->second->pruneBelow(marker.priority)) {
    directories.erase(it);
  }
}

bool DirectoryNode::pruneBelow(uint64_t priority) {
  absl::erase_if(files, [priority](const auto& item) { return item.second.priority < priority; });
  // The predicate prunes each child before judging it, so a branch empties from the bottom up and
  // disappears in one pass.
  absl::erase_if(directories, [priority](const auto& item) { return item.second->pruneBelow(priority); });
  return files.empty() && directories.empty();
}

void DirectoryNode::clear() {
  files.clear();
  directories.clear();
  loader_.reset();
  dirty_.store(false);
}

void listFolder(const std::string& folder, FolderListing& listing) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) raise("list folder", folder, errno);
  const int fd = ::dirfd(dir.get());
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // errno must be zero before each call.
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (item == nullptr) {
      if (errno != 0) raise("list folder", folder, errno);
      return;
    }
    const std::string_view name = item->d_name;
    if (isDotName(name)) continue;
    if (item->d_type == DT_DIR) {
      listing.directories.emplace_back(name);
      continue;
    }
    if (item->d_type != DT_REG && item->d_type != DT_LNK && item->d_type != DT_UNKNOWN) continue;
    struct stat status {};
    // Flag 0 follows links, so a link to a folder is listed as a directory. Some file systems
    // report DT_UNKNOWN, and the status settles the type for those as well.
    if (::fstatat(fd, item->d_name, &status, 0) != 0) {
      // A file that went away since the listing, or a link to nothing, is no file.
      if (errno == ENOENT || item->d_type == DT_LNK) continue;
      raise("read file status", joinPath(folder, name), errno);
    }
    if (S_ISREG(status.st_mode)) {
      listing.files.push_back({std::string(name), static_cast<uint64_t>(status.st_size), secondsOf(status.st_mtim)});
    } else if (S_ISDIR(status.st_mode)) {
      listing.directories.emplace_back(name);
    }
  }
}

int64_t FolderScanner::scan() {
  FolderListing listing;
  listing.files.reserve(500);
  listing.directories.reserve(50);
  listFolder(loader_->root(), listing);
  addFiles(listing.files);
  addDirectories(listing.directories);
  return 0;
}

void FolderScanner::addFiles(const std::vector<FileInfo>& files) {
  for (const FileInfo& file : files) {
    if (extensionOf(file.name) == ".zip") continue;
    addFile(file);
  }
}

void FolderScanner::addFile(const FileInfo& file) {
  FileEntry entry{file.name, file.size, file.modifiedTime, loader_->priority(), loader_};
  if (extensionOf(file.name) == ".DELETED") {
    node_.removeMarked(entry);
    if (!(loader_->mode() & MountMode::ListMarkers)) return;
  }
  node_.insertEntry(std::move(entry));
}

void FolderScanner::addDirectories(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name == ".svn" || name == ".git") continue;
    // A child whose loader is at least as strong merges this subfolder now, and so on down the
    // tree; otherwise the child only becomes dirty and waits for its own scan.
    node_.child(name).attachLoader(DiskFileLoader::forSubfolder(*loader_, name));
  }
}

}  // namespace torvo::file
