#pragma once

#include "file/FileInfo.h"
#include "file/FileLoader.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/string_view.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The tree of virtual directories behind the virtual file system. Nothing here locks: every call
// runs inside a file-system operation that holds its mutex.
namespace torvo::file {

// The maps' own view type (Debian's abseil has its own string_view), for lookups without a copy.
inline absl::string_view mapKey(std::string_view name) { return {name.data(), name.size()}; }

// One file of a virtual directory and the loader (mounted folder) that provides it.
struct FileEntry {
  std::string name;
  uint64_t size = 0;
  int64_t modifiedTime = 0;  // seconds since 1970 UTC
  uint64_t priority = 0;     // of the mount that provided the file
  std::shared_ptr<IFileLoader> loader;
};

// One virtual directory. Its loader is the strongest mounted folder that provides it; weaker ones
// were merged into its entries when they were attached. A dirty node is filled from its loader's
// folder by the next scan, which a lookup passing through it starts.
class DirectoryNode {
public:
  DirectoryNode() = default;
  DirectoryNode(const DirectoryNode&) = delete;
  DirectoryNode& operator=(const DirectoryNode&) = delete;

  DirectoryNode* findChild(std::string_view name);
  // The child of that name, created empty (no loader, clean) when missing.
  DirectoryNode& child(std::string_view name);
  FileEntry* findFile(std::string_view name);

  // Makes the node dirty and sets its loader; logs when the node was dirty already.
  void setLoader(std::shared_ptr<IFileLoader> loader);
  // Offers a mounted folder: a weaker one is merged into the entries at once and the node keeps
  // its loader; a stronger one becomes the loader and is merged at the next scan. 0 or -1.
  int64_t attachLoader(std::shared_ptr<IFileLoader> loader);
  // Fills a dirty node from its loader's folder: 0, or -1 when the folder is missing. Disk errors
  // raise std::filesystem::filesystem_error.
  int64_t scan();

  // Adds a file, or lets it override the existing one by priority, then time, then loader rank.
  void insertEntry(FileEntry entry);
  // A deletion marker removes weaker files and directories named exactly as the marker itself.
  void removeMarked(const FileEntry& marker);
  // Removes every file weaker than `priority` below this node and the directories left empty;
  // true when the node is empty.
  bool pruneBelow(uint64_t priority);

  bool isDirty() const { return dirty_.load(); }
  void markDirty() { dirty_.store(true); }
  // Drops every entry, child and the loader.
  void clear();

  const std::shared_ptr<IFileLoader>& loader() const { return loader_; }

  absl::flat_hash_map<std::string, FileEntry> files;
  absl::flat_hash_map<std::string, std::unique_ptr<DirectoryNode>> directories;

private:
  std::shared_ptr<IFileLoader> loader_;
  std::atomic<bool> dirty_ = false;
};

// The content of one disk folder, one level deep.
struct FolderListing {
  std::vector<FileInfo> files;           // regular files: bare name, size, last write
  std::vector<std::string> directories;  // folder names
};

// Lists a folder, skipping "." and ".."; raises std::filesystem::filesystem_error on disk errors.
void listFolder(const std::string& folder, FolderListing& listing);

// Merges one loader's folder into a node: files by the override rules, deletion markers, and a
// subfolder loader offered to the child of each folder.
class FolderScanner {
public:
  FolderScanner(DirectoryNode& node, std::shared_ptr<IFileLoader> loader)
      : node_(node), loader_(std::move(loader)) {}

  int64_t scan();

private:
  void addFiles(const std::vector<FileInfo>& files);
  void addFile(const FileInfo& file);
  void addDirectories(const std::vector<std::string>& names);

  DirectoryNode& node_;
  std::shared_ptr<IFileLoader> loader_;
};

}  // namespace torvo::file
