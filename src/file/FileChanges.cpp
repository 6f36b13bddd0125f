/*
 * Turns one batch of disk changes from the watcher into virtual paths and passes them on. A first
 * pass over the batch marks the parents of changed folders dirty; a second refreshes each
 * remaining file in the file system and then calls the listeners, so they run after the stale
 * state is dropped.
 */
#include "file/FileChanges.h"

#include "base/log/Log.h"
#include "file/DirectoryWatcher.h"
#include "file/FileQueries.h"
#include "file/Paths.h"
#include "file/VirtualFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace torvo::file {
namespace {

struct ListenerEntry {
  ChangeListener listener;
  void* context;
};

std::vector<ListenerEntry>& changeListeners() {
  static std::vector<ListenerEntry> listeners;
  return listeners;
}

// Holds canonical disk paths, which processChanges compares with the watcher's paths as exact
// text.
std::vector<std::string>& ignoredFiles() {
  static std::vector<std::string> files;
  return files;
}

// "a/b/c" -> "a/b/", "c" -> "" (the root).
std::string parentDirectory(const std::string& virtualPath) {
  const size_t slash = virtualPath.rfind('/');
  return slash == std::string::npos ? std::string() : virtualPath.substr(0, slash + 1);
}

}  // namespace

void addChangeListener(ChangeListener listener, void* context) { changeListeners().push_back({listener, context}); }

void ignoreChangesTo(const std::string& diskPath) {
  std::error_code error;
  // The weak form also accepts a path whose last parts do not exist yet, so a file can be
  // registered before it is first written.
  const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(diskPath, error), error);
  if (!error) ignoredFiles().push_back(path.string());
}

int64_t processChanges() {
  std::vector<watcher::FileChange> changes;
  if (watcher::poll(changes) != 0) return 0;
  const std::shared_ptr<VirtualFileSystem> fileSystem = virtualFileSystem;
  if (!fileSystem) return 0;

  // A folder made while the game runs is unknown to the file system until its parent is scanned
  // again; the files reported inside it (before the folder itself) must resolve.
  for (const watcher::FileChange& change : changes) {
    try {
      // A folder passes both tests, since isIgnoredChange is true for folders; a ".tmp" file
      // passes the first and is dropped by the second.
      if (!isIgnoredChange(change.diskPath) || !std::filesystem::is_directory(change.diskPath)) continue;
      std::string virtualFolder;
      if (fileSystem->toVirtualPathFromMounts(change.diskPath, virtualFolder) != 0) continue;
      fileSystem->markDirty(parentDirectory(virtualFolder));
    } catch (const std::filesystem::filesystem_error& error) {
      LOG_WARN << "Folder change " << change.diskPath << " skipped: " << error.what();
    }
  }

  for (const watcher::FileChange& change : changes) {
    std::string virtualPath;
    try {
      if (isIgnoredChange(change.diskPath)) continue;
      if (std::find(ignoredFiles().begin(), ignoredFiles().end(), change.diskPath) != ignoredFiles().end()) continue;
      if (fileSystem->toVirtualPathFromMounts(change.diskPath, virtualPath) != 0) continue;
      fileSystem->refresh(virtualPath);
      fileSystem->markDirty(parentDirectory(virtualPath));
    } catch (const std::filesystem::filesystem_error& error) {
      // One unreadable path costs only its own change: its listeners are not called and the loop
      // goes on with the next.
      LOG_WARN << "File change " << change.diskPath << " skipped: " << error.what();
      continue;
    }
    // This runs outside the try block, so an error raised by a listener is not logged as a skipped
    // change but leaves processChanges.
    for (const ListenerEntry& entry : changeListeners()) entry.listener(entry.context, virtualPath);
  }
  return 0;
}

}  // namespace torvo::file
