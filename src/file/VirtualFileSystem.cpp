/*
 * Maps virtual paths onto a tree of directory nodes whose loaders stand for disk folders. An
 * operation on a virtual path takes the mutex, walks the tree with resolve and acts on the node or
 * file entry it hands back; flags decide whether the walk scans, creates nodes or attaches loaders
 * for writing. The mutex is not recursive, so code that holds it must not call a public operation.
 * Mounts are recorded twice, as loaders in the tree and as canonical folders in a list, and each
 * record serves its own translation from disk path to virtual path.
 */
#include "file/VirtualFileSystem.h"

#include "base/log/Log.h"
#include "base/Module.h"
#include "file/DiskFileLoader.h"
#include "file/Paths.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace torvo {

namespace file {

namespace fs = std::filesystem;

std::shared_ptr<VirtualFileSystem> virtualFileSystem;
std::mutex fileSystemMutex;

namespace {

using Lock = std::lock_guard<std::mutex>;

// The part after the last '/', the whole path when there is none, and empty for "data/". The
// result views the argument's text, which must outlive it.
std::string_view lastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Paths compared as folders: '\\' reads as '/' and a run of separators counts as one.
std::string folderKey(std::string_view path) {
  // A trailing separator is kept, so "data" and "data/" give different keys; both sides of a
  // comparison must end the same way.
  std::string key;
  key.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !key.empty() && key.back() == '/') continue;
    key.push_back(c);
  }
  return key;
}

// Writes one line per file, indented by four spaces per level. The time stays empty when it cannot
// be converted, and a line is cut at 199 characters.
void dumpFiles(const DirectoryNode& node, int depth, std::string& out) {
  for (const auto& [name, entry] : node.files) {
    char time[64] = "";
    const std::time_t seconds = static_cast<std::time_t>(entry.modifiedTime);
    std::tm local{};
    if (localtime_r(&seconds, &local) != nullptr) std::strftime(time, sizeof time, "%a %b %d %H:%M:%S %Y", &local);
    char line[200];
    std::snprintf(line, sizeof line, "(%c; %6" PRIu64 "; %s) %s", entry.loader->typeCode(), entry.size, time,
                  name.c_str());
    out.append(static_cast<size_t>(depth) * 4, ' ').append(line).push_back('\n');
  }
}

// Lists each subdirectory with its files ahead of its own subdirectories. The files of `node`
// itself are left out, which is why dump prints those of the root separately.
void dumpDirectories(const DirectoryNode& node, int depth, std::string& out) {
  for (const auto& [name, child] : node.directories) {
    out.append(static_cast<size_t>(depth) * 4, ' ').append("[").append(name).append("]\n");
    dumpFiles(*child, depth + 1, out);
    dumpDirectories(*child, depth + 1, out);
  }
}

// Depth first: the first node whose loader's folder is `folder` (as a folder key).
bool findFolder(const DirectoryNode& node, const std::string& virtualPath, const std::string& folder,
                std::string& found) {
  // Nodes without a loader are passed over, but the search still goes into their children.
  if (node.loader() && folderKey(node.loader()->root()) == folder) {
    found = virtualPath;
    return true;
  }
  for (const auto& [name, child] : node.directories) {
    if (findFolder(*child, virtualPath + name + '/', folder, found)) return true;
  }
  return false;
}

}  // namespace

