#pragma once

#include <cstdint>
#include <type_traits>

namespace torvo {

// A stack of one item kind: the prefab entity of the kind (0 for none) and how many. Empty when the
// quantity is 0. Streamed raw, 8 bytes in this field order.
struct Item {
  uint32_t entityID = 0;
  uint32_t quantity = 0;

  constexpr bool isEmpty() const { return quantity == 0; }

  friend constexpr bool operator==(const Item& a, const Item& b) = default;
};

static_assert(sizeof(Item) == 8 && std::is_trivially_copyable_v<Item> && std::is_standard_layout_v<Item>);

}  // namespace torvo
