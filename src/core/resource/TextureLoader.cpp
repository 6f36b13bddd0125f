/*
 * Turns image files into GPU textures and names their regions. handleTexture decodes the pixels,
 * checks them against the renderer's limits, uploads them and calls registerRegions; Aseprite
 * files go to an installed hook instead. Regions come from a sheet beside the image, read by a
 * second hook in a file request of its own, or else cover the whole image. Both hooks start empty,
 * so set them before loading files that need them.
 */
#include "base/log/Log.h"
#include "core/image/Atlases.h"
#include "core/resource/ResourceLoaders.h"
#include "file/FileAsync.h"
#include "file/FileQueries.h"
#include "file/Paths.h"
#include "gpu/Gpu.h"

#include <stb_image.h>

#include <memory>

namespace torvo::resource {
namespace {

AsepriteLoader& asepriteLoader() {
  static AsepriteLoader loader;
  return loader;
}

SpriteSheetReader& spriteSheetReader() {
  static SpriteSheetReader reader;
  return reader;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool isAsepriteFile(std::string_view path) {
  const std::string_view extension = file::extensionOf(path);
  return extension == ".aseprite" || extension == ".ase";
}

// Gives "button" for "textures/ui/button.png": the folder goes first, then the four characters of
// ".png".
std::string_view stemOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::string_view extension = file::extensionOf(name);
  return name.substr(0, name.size() - extension.size());
}

// A sheet beside the image names its frames; without one the whole image is one region named
// after the file.
void registerRegions(ResourceHandle handle, const std::string& path, const TextureResource& texture) {
  const std::string sheetPath = std::string(path.substr(0, path.size() - file::extensionOf(path).size())) + ".json";
  if (file::exists(sheetPath)) {
    if (spriteSheetReader()) {
      // Captures copies because the sheet arrives after handleTexture has returned. This request
      // bypasses deliver, so exceptions are caught here.
      file::loadAsync(sheetPath, [handle, path](ReadStream& sheet) {
        try {
          spriteSheetReader()(handle, path, sheet);
        } catch (const std::exception& error) {
          LOG_FAIL << "Failed to read sprite sheet of " << path << ": " << error.what();
        }
      });
      return;
    }
    LOG_WARN << "Unsupported resource (no sprite-sheet reader): " << sheetPath;
  }
  // Also reached when a sheet exists but no reader is installed.
  atlases::registerRegion(HashString(stemOf(path)), path, handle,
                          PixelRect(0, 0, static_cast<int32_t>(texture.width), static_cast<int32_t>(texture.height)));
}

}  // namespace

bool isImageFile(std::string_view path) {
  return file::extensionOf(path) == ".png" || isAsepriteFile(path);
}

void loadTextures(std::string_view folder) {
  for (const file::FileInfo& image : file::getFiles(folder, "*")) {
    if (isImageFile(image.name)) loadAsync(ResourceType::Texture, image.name);
  }
}

void setAsepriteLoader(AsepriteLoader loader) { asepriteLoader() = std::move(loader); }
void setSpriteSheetReader(SpriteSheetReader reader) { spriteSheetReader() = std::move(reader); }

void handleTexture(ResourceHandle handle, const std::string& path, ReadStream& stream) {
  TextureResource& texture = getTexture(handle);
  if (isAsepriteFile(path)) {
    if (asepriteLoader()) asepriteLoader()(handle, path, stream);
    else LOG_WARN << "Unsupported resource (no Aseprite loader): " << path;
    return;
  }
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (stream.size() > static_cast<uint64_t>(INT32_MAX)) {
    LOG_FAIL << "Failed to decode image " << path << ": file too large";
    return;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 makes stb_image return four channels whatever the file holds, matching RGBA8 and
  // the byte count below.
  const std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(stream.data(), static_cast<int>(stream.size()), &width, &height, &channels, 4));
  if (!pixels) {
    LOG_FAIL << "Failed to decode image " << path << ": " << stbi_failure_reason();
    return;
  }
  // Tested after decoding, so a broken image is reported as such even without a renderer.
  if (!gpu::isInitialized()) {
    LOG_FAIL << "Failed to load image " << path << ": the renderer is not running";
    return;
  }
  if (width <= 0 || height <= 0 || width > gpu::getCaps().maxTextureSize || height > gpu::getCaps().maxTextureSize) {
    LOG_FAIL << "Failed to load image " << path << ": " << width << " x " << height << " is larger than a texture can be";
    return;
  }
  // Four bytes per pixel: 256 x 128 gives 131072.
  const uint32_t size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
  const gpu::TextureHandle created = gpu::createTexture2D(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                                          gpu::TextureFormat::RGBA8, 0, gpu::copy(pixels.get(), size));
  // Filled before registerRegions, which takes the whole-image size from it.
  texture = {created.idx, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  registerRegions(handle, path, texture);
}

}  // namespace torvo::resource
