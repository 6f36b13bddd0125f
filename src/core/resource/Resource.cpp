/*
 * Keeps resource payloads in numbered slots and maps path keys to the handles that name them. A
 * load reserves a slot and records its key first, then queues the file read; deliver later passes
 * the bytes to a loader, which fills the slot's entry through the typed accessors. Letting go has
 * two separate halves: release forgets the key and destroys the GPU object, while freeHandle
 * queues the slot for reuse and moves its generation on. Both halves, and the lookups, work on the
 * one Tables instance.
 */
#include "core/resource/Resource.h"

#include "base/stream/HandleTables.h"
#include "base/log/Log.h"
#include "core/resource/ResourceLoaders.h"
#include "file/File.h"
#include "file/FileAsync.h"
#include "file/FileQueries.h"
#include "gpu/Gpu.h"

#include <deque>
#include <exception>
#include <memory>
#include <typeinfo>
#include <vector>

namespace torvo::resource {
namespace {

// A handle keeps its slot in 16 bits, so indices end at 0xFFFF.
constexpr size_t MaxSlots = 0x10000;
// A freed slot waits until this many are queued, so a stale handle stays detectably stale for
// a while instead of naming a new resource at once.
constexpr size_t FreeQueueReserve = 512;

// One slot's payload. Only the fields of `type` are meaningful; the rest keep their defaults.
struct Entry {
  ResourceType type = ResourceType::Invalid;
  TextureResource texture;
  uint16_t gpu = NoGpuHandle;  // Shader: gpu::ShaderHandle; Font: the font cache's handle
  void* atlas = nullptr;
  SpineResource spine;
  int32_t ldtk = -1;
  // Owns the block that raw.data points to; setRaw replaces both together.
  std::unique_ptr<std::byte[]> rawBytes;
  RawResource raw;
};

// Main thread only.
struct Tables {
  std::deque<Entry> entries;  // never moves an element when growing
  std::vector<uint8_t> generations;
  std::deque<uint16_t> freeSlots;
  Registry keys;
  Loader loaders[TypeCount];

