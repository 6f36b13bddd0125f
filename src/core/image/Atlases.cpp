/*
 * Stores every region in one growing list whose index is the region's id, beside a hash map from
 * key to id. registerRegion and get look the key up first and fall through to append when it is
 * new, so a key maps to one id. Callers fill in metas, values and illumination afterwards through
 * the reference from getRegion. Nothing here takes a lock.
 */
#include "core/image/Atlases.h"

#include "base/stream/HandleTables.h"
#include "base/log/Log.h"

#include <deque>
#include <stdexcept>

namespace torvo {

bool AtlasRegion::hasMeta(const HashedString& name) const { return metas.contains(name); }

// The reference points into a flat hash map, so adding a meta to this region can invalidate it,
// unlike a reference to the region itself.
const AtlasMeta& AtlasRegion::getMeta(const HashedString& name) const {
  auto it = metas.find(name);
  if (it == metas.end()) throw std::out_of_range("phmap at(): lookup non-existent key");
  return it->second;
}

// Shifts the slice from region to texture coordinates: x = 3 in a region at 40 gives 43. Fractions
// are dropped, and the result is not clipped to the region.
PixelRect AtlasRegion::getMetaTextureRect(const HashedString& name) const {
  const Rect& bounds = getMeta(name).bounds;
  return {static_cast<int32_t>(bounds.x) + textureRect.x, static_cast<int32_t>(bounds.y) + textureRect.y,
          static_cast<int32_t>(bounds.width), static_cast<int32_t>(bounds.height)};
}

namespace atlases {
namespace {

// A deque never moves its elements when it grows: references handed to scripts stay valid.
struct Registry {
  std::deque<AtlasRegion> regions;
  absl::flat_hash_map<HashedString, uint16_t> ids;
};

// Built on first use, so it is ready even for calls made during static initialisation.
Registry& registry() {
  static Registry instance;
  return instance;
}

uint16_t append(const HashedString& key, std::string_view source, ResourceHandle texture, const PixelRect& rect) {
  Registry& reg = registry();
  // The last id handed out is 0xFFFE, so the cast below loses nothing and no region gets the id
  // None.
  if (reg.regions.size() >= Capacity) {
    LOG_FAIL << "Atlas region registry is full: " << (key.str() != nullptr ? key.str() : "") << " not registered";
    return None;
  }
  const auto id = static_cast<uint16_t>(reg.regions.size());
  AtlasRegion& region = reg.regions.emplace_back();
  region.key = key;
  region.source = source;
  region.textureHandle = texture;
  region.textureRect = rect;
  // The key must be new: emplace would keep an existing entry, leaving this region unreachable by
  // key.
  reg.ids.emplace(key, id);
  return id;
}

class AtlasNames final : public handles::NameRegistry<uint16_t> {
public:
  size_t count() const override { return registry().regions.size(); }
  void forEach(const std::function<void(const HashedString&, uint16_t)>& visit) const override {
    // Qualified because the member of the same name hides the namespace function.
    atlases::forEach([&](uint16_t id, const AtlasRegion& region) { visit(region.key, id); });
  }
  // An unknown name creates a placeholder region, so a saved key resolves before its image is
  // loaded.
  uint16_t resolve(const HashedString& name) override { return get(name); }
};

}  // namespace

uint16_t registerRegion(const HashedString& key, std::string_view source, ResourceHandle texture,
                        const PixelRect& rect) {
  Registry& reg = registry();
  if (auto it = reg.ids.find(key); it != reg.ids.end()) {
    AtlasRegion& region = reg.regions[it->second];
    region.source = source;
    region.textureHandle = texture;
    region.textureRect = rect;
    return it->second;
  }
  return append(key, source, texture, rect);
}

uint16_t get(const HashedString& key) {
  if (auto it = registry().ids.find(key); it != registry().ids.end()) return it->second;
  return append(key, {}, ResourceHandle{}, PixelRect{0, 0, 1, 1});
}

uint16_t tryGet(const HashedString& key) {
  auto it = registry().ids.find(key);
  return it != registry().ids.end() ? it->second : None;
}

AtlasRegion* find(uint16_t id) {
  Registry& reg = registry();
  // None is rejected too, since even a full registry has 65535 entries and ends at index 65534.
  return id < reg.regions.size() ? &reg.regions[id] : nullptr;
}

AtlasRegion& getRegion(uint16_t id) {
  AtlasRegion* region = find(id);
  if (region == nullptr) throw std::out_of_range("atlas region id out of range");
  return *region;
}

size_t count() { return registry().regions.size(); }

void installHandles() {
  // Static because the handle tables keep a pointer to it. Repeated calls change nothing.
  static AtlasNames names;
  handles::Registries& registries = handles::registries();
  if (registries.atlases == nullptr) registries.atlases = &names;
}

}  // namespace atlases
}  // namespace torvo
