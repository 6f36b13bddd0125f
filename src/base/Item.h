#pragma once

#include "base/HashedString.h"
#include "profiler/Profiler.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace torvo {

class Entity;
class ReadStream;
class WriteStream;

// A stack of one item kind: the entity id of the kind's prefab prototype (0 for none) and how many.
// Empty when the quantity is 0, whatever the kind: an emptied slot may keep its kind that way. The
// kind's data (stack size, icon, categories) lives on the prototype's ItemComponent. Streamed raw,
// 8 bytes in this field order. The operations that reach the entity store are in core/item/Item.cpp.
struct Item {
  uint32_t entityID = 0;
  uint32_t quantity = 0;

  constexpr Item() = default;
  constexpr explicit Item(uint32_t entityID) : entityID(entityID) {}
  constexpr Item(uint32_t entityID, uint32_t quantity) : entityID(entityID), quantity(quantity) {}

  // The item of the prefab of that name; a name not registered yet reserves its prototype id now,
  // so the item keeps its kind once the prefab loads.
  static Item create(HashedString name, uint32_t quantity = 1);
  static Item create(std::string_view name, uint32_t quantity = 1);

  bool isEmpty() const {
    profiler::Zone zone("Item Emtpy");
    return quantity == 0;
  }
  // The kind's prototype in the calling thread's entity store, or null.
  Entity* entity() const;
  // The kind's prefab name; throws the lookup error when the prototype has no PrefabComponent.
  std::string prefab() const;
  // The kind's icon region (0xFFFF for none or kind 0); throws the lookup error when the prototype
  // has no ItemComponent.
  uint16_t icon() const;
  // Stacks of one kind hash alike.
  constexpr uint32_t hash() const { return entityID; }
  constexpr Item single() const { return {entityID, 1}; }
  constexpr void clear() { entityID = quantity = 0; }

  // One 12-byte section: length 8, the kind as an entity id, the quantity. Loading maps the kind
  // through the stream's entity tables (0 when the saved generation is gone).
  void serialize(WriteStream& out) const;
  void deserialize(ReadStream& in);

  friend constexpr bool operator==(const Item& a, const Item& b) = default;
};

static_assert(sizeof(Item) == 8 && std::is_trivially_copyable_v<Item> && std::is_standard_layout_v<Item>);

// "Item<>" for kind 0; otherwise "Item< {" the kind's entity ", " quantity ">" (the brace stays open).
std::string toString(const Item& item);

}  // namespace torvo
