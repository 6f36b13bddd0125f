/*
 * Prints a prefab component by its key, without the entity id.
 */
#include "core/PrefabComponent.h"

#include <ostream>

namespace torvo {

std::ostream& operator<<(std::ostream& out, const PrefabComponent& component) {
  return out << "Prefab<" << component.key << ">";
}

}  // namespace torvo
