/*
 * Turns single fields into text for printFields and passes finished strings to an output stream.
 */
#include "base/ValueText.h"

#include <cstdio>
#include <ostream>

namespace torvo::text {

void appendField(std::string& out, float value) {
  // "%g" gives a float at most 12 characters, as in -1.17549e-38, so the length stays within the
  // buffer.
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, "%g", static_cast<double>(value));
  out.append(digits, static_cast<size_t>(length));
}

void appendField(std::string& out, int32_t value) { out += std::to_string(value); }
void appendField(std::string& out, uint32_t value) { out += std::to_string(value); }

std::ostream& write(std::ostream& out, const std::string& text) { return out << text; }

}  // namespace torvo::text