// The caller holds fileSystemMutex. `out` is set on success alone; nodes, disk folders and loaders
// made before a failure stay in place.
bool VirtualFileSystem::resolve(std::string_view path, uint32_t flags, bool wantEntry, Resolved& out) {
  if (!(flags & NoScan) && root_.scan() != 0) return false;
  if (path.empty()) {
    // The empty path is the root: it cannot name a file, and it has no parent from which a loader
    // for writing could be derived.
    if (wantEntry || ((flags & Writable) && !root_.loader())) return false;
    out = {&root_, nullptr};
    return true;
  }

  const std::string text = withSlashes(path);
  const std::string_view rest = text;
  DirectoryNode* node = &root_;
  size_t position = 0;
  // Each pass handles one component. For "maps/a.txt" the first pass enters maps; the second finds
  // no further '/' and treats a.txt as the last component.
  for (;;) {
    const size_t slash = rest.find('/', position);
    // "." and ".." never name a folder inside a mounted folder; on the disk they would climb out
    // of it.
    const std::string_view component = rest.substr(position, slash == std::string_view::npos ? slash : slash - position);
    if (isDotName(component)) return false;
    if (slash == std::string_view::npos) {
      if ((flags & Writable) && !node->loader()) return false;
      // The last component is not looked up here, so "scripts" yields the root and "scripts/"
      // yields scripts.
      if (!wantEntry) {
        out = {node, nullptr};
        return true;
      }
      FileEntry* entry = node->findFile(component);
      if (entry == nullptr) return false;
      out = {node, entry};
      return true;
    }
    position = slash + 1;

    DirectoryNode* child = node->findChild(component);
    if (child == nullptr) {
      if (!(flags & Create)) return false;
      child = &node->child(component);
    }
    const std::shared_ptr<IFileLoader>& parent = node->loader();
    // A child with no loader or a weaker one gets a new one. Below a parent of priority 5, a child
    // of priority 2 is given a loader of priority 5, while a child of priority 7 keeps its own.
    if ((flags & Writable) && parent && (!child->loader() || child->loader()->priority() < parent->priority())) {
      // Writes go to the strongest folder on the way: give the child its folder inside it.
      const std::string folder = joinPath(parent->root(), component) + '/';
      const fs::file_status status = queryDisk(folder, "query folder");
      std::error_code error;
      // With Create a missing folder is made on disk; without it, the directory check below fails
      // and no loader is attached.
      if ((flags & Create) && !fs::exists(status) && !fs::create_directory(folder, error)) return false;
      // Without a folder there is nothing to attach; a loader over nothing would keep later
      // writes of this directory from reaching the disk.
      if (!fs::is_directory(folder, error)) return false;
      // Taking over the parent's priority and mode carries the strength of the mount down the
      // path, level by level.
      if (child->attachLoader(std::make_shared<DiskFileLoader>(folder, parent->priority(), parent->mode())) != 0) {
        return false;
      }
    }
    // Scanning follows attaching, so a loader added above is already in place when the child is
    // scanned.
    if (!(flags & NoScan) && child->scan() != 0) return false;
    node = child;
  }
}

int64_t VirtualFileSystem::mount(std::string_view mountPoint, const std::string& folder, uint64_t mode,
                                 uint64_t priority) {
  Lock lock(fileSystemMutex);
  const fs::file_status status = queryDisk(folder, "mount");
  if (!fs::exists(status)) {
    if (mode & MountMode::MustExist) return -1;
    if (!fs::create_directories(folder)) return -1;
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    // The folder is new and empty; it is mounted like one that existed, so that the first run
    // and every later one see the same mounts.
  }
  Resolved at;
  // NoScan lets a mount build its virtual directories without scanning the ones on the way.
  if (!resolve(mountPoint, Create | NoScan, false, at)) return -1;
  at.node->attachLoader(std::make_shared<DiskFileLoader>(folder, priority, mode));
  std::error_code error;
  // This works only once the folder exists, hence its place after the creation above. If it fails,
  // the mount still serves files through the tree, but toVirtualPathFromMounts does not know it.
  const fs::path canonical = fs::canonical(folder, error);
  if (!error) mounts_.push_back({joinPath(withSlashes(mountPoint), ""), canonical.string()});
  return 0;
}

int64_t VirtualFileSystem::getFileInfo(std::string_view path) {
  Lock lock(fileSystemMutex);
  Resolved at;
  return resolve(path, 0, true, at) ? 0 : -1;
}

