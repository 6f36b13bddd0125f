#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace torvo {

// A typed settings value. The alternative indices are part of the engine's contract:
// 0 empty, 1 bool, 2 unsigned 32-bit, 3 signed 32-bit, 4 float, 5 text, 6 unsigned 64-bit.
using SettingsValue = std::variant<std::monostate, bool, uint32_t, int32_t, float, std::string, uint64_t>;

}  // namespace torvo
