#include "base/log/Log.h"
#include "core/image/ImageUtil.h"
#include "file/FileQueries.h"
#include "file/VirtualFileSystem.h"

#include <absl/container/flat_hash_map.h>

namespace torvo {
namespace {

// Sprite files stored as bases for later files, by file stem.
absl::flat_hash_map<std::string, AsepriteContent>& bases() {
  static absl::flat_hash_map<std::string, AsepriteContent> table;
  return table;
}

std::string stemOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

// The file's layers laid over a copy of the base: a base layer of the same name takes the file
// layer's settings and cels; base layers without a match keep their own; file layers without one
// are dropped. Everything else (frames, tags, slices, groups, user data) is the base's.
AsepriteContent mergeOntoBase(const AsepriteContent& base, AsepriteContent&& file) {
  AsepriteContent merged = base;
  for (AsepriteLayer& layer : file.layers) {
    for (AsepriteLayer& target : merged.layers) {
      if (target.name == layer.name) {
        target = std::move(layer);
        break;
      }
    }
  }
  return merged;
}

}  // namespace

namespace image {

bool isImageFile(std::string_view path) { return resource::isImageFile(path); }

void loadImages(std::string_view folder) {
  file::enumerate(*file::virtualFileSystem, folder, [](const std::string& path, const file::FileInfo&, uint64_t) {
    if (isImageFile(path)) resource::loadAndWait(resource::ResourceType::Texture, path);
    return int64_t{0};
  }, 0, std::nullopt, file::Recursive);
}

void installLoaders() {
  resource::setAsepriteLoader([](ResourceHandle handle, const std::string& path, ReadStream& stream) {
    aseprite::loadTexture(handle, resource::getTexture(handle), path, stream);
  });
  resource::setSpriteSheetReader([](ResourceHandle handle, const std::string& imagePath, ReadStream& sheet) {
    loadSpriteSheet(imagePath, handle, sheet);
  });
}

}  // namespace image

namespace aseprite {

void loadTexture(ResourceHandle handle, resource::TextureResource& texture, const std::string& path, ReadStream& stream) {
  AsepriteContent content = readContent(stream, path);
  if (content.frameCount == 0) return;
  if (const size_t at = content.userData.text.find("base="); at != std::string::npos) {
    const std::string name = content.userData.text.substr(at + 5);
    auto base = bases().find(name);
    if (base == bases().end()) {
      LOG_WARN << "Failed to find base file " << name << " for file: " << path;
      return;
    }
    content = mergeOntoBase(base->second, std::move(content));
  }
  createTextureFromContent(content, handle, texture, path);
  if (content.userData.text.find("persists") != std::string::npos) bases()[stemOf(path)] = std::move(content);
}

void clearBases() { bases().clear(); }

}  // namespace aseprite
}  // namespace torvo