int64_t VirtualFileSystem::getFileInfo(std::string_view path, FileInfo& info) {
  Lock lock(fileSystemMutex);
  Resolved at;
  if (!resolve(path, 0, true, at)) {
    LOG_WARN << "WE FAILED TO GET FILE INFO";
    return -1;
  }
  info = {at.entry->name, at.entry->size, at.entry->modifiedTime};
  return 0;
}

int64_t VirtualFileSystem::list(std::string_view path, std::vector<FileInfo>* files,
                                std::vector<std::string>* directories) {
  Lock lock(fileSystemMutex);
  Resolved at;
  // A failed lookup returns before either output is cleared, so the caller's lists keep their old
  // content.
  if (!resolve(path, 0, false, at)) return -1;
  if (files != nullptr) {
    files->clear();
    files->reserve(at.node->files.size());
    for (const auto& [name, entry] : at.node->files) files->push_back({name, entry.size, entry.modifiedTime});
  }
  if (directories != nullptr) {
    directories->clear();
    directories->reserve(at.node->directories.size());
    for (const auto& item : at.node->directories) directories->push_back(item.first);
  }
  return 0;
}

int64_t VirtualFileSystem::writeWith(std::string_view path, std::span<const std::byte> bytes, bool atomic) {
  Lock lock(fileSystemMutex);
  // `name` is a view into this string, so the string has to live until the entry has been
  // inserted.
  const std::string text = withSlashes(path);
  const std::string_view name = lastComponent(text);
  if (name.empty()) return -1;  // a directory path names no file
  Resolved at;
  if (!resolve(text, Create | Writable, false, at)) return -1;
  // Not null: with Writable, resolve refuses a directory that has no loader.
  const std::shared_ptr<IFileLoader> loader = at.node->loader();
  const int64_t result = atomic ? loader->saveAtomic(name, bytes) : loader->write(name, bytes);
  if (result != 0) return -1;
  // Recorded only after the disk write has succeeded. read takes the buffer size from the entry,
  // so the tree must learn the new size here rather than at some later scan.
  at.node->insertEntry({std::string(name), bytes.size(), static_cast<int64_t>(std::time(nullptr)),
                        loader->priority(), loader});
  return 0;
}

int64_t VirtualFileSystem::write(std::string_view path, std::span<const std::byte> bytes) {
  return writeWith(path, bytes, false);
}

int64_t VirtualFileSystem::writeAtomic(std::string_view path, std::span<const std::byte> bytes) {
  return writeWith(path, bytes, true);
}

int64_t VirtualFileSystem::read(std::string_view path, ReadBuffer& buffer, uint64_t& size) {
  Lock lock(fileSystemMutex);
  Resolved at;
  if (!resolve(path, 0, true, at)) return -1;
  const FileEntry& entry = *at.entry;
  // The alignment must match the one AlignedRelease passes to delete[].
  ReadBuffer data(static_cast<std::byte*>(::operator new[](entry.size, std::align_val_t{4096})));
  if (entry.loader->read(entry.name, {data.get(), entry.size}) != 0) return -1;
  // The outputs change only after the whole file was read; on failure the new block is released
  // and the caller's buffer stays.
  buffer = std::move(data);
  size = entry.size;
  return 0;
}

std::string VirtualFileSystem::dump() {
  Lock lock(fileSystemMutex);
  std::string text;
  text.reserve(102400);
  // Nothing is scanned here, so the text shows the tree as earlier operations left it. The root
  // gets no line of its own: its directories come first, then its files, both without indentation.
  dumpDirectories(root_, 0, text);
  dumpFiles(root_, 0, text);
  return text;
}

int64_t VirtualFileSystem::getDiskPath(std::string_view path, std::string& diskPath) {
  Lock lock(fileSystemMutex);
  Resolved at;
  if (!resolve(path, 0, true, at)) return -1;
  // Built from the loader that provides the entry; the overload below uses the directory's own
  // loader, where a write would go.
  diskPath = joinPath(at.entry->loader->root(), at.entry->name);
  return 0;
}

