#pragma once

#include "base/stream/DataStream.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Whole-file loads and saves, for scripts (the Lua table `file`) and engine code alike. Saves are
// wrapped in the save payload (file/Payload.h) and replace their file atomically through the
// virtual file system; loads unwrap a payload and pass any other file through unchanged.
// The asynchronous variants are in file/FileAsync.h.
namespace torvo::file {

// The file's content as a stream at position 0 that owns its bytes. A missing or unreadable file,
// or a damaged payload, gives an empty stream (size 0).
ReadStream load(std::string_view path);

// Wraps the bytes in the payload and writes them with the file system's atomic write: 0 saved,
// -1 failed (logged; the old file is left whole). The stream itself is left unchanged. A stream
// marked failed holds an unfaithful copy of what was written and is not saved.
int64_t save(std::string_view path, const WriteStream& stream);
int64_t save(std::string_view path, std::span<const std::byte> data);

// Writes a text to a disk file (relative to the working folder, not a virtual path) through a
// temporary file that replaces the old one only once it is whole. False, with a logged line, when
// any step fails; the old file is then left as it was.
bool saveTempMove(const std::string& diskPath, std::string_view text);

// Writes a text to a disk file, without reporting anything.
void saveSimple(const std::string& diskPath, std::string_view text);

// Deletes from the disk the file a virtual path names, or the directory it names with everything
// in it. False when nothing was deleted. Disk errors raise std::filesystem::filesystem_error.
bool remove(std::string_view path);

}  // namespace torvo::file
