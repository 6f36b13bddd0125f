/*
 * Keeps the one installed Loader in a function-local static, built on first use, and forwards load
 * requests and lookups to it. Either function pointer may be null, so each is checked before its
 * call.
 */
#include "skeleton/Resources.h"

#include "base/log/Log.h"

namespace torvo::skeleton {

namespace {
Loader& installed() {
  static Loader loader;
  return loader;
}
}  // namespace

void installLoader(const Loader& loader) { installed() = loader; }

ResourceHandle requestLoad(std::string_view atlasPath, std::string_view skeletonPath) {
  if (installed().request == nullptr) {
    LOG_WARN << "No resource loader to load skeleton " << skeletonPath << " with atlas " << atlasPath;
    return {};
  }
  return installed().request(atlasPath, skeletonPath);
}

std::shared_ptr<const SkeletonData> find(ResourceHandle handle) {
  if (installed().find == nullptr || !handle.isValid()) return nullptr;
  return installed().find(handle);
}

}  // namespace torvo::skeleton