int64_t VirtualFileSystem::getDiskPath(std::string_view path, std::string& diskPath, bool create) {
  Lock lock(fileSystemMutex);
  Resolved at;
  // The file itself must already be in the tree even when `create` is true, since an entry is
  // wanted; the flag affects directories alone.
  if (!resolve(path, Writable | (create ? uint32_t{Create} : 0u), true, at)) return -1;
  diskPath = joinPath(at.node->loader()->root(), at.entry->name);
  return 0;
}

int64_t VirtualFileSystem::find(std::string_view path, std::string& diskFolder, bool create) {
  Lock lock(fileSystemMutex);
  Resolved at;
  if (!resolve(path, Writable | (create ? uint32_t{Create} : 0u), false, at)) {
    LOG_WARN << "FAILED TO FIND A THING";
    return -1;
  }
  // Resolving with Writable guarantees a loader here. The last component was not looked up, so the
  // file need not exist.
  diskFolder = at.node->loader()->root();
  return 0;
}

int64_t VirtualFileSystem::toVirtualPath(std::string_view diskPath, std::string& virtualPath) {
  Lock lock(fileSystemMutex);
  const std::string text = withSlashes(diskPath);
  const std::string_view name = lastComponent(text);
  // "data//maps/x.lua" splits into "data//maps/" and "x.lua". The folder is then compared as text
  // with the loaders' folders, so relative parts and links are not resolved.
  std::string_view folder = std::string_view(text).substr(0, text.size() - name.size());
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  std::string found;
  if (!findFolder(root_, "", folderKey(joinPath(folder, "")), found)) return -1;
  // The name is appended without a lookup, so success does not show that the file exists.
  virtualPath = found + std::string(name);
  return 0;
}

int64_t VirtualFileSystem::refresh(std::string_view path) {
  Lock lock(fileSystemMutex);
  Resolved at;
  if (!resolve(path, 0, true, at)) return -1;
  // Copied first, because erasing the entry destroys the name it holds.
  const std::string name = at.entry->name;
  at.node->files.erase(name);
  return 0;
}

int64_t VirtualFileSystem::markDirty(std::string_view path) {
  Lock lock(fileSystemMutex);
  Resolved at;
  if (!resolve(path, 0, false, at)) return -1;
  at.node->markDirty();
  return 0;
}

int64_t VirtualFileSystem::toVirtualPathFromMounts(std::string_view canonicalPath, std::string& virtualPath) {
  Lock lock(fileSystemMutex);
  const Mount* closest = nullptr;
  for (const Mount& mount : mounts_) {
    const std::string& folder = mount.canonicalFolder;
    // The character after the folder must be '/', so "/g/data" holds "/g/data/a.png" but not
    // "/g/database/x".
    const bool holds = canonicalPath.size() > folder.size() && canonicalPath.starts_with(folder) &&
                       canonicalPath[folder.size()] == '/';
    // The longest folder wins: "/g/data" beats "/g". For equal lengths the strict comparison keeps
    // the earlier mount, so a folder mounted at two points answers with the first.
    if (holds && (closest == nullptr || folder.size() > closest->canonicalFolder.size())) closest = &mount;
  }
  if (closest == nullptr) return -1;
  // The extra 1 skips the '/' after the folder, as the mount point brings its own or is empty.
  virtualPath = closest->point + std::string(canonicalPath.substr(closest->canonicalFolder.size() + 1));
  return 0;
}

void VirtualFileSystem::clear() {
  Lock lock(fileSystemMutex);
  // Tree and list describe the same mounts, so they are emptied together under one lock.
  root_.clear();
  mounts_.clear();
}

}  // namespace file

namespace modules {
// The instance lives on after the stop, empty, until the program ends.
Module FileSystem(
    "FileSystem", {&DirectoryWatcher}, [] { file::virtualFileSystem = std::make_shared<file::VirtualFileSystem>(); },
    [] {
      if (file::virtualFileSystem) file::virtualFileSystem->clear();
    });
}  // namespace modules

}  // namespace torvo
