#include "file/DirectoryWatcher.h"

#include "base/Module.h"

namespace torvo {

namespace watcher {

// No change feed exists yet: no folder is watched, so every scan of a watched mount asks again.
int64_t watch(const std::string&, std::shared_ptr<DirectoryWatcher>&) { return -1; }

}  // namespace watcher

namespace modules {
Module DirectoryWatcher("DirectoryWatcher", {});
}  // namespace modules

}  // namespace torvo
