#pragma once

#include <cstdint>
#include <type_traits>

namespace torvo {

// A loaded resource as one 32-bit word: generation in the lowest byte, resource type in the next,
// slot index in the upper 16 bits. 0 is the invalid handle. Saves store the word as it is.
struct ResourceHandle {
  uint32_t uid = 0;

  constexpr uint8_t generation() const { return static_cast<uint8_t>(uid); }
  constexpr uint8_t type() const { return static_cast<uint8_t>(uid >> 8); }
  constexpr uint16_t slot() const { return static_cast<uint16_t>(uid >> 16); }
  constexpr bool isValid() const { return uid != 0; }

  friend constexpr bool operator==(const ResourceHandle& a, const ResourceHandle& b) { return a.uid == b.uid; }
};

static_assert(sizeof(ResourceHandle) == 4 && std::is_trivially_copyable_v<ResourceHandle>);

}  // namespace torvo
