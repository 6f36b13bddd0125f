/*
 * Prints a colour's channels in decimal: opaque red gives "Color<255, 0, 0, 255>".
 */
#include "base/math/Color.h"

namespace torvo {

std::string toString(const Color& color) {
  return text::printFields("Color", uint32_t{color.r}, uint32_t{color.g}, uint32_t{color.b}, uint32_t{color.a});
}

}  // namespace torvo
