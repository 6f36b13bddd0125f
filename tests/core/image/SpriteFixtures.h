#pragma once

// Sprite files saved by the editor and other outside tools, from tests/fixtures (each folder with
// its licence).

#include "support/Process.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace torvo::test {

// The bytes of tests/fixtures/<name>; empty when it cannot be read.
inline std::vector<uint8_t> spriteFixture(std::string_view name) {
  const std::string text = readFile(sourceDirectory() / "tests/fixtures" / name);
  return {text.begin(), text.end()};
}

}  // namespace torvo::test
