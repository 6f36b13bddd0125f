/*
 * Prints the id through int, since a stream writes uint8_t as a character.
 */
#include "core/world/TileComponent.h"

#include <ostream>

namespace torvo {

std::ostream& operator<<(std::ostream& out, const TileComponent& component) {
  return out << "Tile<" << static_cast<int>(component.id) << ">";
}

}  // namespace torvo
