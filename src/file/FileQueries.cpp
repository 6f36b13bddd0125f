/*
 * Answers questions about files by folder, name pattern or path. The recursive search is built on
 * the directory walk, which filters names with the wildcard matcher, while the single-folder
 * listing asks the file system directly. The change feed uses the last function here to drop
 * folders and temporary files.
 */
#include "file/FileQueries.h"

#include "file/Paths.h"
#include "file/VirtualFileSystem.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>

namespace torvo::file {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

int64_t enumerate(IVirtualFileSystem& fileSystem, std::string_view start, const FileCallback& onFile, uint64_t user,
                  std::optional<std::string_view> pattern, uint64_t flags, const DirectoryCallback& onDirectory,
                  uint64_t directoryUser) {
  std::deque<std::string> queue;
  queue.emplace_back(start);
  // An empty start stays empty and names the root; "data" becomes "data/", so names can be
  // appended directly.
  if (!queue.back().empty() && queue.back().back() != '/') queue.back().push_back('/');

  std::vector<FileInfo> files;
  std::vector<std::string> directories;
  while (!queue.empty()) {
    const std::string directory = std::move(queue.front());
    queue.pop_front();
    if (fileSystem.list(directory, &files, &directories) != 0) return -1;
    // Listings follow the file system's hash order, which differs from run to run: walk by name so
    // what is loaded from a folder (prefabs and their ids among it) comes in the same order each time.
    std::sort(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
    std::sort(directories.begin(), directories.end());
    if (onDirectory && onDirectory(directory, directoryUser) != 0) return -1;
    for (const FileInfo& file : files) {
      if (pattern && !matchesPattern(*pattern, file.name)) continue;
      if (onFile(directory + file.name, file, user) != 0) return -1;
    }
    if (flags & Recursive) {
      // Children go to the back of the queue, which makes the walk breadth first: "ui" found in
      // "data/" is queued as "data/ui/" behind the directories already waiting.
      for (const std::string& name : directories) queue.push_back(directory + name + '/');
    }
  }
  return 0;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  constexpr size_t unset = std::string_view::npos;
  size_t p = 0, n = 0;
  // The retry point: the pattern position just after the last '*', and the next name position from
  // which to try the rest of the pattern.
  size_t starPattern = unset, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      if (++p == pattern.size()) return true;
      starPattern = p;
      starName = n + 1;
    } else if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (starPattern == unset) {
      return false;
    } else {
      // Let the last '*' take one more character and try again after it.
      p = starPattern;
      // For "*.lua" and "a.lua.lua", the first ".lua" matches but name characters remain, so the
      // tries restart at positions 2, 3, 4 and 5; the one at 5 reaches the end of both. Only the
      // last '*' needs retrying.
      n = starName++;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Leftover stars match nothing, so "a*" accepts "a", while "a?" still has its '?' unused and is
  // refused.
  return p == pattern.size();
}

std::vector<FileInfo> getFiles(std::string_view directory, std::string_view pattern) {
  std::vector<FileInfo> found;
  if (!virtualFileSystem) return found;
  // The walk's result is not looked at: if a listing fails partway, the files gathered before it
  // are still returned.
  enumerate(
      *virtualFileSystem, directory,
      [&found](const std::string& path, const FileInfo& info, uint64_t) {
        found.push_back({path, info.size, info.modifiedTime});
        return int64_t{0};
      },
      0, pattern, Recursive);
  return found;
}

std::vector<FileInfo> getFiles(std::string_view directory) {
  std::vector<FileInfo> found;
  if (virtualFileSystem && virtualFileSystem->list(directory, &found, nullptr) != 0) found.clear();
  return found;
}

bool exists(std::string_view path) {
  if (!virtualFileSystem) return false;
  if (virtualFileSystem->getFileInfo(path) == 0) return true;
  // The disk query raises on errors other than "not found", so this function can throw.
  return fs::is_directory(queryDisk(std::string(path), "exists")) && virtualFileSystem->list(path, nullptr, nullptr) == 0;
}

std::string stripRoot(std::string_view path) {
  const fs::path whole(path);
  const fs::path parent = whole.parent_path();
  // Ends the recursion by dropping the first component: "data/textures/a.png" goes down to "data",
  // which gives "", and the way back appends "textures" and "a.png".
  if (parent.empty() || parent == "/") return {};
  return (fs::path(stripRoot(parent.native())) / whole.filename()).generic_string();
}

bool isIgnoredChange(const std::string& diskPath) {
  // A path already deleted is no longer a folder on disk, so only its extension decides.
  if (fs::is_directory(queryDisk(diskPath, "isIgnoredChange"))) return true;
  return fs::path(diskPath).extension() == ".tmp";
}

}  // namespace torvo::file
