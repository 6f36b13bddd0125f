/*
 * Clock seeding, the shared instance and the printed form of the generator.
 */
#include "base/math/Random.h"

#include <ctime>

namespace torvo {

Generator::Generator() : seed_(static_cast<uint32_t>(std::time(nullptr))), position_(0) {}

Generator& Generator::instance() {
  // Built on the first call, so its seed is that moment's time.
  static Generator generator;
  return generator;
}

std::string toString(const Generator& generator) {
  std::string out = "Generator<seed= ";
  text::appendField(out, generator.getSeed());
  out += ", position=";
  text::appendField(out, generator.getPosition());
  out += '>';
  return out;
}

}  // namespace torvo
