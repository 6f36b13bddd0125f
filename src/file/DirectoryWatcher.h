#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace torvo::watcher {

// A watched folder as one disk loader holds it; the watch ends when the last holder lets it go.
class DirectoryWatcher;

// Registers `folder` (as the loader names it) for change notifications and makes `handle` refer
// to the watch: 0, or -1 when the folder cannot be watched (the handle is left as it was).
// Called with the file system's mutex held.
int64_t watch(const std::string& folder, std::shared_ptr<DirectoryWatcher>& handle);

}  // namespace torvo::watcher
