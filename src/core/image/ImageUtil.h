#pragma once

// Images of the data folder: which files are images, loading every one of "textures" at start-up,
// and the sprite-file branch of texture loading: a file may be rebuilt on a stored base file
// ("base=name" in its user data) and stored as a base itself ("persists"), then its frames are
// composited into one atlas texture with a region per frame, its slices become named sub-areas
// and its tags animations. A PNG with a ".json" sheet beside it gets a region per sheet frame.

#include "base/stream/DataStream.h"
#include "base/ResourceHandle.h"
#include "core/image/Aseprite.h"
#include "core/resource/Resource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvo {

namespace image {

// ".aseprite", ".ase" or ".png", compared exactly.
bool isImageFile(std::string_view path);
// Loads every image below the folder as a texture, one after another, each completely before
// the next (a base must be stored before the files built on it).
void loadImages(std::string_view folder);
// Hands sprite files and sprite sheets of the texture loader to this pipeline.
void installLoaders();

}  // namespace image

namespace aseprite {

// A composited atlas in CPU memory: RGBA pixels (red in the low byte), rows from the top.
struct AtlasImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The texture loader's branch for ".aseprite" and ".ase" files.
void loadTexture(ResourceHandle handle, resource::TextureResource& texture, const std::string& path, ReadStream& stream);

// Lays the content's images out on one atlas, composites them and registers the regions, slice
// metas and tag animations; empty when there is nothing to build (logged when it is too large).
AtlasImage buildAtlas(const AsepriteContent& content, ResourceHandle handle, const std::string& path);
// buildAtlas and the GPU texture made from it, into `texture`.
void createTextureFromContent(const AsepriteContent& content, ResourceHandle handle, resource::TextureResource& texture,
                              const std::string& path);

// Forgets every stored base file (tests).
void clearBases();

}  // namespace aseprite

// Regions of a PNG's frames from the sprite sheet beside it (".json", the array form). A sheet
// that does not parse is skipped with a log line; so is every frame of the wrong shape.
void loadSpriteSheet(const std::string& imagePath, ResourceHandle handle, ReadStream& sheet);

}  // namespace torvo
