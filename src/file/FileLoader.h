#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace torvo::file {

// Mode bits of a mount, carried by its loader and by every loader made for its subfolders.
// Bit 2 is carried along but no operation tests it.
namespace MountMode {
inline constexpr uint64_t Watch = 1;        // scanned folders are registered with the directory watcher
inline constexpr uint64_t MustExist = 4;    // mounting a missing folder fails instead of creating it
inline constexpr uint64_t ListMarkers = 8;  // deletion markers are listed as ordinary files too
}  // namespace MountMode

// One disk folder as the virtual file system sees it: files below it are read, written and saved
// by their name relative to the folder. Loaders are called only with the file system's mutex held.
// Priorities are compared unsigned, so -1 (all bits set) is the highest.
class IFileLoader {
public:
  virtual ~IFileLoader() = default;

  // Breaks ties between files of equal priority and nearly equal time: the lower rank loses.
  virtual uint32_t rank() const = 0;
  // One character naming the kind of loader in the tree dump.
  virtual char typeCode() const = 0;
  virtual std::string root() const = 0;
  virtual uint64_t priority() const = 0;
  virtual uint64_t mode() const = 0;

  // Fills the whole buffer from the start of the file: 0, or -1 when the file cannot be opened or
  // holds fewer bytes than the buffer.
  virtual int64_t read(std::string_view name, std::span<std::byte> buffer) = 0;
  // Creates or truncates the file and writes the bytes: 0, or -1 on any failure.
  virtual int64_t write(std::string_view name, std::span<const std::byte> bytes) = 0;
  // Replaces the file as a whole through a temporary file: 0, or -1 with the old file untouched.
  virtual int64_t saveAtomic(std::string_view name, std::span<const std::byte> bytes) = 0;
  // Asks for change notifications on the loader's folder (once it has been granted, never again).
  virtual void watch() = 0;
};

}  // namespace torvo::file
