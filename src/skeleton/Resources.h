#pragma once

// Where skeleton data comes from: the resource loader reads a skeleton's atlas and JSON file on
// its worker thread, hands the bytes to skeleton::load and keeps the result under the resource
// handle it gave out. It installs itself here, so that components ask for skeletons without
// depending on the loader.

#include "base/ResourceHandle.h"
#include "skeleton/Skeleton.h"

#include <memory>
#include <string_view>

namespace torvo::skeleton {

struct Loader {
  // Starts loading the two files; the handle at once, the data once the files have arrived.
  ResourceHandle (*request)(std::string_view atlasPath, std::string_view skeletonPath) = nullptr;
  // The data of a handle, or null while it has not arrived (or failed to load).
  std::shared_ptr<const SkeletonData> (*find)(ResourceHandle handle) = nullptr;
};

void installLoader(const Loader& loader);

// Without a loader installed, a request is logged and gives the invalid handle, and nothing is
// ever found.
ResourceHandle requestLoad(std::string_view atlasPath, std::string_view skeletonPath);
std::shared_ptr<const SkeletonData> find(ResourceHandle handle);

}  // namespace torvo::skeleton
