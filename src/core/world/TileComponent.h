#pragma once

#include "core/Component.h"

#include <iosfwd>

namespace torvo {

// Marks a prefab as the definition of a tile type: `id` is the type's slot in the tile-type table
// (TileData). Not saved: a loaded entity gets it from its prototype.
struct TileComponent : ComponentKind<TileComponent, Saved::No> {
  static constexpr std::string_view TypeName = "tile";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&TileComponent::id}; }

  uint8_t id = 0;
};

// "Tile<" id ">".
std::ostream& operator<<(std::ostream& out, const TileComponent& component);

}  // namespace torvo
