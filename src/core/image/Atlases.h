#pragma once

// Atlas regions: named rectangles of textures (sprite frames, tile images, UI pieces, render
// targets), all in one process-wide registry and referred to by 16-bit ids. Regions are never
// removed, so an id stays valid for the whole run; data may name a region before its image is
// loaded (`get`), and loading the image later fills that same region in place.

#include "base/HashedString.h"
#include "base/math/Rect.h"
#include "base/ResourceHandle.h"
#include "base/math/Vector.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace torvo {

// A named sub-area of a region (an image slice), in image pixels relative to the region's top-left.
struct AtlasMeta {
  Rect bounds;
  Rect center;   // the nine-patch centre, zero when the slice has none
  Vector pivot;  // zero when the slice has none
};

struct AtlasRegion {
  HashedString key;
  std::string source;  // image path relative to the data folder; empty for a region made by name
  ResourceHandle textureHandle;
  PixelRect textureRect;
  PixelRect illumRect;  // the illumination image in the same texture; zero when there is none
  absl::flat_hash_map<HashedString, AtlasMeta> metas;
  absl::flat_hash_map<HashedString, int32_t> values;  // numeric user data of the frame's cels

  bool hasMeta(const HashedString& name) const;
  // Both throw std::out_of_range for a missing meta; test with hasMeta first.
  const AtlasMeta& getMeta(const HashedString& name) const;
  PixelRect getMetaTextureRect(const HashedString& name) const;
};

namespace atlases {

inline constexpr uint16_t None = 0xFFFF;
inline constexpr size_t Capacity = 0xFFFF;  // ids 0 .. 0xFFFE

// A new key appends a region; an existing key keeps its id, illumination, metas and values and
// takes the new source, texture and rectangle. Returns None (and logs) when the registry is full.
uint16_t registerRegion(const HashedString& key, std::string_view source, ResourceHandle texture,
                        const PixelRect& rect);
// The key's id, creating an empty region {handle 0, rectangle {0, 0, 1, 1}} when it is unknown.
uint16_t get(const HashedString& key);
// The key's id, or None; creates nothing.
uint16_t tryGet(const HashedString& key);

// The region of an id handed out by this registry. Regions never move, so a reference stays
// valid for the whole run. An id that was never handed out (None included) throws
// std::out_of_range; `find` answers null instead.
AtlasRegion& getRegion(uint16_t id);

// Starts loading the image at `source` as a texture (without waiting) and registers the key as a
// region of it with the rectangle.
uint16_t add(const HashedString& key, std::string_view source, const PixelRect& rect);
// Developer mode only: opens the region's image with the desktop's default application
// (xdg-open, started without a shell). The source must be an image path inside data/; anything
// else is refused with a log line.
void openSource(uint16_t id);
AtlasRegion* find(uint16_t id);
size_t count();

// Visits every region with its id, in id order.
template <class Visit>
void forEach(Visit&& visit);

// Makes the region keys available to the data streams' handle tables (saved region ids are
// written with their keys and resolved by key on load).
void installHandles();

}  // namespace atlases
}  // namespace torvo

template <class Visit>
void torvo::atlases::forEach(Visit&& visit) {
  const size_t total = count();
  for (size_t id = 0; id < total; ++id) visit(static_cast<uint16_t>(id), getRegion(static_cast<uint16_t>(id)));
}
