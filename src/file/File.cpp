/*
 * Loads, saves and removes whole files. Loads and saves by virtual path pass the bytes through the
 * virtual file system and the payload code, and turn standard exceptions into a logged failure
 * result, while removal lets disk errors reach its caller. The two text writers take disk paths
 * and bypass the virtual file system.
 */
#include "file/File.h"

#include "base/log/Log.h"
#include "file/DiskFileLoader.h"
#include "file/Payload.h"
#include "file/VirtualFileSystem.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace torvo::file {
namespace {

namespace fs = std::filesystem;

ReadStream emptyStream() {
  return ReadStream(nullptr, 0);
}

}  // namespace

ReadStream load(std::string_view path) {
  try {
    // The local copy keeps the file system alive until the load ends, even if the global pointer
    // is reset meanwhile.
    const std::shared_ptr<VirtualFileSystem> files = virtualFileSystem;
    if (!files) return emptyStream();
    ReadBuffer buffer;
    uint64_t size = 0;
    if (files->read(path, buffer, size) != 0) return emptyStream();
    // The buffer gives up its memory here; from now on the shared pointer frees it through
    // AlignedRelease.
    std::shared_ptr<const std::byte> content(buffer.release(), AlignedRelease{});
    Unwrapped unwrapped = unwrapPayload(path, std::move(content), size);
    return ReadStream(std::move(unwrapped.owner), unwrapped.data, unwrapped.size);
  } catch (const std::exception& error) {
    // Loads run on worker tasks too: nothing may escape to the caller.
    LOG_WARN << "Failed to load " << path << ": " << error.what();
    return emptyStream();
  }
}

int64_t save(std::string_view path, const WriteStream& stream) {
  if (stream.failed()) {
    LOG_WARN << "Not saving " << path << ": the stream's content is incomplete";
    return -1;
  }
  return save(path, std::as_bytes(std::span<const uint8_t>(stream.data(), stream.size())));
}

int64_t save(std::string_view path, std::span<const std::byte> data) {
  try {
    const std::shared_ptr<VirtualFileSystem> files = virtualFileSystem;
    if (!files) return -1;
    const Bytes payload = encodePayload(data);
    // Size 0 is the encoder's refusal, so nothing is written and the old file stays.
    if (payload.size == 0) {
      LOG_WARN << "Not saving " << path << ": " << data.size() << " bytes are more than a save file holds";
      return -1;
    }
    return files->writeAtomic(path, payload.span());
  } catch (const std::exception& error) {
    LOG_WARN << "Failed to save " << path << ": " << error.what();
    return -1;
  }
}

bool saveTempMove(const std::string& diskPath, std::string_view text) {
  const WriteResult result = writeFileAtomic(diskPath, std::as_bytes(std::span<const char>(text.data(), text.size())));
  switch (result.failedStep) {
    case WriteStep::None: return true;
    case WriteStep::Open: LOG_WARN << "Failed to open temporary file for writing.\n"; break;
    case WriteStep::Write: LOG_WARN << "Failed to write data to temporary file.\n"; break;
    case WriteStep::Rename: LOG_WARN << "Failed to rename temporary file to original file name.\n"; break;
  }
  return false;
}

void saveSimple(const std::string& diskPath, std::string_view text) {
  // Opening empties the old file before the new text is written. A failed open or write passes
  // silently, because the stream's state is not checked.
  std::ofstream out(diskPath, std::ios::out | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool remove(std::string_view path) {
  const std::shared_ptr<VirtualFileSystem> files = virtualFileSystem;
  if (!files) return false;
  // A file (a name with a trailing '/' is a directory, and looking it up as a file would create it).
  const bool namesDirectory = !path.empty() && (path.back() == '/' || path.back() == '\\');
  std::string diskPath;
  // A path that resolves as a file ends here with that removal's result; the directory branch
  // below is not tried after it.
  if (!namesDirectory && files->getDiskPath(path, diskPath, true) == 0) return fs::remove(diskPath);

  // A directory, named with or without its trailing '/'. The root has no name and is never removed.
  std::string_view name = path;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
  if (name.empty()) return false;
  const std::string directory = std::string(name) + "/";
  std::string folder;
  if (files->list(directory, nullptr, nullptr) != 0 || files->find(directory, folder, false) != 0) return false;
  // The count includes the folder itself, so removing an empty folder gives 1 and true, while a
  // folder already gone gives 0 and false.
  return fs::remove_all(folder) > 0;
}

}  // namespace torvo::file
