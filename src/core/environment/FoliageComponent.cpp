/*
 * Writes a foliage component as text, casting its byte id so it prints as a number rather than a
 * character.
 */
#include "core/environment/FoliageComponent.h"

#include <ostream>

namespace torvo {

std::ostream& operator<<(std::ostream& out, const FoliageComponent& component) {
  return out << "Foliage<" << static_cast<int>(component.id) << ">";
}

}  // namespace torvo
