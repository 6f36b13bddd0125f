/*
 * Saves and loads the area of an occlusion component, the one saved kind of the three, and prints
 * all three as text.
 */
#include "core/render/LightComponents.h"

#include "base/stream/DataStream.h"

#include <ostream>

namespace torvo {

void OcclusionComponent::serialize(WriteStream& out) {
  out.append(area.x);
  out.append(area.y);
  out.append(area.width);
  out.append(area.height);
}

// Reads in the order serialize appends; changing one side alone misplaces every later value in the
// stream.
void OcclusionComponent::deserialize(ReadStream& in) {
  area.x = in.read<int32_t>();
  area.y = in.read<int32_t>();
  area.width = in.read<int32_t>();
  area.height = in.read<int32_t>();
}

std::ostream& operator<<(std::ostream& out, const OcclusionComponent& c) {
  // The cast prints opacity as a number; a uint8_t would come out as a character.
  return out << "Occlusion<\n    area= " << c.area << "\n     opacity=" << static_cast<int>(c.opacity)
             << "\n    obstructs=" << (c.obstructs ? 1 : 0) << "\n>";
}

std::ostream& operator<<(std::ostream& out, const LightComponent& c) {
  return out << "Light<\n    intensity=" << static_cast<int>(c.intensity)
             << "\n    brightness=" << static_cast<int>(c.brightness) << "\n    color=" << c.color << "\n>";
}

std::ostream& operator<<(std::ostream& out, const IlluminationComponent& c) {
  // The cast drops the fraction: 0.75 prints as 0.
  return out << "Illumination<" << static_cast<int64_t>(c.value) << ">";
}

}  // namespace torvo
