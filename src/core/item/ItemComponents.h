#pragma once

// The component kinds that connect entities with items: an item kind (ItemComponent, on prefab
// prototypes), an item lying in the world (DroppedComponent) and an entity's named inventories
// (InventoryComponent), which relays their change events under each inventory's name.

#include "base/Event.h"
#include "base/Item.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"
#include "core/Component.h"
#include "core/image/Atlases.h"
#include "core/item/Inventory.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvo {

struct ItemComponent : ComponentKind<ItemComponent, Saved::No> {
  static constexpr std::string_view TypeName = "item";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr uint16_t NoIcon = atlases::None;
  static constexpr auto fields() {
    return std::tuple{&ItemComponent::icon,  &ItemComponent::stack, &ItemComponent::categories,
                      &ItemComponent::category, &ItemComponent::order, &ItemComponent::materialSound};
  }

  bool hasCategory(std::string_view name) const;
  void releaseScripts(lua_State* L) override;

  uint16_t icon = NoIcon;  // atlas region
  uint32_t stack = 99;
  std::vector<std::string> categories;
  uint8_t category = 0;
  uint16_t order = 0;
  std::string materialSound;
  binding::Object canUse;
  binding::Object onUse;
};

struct DroppedComponent : ComponentKind<DroppedComponent, Saved::Yes> {
  static constexpr std::string_view TypeName = "dropped";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() {
    return std::tuple{&DroppedComponent::item, &DroppedComponent::ignored, &DroppedComponent::gatherer,
                      &DroppedComponent::destination};
  }

  void create(Entity& entity) override;
  // The item as an item section; the other fields keep the prototype's values.
  void serialize(WriteStream& out) override;
  void deserialize(ReadStream& in) override;

  Item item;
  uint32_t ignored = 0;
  uint32_t gatherer = 0;
  Vector destination;
  GameTimer timer{1000};
};

// (inventory name, slot, item, locked, previous)
using EventInventoryComponentChange = Event<std::string, uint8_t, Item, bool, Item>;
// (inventory name, slot, item, locked)
using EventInventoryComponentLockChange = Event<std::string, uint8_t, Item, bool>;

class InventoryComponent : public ComponentKind<InventoryComponent, Saved::Yes> {
public:
  static constexpr std::string_view TypeName = "inventory";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{}; }

  InventoryComponent() = default;
  // Copies the inventories without this component's relays; the events start without listeners.
  InventoryComponent(const InventoryComponent& other);
  InventoryComponent& operator=(const InventoryComponent&) = delete;
  ~InventoryComponent() override;

  bool equals(const Component& other) const override;
  void patch(const Component& oldPrototype, const Component& newPrototype) override;
  // Connects every inventory's events to the component's.
  void create(Entity& entity) override;
  // Takes the relays off the inventories again.
  void destroy(Entity& entity) override;
  // A u8 count of inventories, then each inventory's record.
  void serialize(WriteStream& out) override;
  // Replaces the inventories with the saved ones, connected.
  void deserialize(ReadStream& in) override;
  void releaseScripts(lua_State* L) override;

  // Offers the item to the inventories in order; what is left over.
  uint16_t add(const Item& item, InventoryFeatures features, bool sort);
  // Takes the item from the inventories in order; what was not found.
  uint16_t remove(const Item& item, bool sort);
  bool canAdd(const Item& item, InventoryFeatures features) const;
  bool has(const Item& item) const;
  bool hasAll(const std::vector<Item>& items) const;
  bool hasAny(const Item& item) const;
  uint16_t quantity(uint32_t entityID) const;
  // No inventory whose name begins with `prefix` holds anything.
  bool isEmpty(std::string_view prefix) const;
  bool isFull() const;
  void clear();
  // The first inventory with the empty name, or with exactly that name; null when none.
  Inventory* get();
  Inventory* get(std::string_view name);
  bool hasInventory(std::string_view name) const;
  // Collection by the item transport: one unit of the kind.
  bool canCollect(uint32_t entityID) const;
  uint16_t collect(uint32_t entityID);

  // Adds an inventory, connected when the component is.
  Inventory& append(Inventory inventory);

  std::vector<Inventory> inventories;
  EventInventoryComponentChange onChange;
  EventInventoryComponentLockChange onChangeLock;

private:
  struct Relay {
    uint32_t change = 0;
    uint32_t lock = 0;
  };
  void connect(size_t index);
  void disconnect();

  std::vector<Relay> relays_;  // per inventory, while connected
  bool connected_ = false;
};

// "Inventory<\n" then each inventory's name ": " text ",\n", then "\n>".
std::string toString(const InventoryComponent& component);
// "Dropped<\n    item= " the item's text "\n \n>".
std::string toString(const DroppedComponent& component);

}  // namespace torvo
