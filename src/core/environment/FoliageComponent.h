#pragma once

#include "core/Component.h"

#include <iosfwd>

namespace torvo {

// Marks a prefab as a kind of foliage: `id` is its entry in the foliage definition table
// (FoliageData). Not saved: a loaded entity gets it from its prototype.
struct FoliageComponent : ComponentKind<FoliageComponent, Saved::No> {
  static constexpr std::string_view TypeName = "foliage";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&FoliageComponent::id}; }

  uint8_t id = 0;
};

// "Foliage<" id ">".
std::ostream& operator<<(std::ostream& out, const FoliageComponent& component);

}  // namespace torvo
