#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Change notifications for the folders the file system mounts with the watch bit, over inotify.
// A watched folder is watched with everything below it: a watch per folder, new folders added as
// they appear. Folders that lie inside an already watched one share its watch. Changes name files
// by their canonical disk paths; the file system maps them to virtual paths.
//
// Lock order: the file system's mutex (held by every `watch` and every handle release, which
// happen inside file-system operations) before the watcher's own mutex (held by `poll` too).
namespace torvo::watcher {

// What happened to a file, as the disk reported it.
enum class ChangeKind : uint32_t { Created = 0, Removed = 1, Modified = 2 };

struct FileChange {
  std::string diskPath;  // canonical
  ChangeKind kind = ChangeKind::Modified;
};

// A watched folder as one disk loader holds it; the watch ends when the last holder lets it go.
class DirectoryWatcher;

// Registers `folder` (as the loader names it) and makes `handle` refer to its watch: 0, or -1 when
// the folder cannot be watched (the handle is left as it was) or the watcher is not running.
int64_t watch(const std::string& folder, std::shared_ptr<DirectoryWatcher>& handle);

// Appends the changes of one batch of notifications, without waiting: 0 when a batch was read, -1
// when there was none. A file changed several times in one batch is reported once; a file saved in
// two writes usually arrives as one batch.
int64_t poll(std::vector<FileChange>& changes);

// The DirectoryWatcher module's start and stop.
void start();
void stop();

}  // namespace torvo::watcher
