/*
 * Loads skeletons, each from an atlas text and a skeleton file, and answers the skeleton layer's
 * lookups. loadSpineAsync waits for the atlas, then queues the skeleton file, whose loader parses
 * both and stores the data by handle. installSkeletonLoaders has to run before that, because it
 * routes atlas files to handleAtlas.
 */
#include "base/log/Log.h"
#include "core/resource/Resource.h"
#include "skeleton/Resources.h"

#include <absl/container/flat_hash_map.h>

#include <deque>
#include <memory>
#include <string>

namespace torvo::resource {
namespace {

// Atlas texts stay for the program's life (atlas payloads point at them); skeleton data by the
// Spine resource's handle, replaced when the skeleton file reloads.
std::deque<std::string>& atlasTexts() {
  static std::deque<std::string> texts;
  return texts;
}

absl::flat_hash_map<uint32_t, std::shared_ptr<const skeleton::SkeletonData>>& skeletons() {
  static absl::flat_hash_map<uint32_t, std::shared_ptr<const skeleton::SkeletonData>> table;
  return table;
}

void handleAtlas(ResourceHandle handle, const std::string&, ReadStream& stream) {
  // A deque keeps its elements in place when it grows at the end, so the pointer stored below
  // stays good.
  std::string& text = atlasTexts().emplace_back(reinterpret_cast<const char*>(stream.data()), stream.size());
  getAtlas(handle) = &text;
}

ResourceHandle request(std::string_view atlasPath, std::string_view skeletonPath) { return loadSpineAsync(atlasPath, skeletonPath); }

// Null until the skeleton file has arrived and parsed.
std::shared_ptr<const skeleton::SkeletonData> findSkeleton(ResourceHandle handle) {
  auto it = skeletons().find(handle.uid);
  return it != skeletons().end() ? it->second : nullptr;
}

}  // namespace

ResourceHandle loadSpineAsync(std::string_view atlasPath, std::string_view skeletonPath) {
  const HashedString key = HashString(skeletonPath);
  // Tested before the atlas is requested, so a known skeleton costs no atlas read or wait.
  if (const ResourceHandle known = find(key); known.isValid() && isCurrent(known)) return known;
  const ResourceHandle atlas = loadAndWait(ResourceType::Atlas, atlasPath);
  return load(ResourceType::Spine, skeletonPath, key, [atlas](ResourceHandle handle, const std::string& path, ReadStream& stream) {
    skeletons().erase(handle.uid);  // a reload replaces the data, a failed one leaves none
    const void* text = atlas.isValid() ? getAtlas(atlas) : nullptr;
    if (text == nullptr) {
      LOG_WARN << "Skeleton " << path << " has no atlas";
      return;
    }
    std::shared_ptr<const skeleton::SkeletonData> data =
        skeleton::load(*static_cast<const std::string*>(text), std::span(stream.data(), stream.size()), path);
    if (!data) return;
    SpineResource& spine = getSpine(handle);
    // The entry does not own the data; the shared pointer stored next keeps it alive.
    spine.skeletonData = const_cast<skeleton::SkeletonData*>(data.get());
    skeletons()[handle.uid] = std::move(data);
  }).first;
}

void installSkeletonLoaders() {
  setLoader(ResourceType::Atlas, handleAtlas);
  skeleton::installLoader({request, findSkeleton});
}

}  // namespace torvo::resource
