#pragma once

#include "file/FileInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Walks and queries over the virtual file system, for code that looks for its data by folder.
namespace torvo::file {

class IVirtualFileSystem;

// Called per file with its virtual path, its record (bare name) and the walk's user value; a
// nonzero result stops the walk.
using FileCallback = std::function<int64_t(const std::string& path, const FileInfo& info, uint64_t user)>;
// Called per directory (path with a trailing '/') before its files; nonzero stops the walk.
using DirectoryCallback = std::function<int64_t(const std::string& path, uint64_t user)>;

// `enumerate` flag: descend into subdirectories.
inline constexpr uint64_t Recursive = 1;

// Breadth first from `start` (a directory, with or without its trailing '/'): every file of a
// directory is reported before any file of its subdirectories, each directory's files and
// subdirectories in name order. Files whose names do not match `pattern` are skipped. 0 when the
// walk ran to its end, -1 when a listing failed or a callback stopped it. Each listing takes the
// file system's lock once; callbacks run without it.
int64_t enumerate(IVirtualFileSystem& fileSystem, std::string_view start, const FileCallback& onFile,
                  uint64_t user = 0, std::optional<std::string_view> pattern = std::nullopt, uint64_t flags = 0,
                  const DirectoryCallback& onDirectory = {}, uint64_t directoryUser = 0);

// Whole-name wildcard match, letters compared without case: '*' any run, '?' one character.
bool matchesPattern(std::string_view pattern, std::string_view name);

// Every file below `directory`, at any depth, whose name matches; names are whole virtual paths.
std::vector<FileInfo> getFiles(std::string_view directory, std::string_view pattern);
// The files of that one directory, by bare name.
std::vector<FileInfo> getFiles(std::string_view directory);

// True for a file the file system knows, and for a path that is a folder relative to the working
// folder and can be listed.
bool exists(std::string_view path);

// The path without its first component: "data/textures/a.png" -> "textures/a.png", "a.png" -> "".
std::string stripRoot(std::string_view path);

// Disk changes the change feed skips: folders and the temporary files of atomic saves (".tmp").
bool isIgnoredChange(const std::string& diskPath);

}  // namespace torvo::file
