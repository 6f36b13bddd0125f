#include "file/DirectoryWatcher.h"

#include "base/Module.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include <sys/inotify.h>
#include <unistd.h>

namespace torvo::watcher {

namespace fs = std::filesystem;

namespace {

// Folder events watched: file creation, removal and renames, and a file closed after writing (an
// open log file being appended to reports nothing).
constexpr uint32_t FolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR;

// True when `path` is `root` or lies below it.
bool isInside(std::string_view path, std::string_view root) {
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

// One watched tree and the number of loader handles that share it.
struct Request {
  std::string root;  // canonical
  int holders = 0;
};

uint64_t nextSerial = 1;

// The process's watcher: one inotify descriptor, a watch per folder of every watched tree.
class Watcher {
public:
  Watcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), serial_(nextSerial++) {}
  ~Watcher() {
    if (fd_ >= 0) close(fd_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  bool valid() const { return fd_ >= 0; }
  uint64_t serial() const { return serial_; }

  // The request covering the folder, a new one when none does; null when it cannot be watched.
  Request* watch(const std::string& folder) {
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error || !fs::is_directory(canonical, error)) return nullptr;
    const std::string root = canonical.string();
    for (const std::unique_ptr<Request>& request : requests_) {
      if (isInside(root, request->root)) {
        ++request->holders;
        return request.get();
      }
    }
    if (!addTree(root)) return nullptr;
    requests_.push_back(std::make_unique<Request>(Request{root, 1}));
    return requests_.back().get();
  }

  // A handle let its request go; the last one stops the watches that no other request covers.
  void release(Request* request) {
    if (--request->holders > 0) return;
    const std::string root = request->root;
    std::erase_if(requests_, [&](const std::unique_ptr<Request>& other) { return other.get() == request; });
    for (auto it = folders_.begin(); it != folders_.end();) {
      auto current = it++;
      if (isInside(current->second, root) && !isWatched(current->second)) {
        inotify_rm_watch(fd_, current->first);
        folders_.erase(current);
      }
    }
  }

  int64_t poll(std::vector<FileChange>& changes) {
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t length;
    do length = read(fd_, buffer, sizeof buffer);
    while (length < 0 && errno == EINTR);
    if (length <= 0) return -1;

    const size_t first = changes.size();
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      handle(*event, changes);
    }
    // One report per file and batch: an editor's second write of a file, or a creation followed
    // by its first write, adds nothing. Every file changed is still reported.
    std::vector<FileChange> batch(std::make_move_iterator(changes.begin() + first),
                                  std::make_move_iterator(changes.end()));
    changes.resize(first);
    for (FileChange& change : batch) {
      const bool seen = std::any_of(changes.begin() + first, changes.end(),
                                    [&](const FileChange& earlier) { return earlier.diskPath == change.diskPath; });
      if (!seen) changes.push_back(std::move(change));
    }
    return 0;
  }

private:
  bool isWatched(const std::string& folder) const {
    return std::any_of(requests_.begin(), requests_.end(),
                       [&](const std::unique_ptr<Request>& request) { return isInside(folder, request->root); });
  }

  // Watches a folder and every folder below it; false when the folder itself cannot be watched.
  // Files found below it are listed in `files` when asked for.
  bool addTree(const std::string& root, std::vector<std::string>* files = nullptr) {
    if (!addFolder(root)) return false;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::error_code typeError;
      if (it->is_symlink(typeError)) {
        it.disable_recursion_pending();
      } else if (it->is_directory(typeError)) {
        addFolder(it->path().string());
      } else if (files != nullptr && it->is_regular_file(typeError)) {
        files->push_back(it->path().string());
      }
    }
    return true;
  }

  bool addFolder(const std::string& folder) {
    const int wd = inotify_add_watch(fd_, folder.c_str(), FolderEvents);
    if (wd < 0) return false;
    folders_[wd] = folder;
    return true;
  }

  void removeTree(const std::string& root) {
    for (auto it = folders_.begin(); it != folders_.end();) {
      auto current = it++;
      if (!isInside(current->second, root)) continue;
      inotify_rm_watch(fd_, current->first);
      folders_.erase(current);
    }
  }

  void handle(const inotify_event& event, std::vector<FileChange>& changes) {
    if (event.mask & IN_IGNORED) {
      folders_.erase(event.wd);
      return;
    }
    const auto folder = folders_.find(event.wd);
    if (folder == folders_.end() || event.len == 0) return;  // an overflow, or the folder itself
    std::string path = folder->second + '/' + event.name;

    if (event.mask & IN_ISDIR) {
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        // Files may have arrived before the new folder was watched: report what is there.
        std::vector<std::string> files;
        addTree(path, &files);
        for (std::string& file : files) changes.push_back({std::move(file), ChangeKind::Created});
      } else if (event.mask & IN_MOVED_FROM) {
        removeTree(path);
      }
      changes.push_back({std::move(path), ChangeKind::Modified});
      return;
    }
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) changes.push_back({std::move(path), ChangeKind::Created});
    else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) changes.push_back({std::move(path), ChangeKind::Removed});
    else if (event.mask & IN_CLOSE_WRITE) changes.push_back({std::move(path), ChangeKind::Modified});
  }

  int fd_;
  uint64_t serial_;
  std::vector<std::unique_ptr<Request>> requests_;
  absl::flat_hash_map<int, std::string> folders_;  // watch descriptor -> canonical folder
};

std::mutex watcherMutex;
std::unique_ptr<Watcher> instance;

}  // namespace

// A loader's share of a watched tree.
class DirectoryWatcher {
public:
  DirectoryWatcher(Request* request, uint64_t serial) : request_(request), serial_(serial) {}
  ~DirectoryWatcher() {
    std::lock_guard lock(watcherMutex);
    // A handle that outlives its watcher (stopped, perhaps started again) has nothing to release.
    if (instance && instance->serial() == serial_) instance->release(request_);
  }
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

private:
  Request* request_;
  uint64_t serial_;
};

int64_t watch(const std::string& folder, std::shared_ptr<DirectoryWatcher>& handle) {
  std::shared_ptr<DirectoryWatcher> watched;
  {
    std::lock_guard lock(watcherMutex);
    if (!instance || !instance->valid()) return -1;
    Request* request = instance->watch(folder);
    if (request == nullptr) return -1;
    watched = std::make_shared<DirectoryWatcher>(request, instance->serial());
  }
  handle = std::move(watched);  // a handle replaced here releases its watch outside the lock
  return 0;
}

int64_t poll(std::vector<FileChange>& changes) {
  std::lock_guard lock(watcherMutex);
  if (!instance || !instance->valid()) return -1;
  return instance->poll(changes);
}

void start() {
  std::lock_guard lock(watcherMutex);
  instance = std::make_unique<Watcher>();
}

void stop() {
  std::unique_ptr<Watcher> closing;
  std::lock_guard lock(watcherMutex);
  closing = std::move(instance);
}

}  // namespace torvo::watcher

namespace torvo::modules {
Module DirectoryWatcher("DirectoryWatcher", {}, watcher::start, watcher::stop);
}  // namespace torvo::modules