  // Runs inside the first tables() call, so the defaults go straight into the array. Calling
  // setLoader from here would re-enter the static's initialisation, which is undefined behaviour.
  Tables() { installDefaultLoaders(loaders); }
};

Tables& tables() {
  static Tables instance;
  return instance;
}

// Compares the slot's stored type, not the handle's generation: a handle to a freed slot still
// reaches the old payload until the slot is reused. Callers that may hold a stale handle test
// isCurrent first.
Entry& entryOf(ResourceHandle handle, ResourceType type) {
  Tables& t = tables();
  const uint16_t slot = handle.slot();
  if (slot >= t.entries.size() || t.entries[slot].type != type) throw std::bad_cast();
  return t.entries[slot];
}

// Spine is refused because a skeleton also needs an atlas path and goes through loadSpineAsync.
// The range test stops numbers cast to the enum, such as 9, from indexing past the loaders.
bool hasOwnLoader(ResourceType type) {
  return static_cast<uint8_t>(type) < TypeCount && type != ResourceType::Invalid && type != ResourceType::Spine;
}

// What every load does when the file layer delivers the bytes: an unreadable file leaves the
// default payload, and a loader's exception stops at this boundary.
void deliver(const Loader& loader, ResourceHandle handle, const std::string& path, ReadStream& stream) {
  if (stream.size() == 0) {
    LOG_WARN << "Resource file is empty or could not be read: " << path;
    return;
  }
  try {
    loader(handle, path, stream);
  } catch (const std::exception& error) {
    LOG_FAIL << "Failed to load resource " << path << ": " << error.what();
  } catch (...) {
    LOG_FAIL << "Failed to load resource " << path << ": unknown exception";
  }
}

ResourceHandle loadWithOwnLoader(ResourceType type, std::string_view path, bool wait) {
  if (!hasOwnLoader(type)) {
    LOG_FAIL << "Cannot load " << path << ": resource type " << static_cast<int>(type) << " has no loader";
    return {};
  }
  const Loader& loader = tables().loaders[static_cast<uint8_t>(type)];
  // The by-value parameter copies the loader into the request, so a later setLoader does not
  // affect reads already queued.
  const auto [handle, request] = load(type, path, HashString(path), loader);
  // Request 0 means no read was started: unknown path, shared handle or no slot left.
  if (wait && request != 0) file::wait(static_cast<uint64_t>(request));
  return handle;
}

// Clearing each handle after its destruction lets reset run over entries that release has already
// handled without destroying anything twice. A font's number belongs to the font cache and is left
// alone.
void destroyGpuObject(Entry& entry) {
  if (entry.type == ResourceType::Shader && entry.gpu != NoGpuHandle) {
    gpu::destroy(gpu::ShaderHandle{entry.gpu});
    entry.gpu = NoGpuHandle;
  } else if (entry.type == ResourceType::Texture && entry.texture.handle != NoGpuHandle) {
    gpu::destroy(gpu::TextureHandle{entry.texture.handle});
    entry.texture.handle = NoGpuHandle;
  } else if (entry.type == ResourceType::Ldtk) {
    entry.ldtk = -1;
  }
}

class ResourceNames final : public handles::NameRegistry<uint32_t> {
public:
  size_t count() const override { return tables().keys.size(); }
  void forEach(const std::function<void(const HashedString&, uint32_t)>& visit) const override {
    for (const auto& [key, handle] : tables().keys) visit(key, handle.uid);
  }
  uint32_t resolve(const HashedString& name) override { return find(name).uid; }
};

}  // namespace

void installHandles() {
  // Static because the registries keep a bare pointer to it. A registry installed earlier stays in
  // place.
  static ResourceNames names;
  handles::Registries& registries = handles::registries();
  if (registries.resources == nullptr) registries.resources = &names;
}

ResourceHandle allocateHandle(ResourceType type) {
  Tables& t = tables();
  uint16_t slot = 0;
  if (t.freeSlots.size() > FreeQueueReserve) {
    slot = t.freeSlots.front();
    t.freeSlots.pop_front();
    // Only the payload needs resetting; freeHandle has already moved the generation on.
    t.entries[slot] = Entry{};
  } else {
    if (t.entries.size() >= MaxSlots) {
      LOG_FAIL << "Resource slots exhausted (" << MaxSlots << ")";
      return {};
    }
    slot = static_cast<uint16_t>(t.entries.size());
    t.entries.emplace_back();
    t.generations.push_back(0);
  }
  t.entries[slot].type = type;
  // Slot 3, type Texture (6) and generation 2 pack to 0x00030602.
  return ResourceHandle{uint32_t{slot} << 16 | uint32_t{static_cast<uint8_t>(type)} << 8 | t.generations[slot]};
}

// A released handle still counts as current, since release leaves the generation alone.
bool isCurrent(ResourceHandle handle) {
  const Tables& t = tables();
  return handle.isValid() && handle.slot() < t.generations.size() && t.generations[handle.slot()] == handle.generation();
}

// The check keeps a slot from being queued twice: freeing a generation 4 handle moves the slot to
// 5, so a second call with it returns early. The key table is untouched, and load treats a key
// with such a handle as not loaded.
void freeHandle(ResourceHandle handle) {
  if (!isCurrent(handle)) return;
  Tables& t = tables();
  t.freeSlots.push_back(handle.slot());
  ++t.generations[handle.slot()];
}

std::pair<ResourceHandle, int64_t> load(ResourceType type, std::string_view path, HashedString key, Loader loader) {
  if (!file::exists(path)) return {ResourceHandle{}, 0};
  Tables& t = tables();
  if (const auto it = t.keys.find(key); it != t.keys.end() && isCurrent(it->second)) return {it->second, 0};

  const ResourceHandle handle = allocateHandle(type);
  if (!handle.isValid()) return {ResourceHandle{}, 0};
  // Recorded before the file arrives, so a second load of the key meanwhile shares this handle.
  t.keys[key] = handle;
  // The callback outlives this call, and the view's characters may not.
  std::string pathText(path);
  const uint64_t request = file::loadAsync(
      path, [pathText, handle, loader = std::move(loader)](ReadStream& stream) { deliver(loader, handle, pathText, stream); });
  return {handle, static_cast<int64_t>(request)};
}

ResourceHandle loadAndWait(ResourceType type, std::string_view path) { return loadWithOwnLoader(type, path, true); }
ResourceHandle loadAsync(ResourceType type, std::string_view path) { return loadWithOwnLoader(type, path, false); }

ResourceHandle loadByKey(ResourceType type, HashedString key) {
  return key.str() ? loadWithOwnLoader(type, key.str(), true) : ResourceHandle{};
}

ResourceHandle loadByKeyAsync(ResourceType type, HashedString key) {
  return key.str() ? loadWithOwnLoader(type, key.str(), false) : ResourceHandle{};
}

ResourceHandle find(HashedString key) {
  const Registry& keys = tables().keys;
  const auto it = keys.find(key);
  return it == keys.end() ? ResourceHandle{} : it->second;
}

void release(HashedString key) {
  Tables& t = tables();
  const auto it = t.keys.find(key);
  if (it == t.keys.end()) return;
  const ResourceHandle handle = it->second;
  t.keys.erase(it);
  if (handle.slot() < t.entries.size()) destroyGpuObject(t.entries[handle.slot()]);
}

TextureResource& getTexture(ResourceHandle handle) { return entryOf(handle, ResourceType::Texture).texture; }
uint16_t& getShader(ResourceHandle handle) { return entryOf(handle, ResourceType::Shader).gpu; }
uint16_t& getFont(ResourceHandle handle) { return entryOf(handle, ResourceType::Font).gpu; }
SpineResource& getSpine(ResourceHandle handle) { return entryOf(handle, ResourceType::Spine).spine; }
void*& getAtlas(ResourceHandle handle) { return entryOf(handle, ResourceType::Atlas).atlas; }
int32_t& getLdtk(ResourceHandle handle) { return entryOf(handle, ResourceType::Ldtk).ldtk; }
RawResource& getRaw(ResourceHandle handle) { return entryOf(handle, ResourceType::Raw).raw; }

void setRaw(ResourceHandle handle, std::unique_ptr<std::byte[]> bytes, uint64_t size) {
  Entry& entry = entryOf(handle, ResourceType::Raw);
  // Frees the previous block, so pointers taken from an earlier payload end here.
  entry.rawBytes = std::move(bytes);
  entry.raw = {entry.rawBytes.get(), size};
}

// Looks at the slot alone, so check isValid first, as reloadChangedFile does.
ResourceType typeOf(ResourceHandle handle) {
  const Tables& t = tables();
  return handle.slot() < t.entries.size() ? t.entries[handle.slot()].type : ResourceType::Invalid;
}

ResourceHandle registerTexture(const TextureResource& texture) {
  const ResourceHandle handle = allocateHandle(ResourceType::Texture);
  if (handle.isValid()) getTexture(handle) = texture;
  return handle;
}

void setTextureSize(ResourceHandle handle, int32_t width, int32_t height) {
  TextureResource& texture = getTexture(handle);
  texture.width = static_cast<uint32_t>(width);
  texture.height = static_cast<uint32_t>(height);
}

std::string getShaderPath(std::string_view name) {
  std::string path = "shaders/";
  path += gpu::getRendererName(gpu::getRendererType());
  path += '/';
  path += name;
  return path;
}

const Registry& getRegistry() { return tables().keys; }

void setLoader(ResourceType type, Loader loader) {
  if (static_cast<uint8_t>(type) < TypeCount) tables().loaders[static_cast<uint8_t>(type)] = std::move(loader);
}

// Returns an empty Loader for a number outside the table.
const Loader& getLoader(ResourceType type) {
  static const Loader none;
  return static_cast<uint8_t>(type) < TypeCount ? tables().loaders[static_cast<uint8_t>(type)] : none;
}

// GPU objects go first, while the entries still hold their handles. Installed loaders survive.
// Generations restart at 0, so a handle kept from before could match a new resource in the same
// slot.
void reset() {
  Tables& t = tables();
  for (Entry& entry : t.entries) destroyGpuObject(entry);
  t.entries.clear();
  t.generations.clear();
  t.freeSlots.clear();
  t.keys.clear();
}

}  // namespace torvo::resource
