#pragma once

// The resource loader: files of the data folder turned into live engine objects (GPU textures and
// shaders, fonts, audio banks, level files, raw byte blocks), each named by a 32-bit
// ResourceHandle {generation, type, slot}.
//
// Every load goes through `load`: a key already loaded (with a current generation) shares its
// handle; otherwise a slot is reserved at once and filled when the file layer has read the file,
// by the loader of the resource's type. The handle is valid immediately, its payload comes later
// (a texture draws nothing until then). Loaders run on the main thread, inside file::process()
// or file::wait(). Entries never move, so references from the accessors stay valid while more
// slots are added.
//
// Types whose subsystem lives elsewhere (audio banks, fonts, level files, Aseprite images, sprite
// sheets) get their loader through `setLoader` / the hooks below; until one is installed a file
// of that type is logged as unsupported, never dropped silently.

#include "base/stream/DataStream.h"
#include "base/HashedString.h"
#include "base/ResourceHandle.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace torvo::resource {

enum class ResourceType : uint8_t {
  Invalid = 0,
  Atlas = 1,
  Audio = 2,
  Font = 3,
  Shader = 4,
  Spine = 5,
  Texture = 6,
  Ldtk = 7,
  Raw = 8,
};
inline constexpr uint8_t TypeCount = 9;

inline constexpr uint16_t NoGpuHandle = 0xFFFF;

struct TextureResource {
  uint16_t handle = NoGpuHandle;  // gpu::TextureHandle index
  uint32_t width = 0;
  uint32_t height = 0;
};

struct SpineResource {
  void* stateData = nullptr;
  void* skeletonData = nullptr;
};

struct RawResource {
  const std::byte* data = nullptr;
  uint64_t size = 0;
};

// Called with the new handle, the file's path and a stream over its bytes. A loader that throws
// is logged with the path; the entry keeps its default payload.
using Loader = std::function<void(ResourceHandle handle, const std::string& path, ReadStream& stream)>;

// The one loading path. {0, 0} when the file system does not know the path; {shared handle, 0}
// when the key is loaded under a current generation; else {new handle, file request key}.
std::pair<ResourceHandle, int64_t> load(ResourceType type, std::string_view path, HashedString key, Loader loader);

// The key is the path's HashedString and the loader the type's own. The waiting forms deliver the
// file (and run the loader) before they return. A type without a loader (Invalid, Spine, or a
// number above Raw) is refused with a log line and the invalid handle.
ResourceHandle loadAndWait(ResourceType type, std::string_view path);
ResourceHandle loadAsync(ResourceType type, std::string_view path);
ResourceHandle loadByKey(ResourceType type, HashedString key);
ResourceHandle loadByKeyAsync(ResourceType type, HashedString key);

// The handle loaded under the key, 0 when none; the key table is not changed.
ResourceHandle find(HashedString key);
// Destroys the GPU object of a texture or shader (clearing its handle at once, so nothing draws
// with it until a reload fills the entry) and forgets the key. The slot stays; a new load of the
// key gets a new slot.
void release(HashedString key);

// Typed accessors, by the handle's slot. A slot of another type (or one never handed out) raises
// std::bad_cast.
TextureResource& getTexture(ResourceHandle handle);
uint16_t& getShader(ResourceHandle handle);
uint16_t& getFont(ResourceHandle handle);
SpineResource& getSpine(ResourceHandle handle);
void*& getAtlas(ResourceHandle handle);
int32_t& getLdtk(ResourceHandle handle);
RawResource& getRaw(ResourceHandle handle);
ResourceType typeOf(ResourceHandle handle);

// Render targets: a Texture slot with the given payload and no key.
ResourceHandle registerTexture(const TextureResource& texture);
void setTextureSize(ResourceHandle handle, int32_t width, int32_t height);

// "shaders/<renderer folder>/<name>", the folder named by the GPU layer's renderer type.
std::string getShaderPath(std::string_view name);

using Registry = absl::flat_hash_map<HashedString, ResourceHandle>;
const Registry& getRegistry();
// Makes the key table available to the data streams' handle tables.
void installHandles();

// A fresh slot of the type with its default payload. A freed slot is reused only once more than
// 512 wait in the free queue.
ResourceHandle allocateHandle(ResourceType type);
// Gives a slot back (its generation moves on, so handles to it go stale). A stale handle does
// nothing.
void freeHandle(ResourceHandle handle);
// Whether the handle's generation is its slot's current one.
bool isCurrent(ResourceHandle handle);

// The loader a type's files go to. The audio, font and level-file subsystems install theirs here.
void setLoader(ResourceType type, Loader loader);
const Loader& getLoader(ResourceType type);

// Whether the texture loader takes the file: ".png", ".aseprite" or ".ase", compared exactly.
bool isImageFile(std::string_view path);

// Starts loading every image below the folder as a texture (its regions follow as each arrives).
void loadTextures(std::string_view folder);

// Texture hooks for the image subsystems: Aseprite files (".aseprite", ".ase", compared exactly)
// and the sprite sheet beside a PNG (same path with ".json").
using AsepriteLoader = std::function<void(ResourceHandle handle, const std::string& path, ReadStream& stream)>;
using SpriteSheetReader = std::function<void(ResourceHandle handle, const std::string& imagePath, ReadStream& sheet)>;
void setAsepriteLoader(AsepriteLoader loader);
void setSpriteSheetReader(SpriteSheetReader reader);

// Hot reload of a changed file (image, shader or level file); false when the path is none of them.
// An image reloads under its key, so its regions follow it; a shader reloads into a new slot, and
// the listeners hear of (old handle, new handle) once the new one is loaded, so its users relink.
bool reloadChangedFile(const std::string& path);
using ReloadListener = std::function<void(ResourceHandle previous, ResourceHandle current)>;
void addReloadListener(ReloadListener listener);

// A skeleton: its atlas text is loaded (and waited for) first, the skeleton file asynchronously;
// the skeleton data is made when it arrives. The handle at once; a known skeleton path shares it.
ResourceHandle loadSpineAsync(std::string_view atlasPath, std::string_view skeletonPath);
// Skeleton atlases become text payloads, and the skeleton layer loads through loadSpineAsync.
void installSkeletonLoaders();

// Destroys every GPU object the loader made and forgets every entry and key (renderer shutdown,
// tests).
void reset();

}  // namespace torvo::resource
