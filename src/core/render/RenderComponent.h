#pragma once

#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "base/math/Vector.h"
#include "core/Component.h"

#include <iosfwd>

namespace torvo {

// Which atlas region an entity shows and how. An entity without a region (0xFFFF), or whose
// region has no texture yet, is not drawn.
struct RenderComponent : ComponentKind<RenderComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "render";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&RenderComponent::atlas,  &RenderComponent::material, &RenderComponent::bounds,
                      &RenderComponent::center, &RenderComponent::color,    &RenderComponent::layer};
  }

  // 7 bytes: atlas (mapped by its region key on load), colour, layer. The rest keeps the
  // prototype's values.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  uint16_t atlas = 0xFFFF;
  uint16_t material = 0xFFFF;
  Rect bounds;    // its width and height are the entity's size in the spatial hash
  Vector center;  // the entity's centre when it has no physics body
  Color color{255, 255, 255, 255};
  uint8_t layer = 0;  // draw order within the entity's render layer
};

std::ostream& operator<<(std::ostream& out, const RenderComponent& component);

// The renderer's material lookup by name: 0 for a name that no material script defined. The
// renderer installs its own at start-up; until then every name gives 0.
using MaterialLookup = uint16_t (*)(HashedString name);
void setMaterialLookup(MaterialLookup lookup);
uint16_t materialHandle(HashedString name);

}  // namespace torvo
