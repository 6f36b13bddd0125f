#include "file/FileChanges.h"

#include "base/Log.h"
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

std::vector<std::string>& ignoredFiles() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

void addChangeListener(ChangeListener listener, void* context) { changeListeners().push_back({listener, context}); }

void ignoreChangesTo(const std::string& diskPath) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(diskPath, error), error);
  if (!error) ignoredFiles().push_back(path.string());
}

int64_t processChanges() {
  std::vector<watcher::FileChange> changes;
  if (watcher::poll(changes) != 0) return 0;
  const std::shared_ptr<VirtualFileSystem> fileSystem = virtualFileSystem;
  if (!fileSystem) return 0;

  for (const watcher::FileChange& change : changes) {
    std::string virtualPath;
    try {
      if (isIgnoredChange(change.diskPath)) continue;
      if (std::find(ignoredFiles().begin(), ignoredFiles().end(), change.diskPath) != ignoredFiles().end()) continue;
      if (fileSystem->toVirtualPathFromMounts(change.diskPath, virtualPath) != 0) continue;
      fileSystem->refresh(virtualPath);
      const size_t slash = virtualPath.rfind('/');
      fileSystem->markDirty(slash == std::string::npos ? std::string() : virtualPath.substr(0, slash + 1));
    } catch (const std::filesystem::filesystem_error& error) {
      LOG_WARN << "File change " << change.diskPath << " skipped: " << error.what();
      continue;
    }
    for (const ListenerEntry& entry : changeListeners()) entry.listener(entry.context, virtualPath);
  }
  return 0;
}

}  // namespace torvo::file
