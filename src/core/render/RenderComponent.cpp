/*
 * Saves and loads the look of an entity, keeps the renderer's material lookup and prints the
 * component.
 */
#include "core/render/RenderComponent.h"

#include "base/stream/DataStream.h"
#include "core/image/Atlases.h"

#include <ostream>

namespace torvo {

void RenderComponent::serialize(WriteStream& out) {
  out.writeUint16(atlas);
  out.append(color.uid());
  out.append(layer);
}

// The atlas goes through readAtlas, since a region's number may differ from the one saved.
void RenderComponent::deserialize(ReadStream& in) {
  atlas = in.readAtlas();
  color.setUid(in.read<uint32_t>());
  layer = in.read<uint8_t>();
}

namespace {
MaterialLookup installedLookup = nullptr;
}

void setMaterialLookup(MaterialLookup lookup) { installedLookup = lookup; }

// A component that stored the 0 given before the lookup was installed keeps it; nothing here looks
// the name up again.
uint16_t materialHandle(HashedString name) { return installedLookup != nullptr ? installedLookup(name) : 0; }

std::ostream& operator<<(std::ostream& out, const RenderComponent& c) {
  out << "Render<\n";
  // The atlas line is left out when there is no region or its key has no text.
  const AtlasRegion* region = c.atlas != atlases::None ? atlases::find(c.atlas) : nullptr;
  if (region != nullptr && region->key.str() != nullptr) out << "    atlas=" << c.atlas << "\n ";
  return out << "    bounds=" << c.bounds << "\n    color=" << c.color << "\n>";
}

}  // namespace torvo
