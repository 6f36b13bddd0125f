#pragma once

// A fixed row of item slots with a lock bit per slot, the kinds of access it allows, stack-size
// rules, an acceptance filter and two change events. Entities hold inventories through their
// InventoryComponent; scripts also build them from tables.
//
//   Inventory chest(table);                  // {name=, size=, features=, filter=, items=, ...}
//   if (chest.canAdd(item, InventoryFeatures::Deposit)) left = chest.add(item);
//   chest.onChange.listen([](uint8_t slot, const Item& item, bool locked, const Item& previous) {...});
//
// A slot is empty when its quantity is 0 and free when its kind is 0: an emptied locked slot keeps
// its kind so that only that kind refills it. `count` is the number of non-empty slots and stays
// exact after every operation. Quantities moved by one call are handled as u16 counts. Slot
// indices from outside (scripts, saves) are checked; an index past the row is ignored.

#include "base/Event.h"
#include "base/Item.h"
#include "binding/Binding.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace torvo {

class InventoryComponent;
class ReadStream;
class WriteStream;

enum class InventoryFeatures : uint16_t {
  None = 0,
  Collect = 1,
  Dispense = 2,
  Withdraw = 4,
  Deposit = 8,
  Discard = 16,
  RecipeFlush = 32,
  Unsortable = 64,
  Default = 109,  // Collect, Withdraw, Deposit, RecipeFlush, Unsortable
};

constexpr InventoryFeatures operator|(InventoryFeatures a, InventoryFeatures b) {
  return static_cast<InventoryFeatures>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}

enum class InventoryTransferScope : uint8_t { Stack = 0, Inventory = 1 };
enum class InventoryTransferAmount : uint8_t { Half = 0, Full = 1 };

// (slot, the slot's item after the change, its lock bit, the item before)
using EventInventoryChange = Event<uint8_t, const Item&, bool, const Item&>;
// (slot, the slot's item, the new lock bit)
using EventInventoryLockChange = Event<uint8_t, const Item&, bool>;

class Inventory {
public:
  Inventory() = default;
  // From a script table: name, size, collectSize, filter, filterPrefabs, filterCategories, features,
  // collectStack, stackOverride, items.
  explicit Inventory(const binding::Table& table);

  // ---- queries (fire nothing)
  uint16_t getStackSize(const Item& item) const;
  bool check(const Item& item) const;
  bool canAdd(const Item& item, InventoryFeatures features) const;
  bool canAddAll(const Item& item, InventoryFeatures features) const;
  bool has(const Item& item) const;
  bool hasAll(const binding::Table& items) const;
  bool hasAny(const Item& item) const;
  uint32_t quantity(uint32_t entityID) const;
  bool isEmpty() const { return count == 0; }
  bool isFull() const { return count >= size; }
  bool isDepositable() const { return hasFeatures(InventoryFeatures::Deposit); }
  bool isLocked(uint8_t slot) const { return lockedAt(slot); }
  // The lowest non-empty slot and its item; -1 and slot 0's item (null without slots) when none.
  std::tuple<int16_t, Item*> first();

  // ---- changes
  uint16_t add(const Item& item);
  void addAll(const binding::Table& items);
  bool addOne(uint8_t slot, Item& item);
  void appropriate(Inventory& other);
  uint16_t remove(const Item& item);
  void erase(uint8_t slot);
  void clear();
  void set(uint8_t slot, const Item& item);
  void changed(uint8_t slot, const Item& item);
  void stack(uint8_t slot, Item& item);
  void swap(uint8_t slot, Item& item);
  bool grabHalfStack(uint8_t slot, Item& item);
  void lock(uint8_t slot);
  void unlock(uint8_t slot);
  void sort();
  void transfer(uint8_t slot, InventoryComponent& target, InventoryTransferScope scope, InventoryTransferAmount amount);
  void resize(uint8_t n);
  void setFilterCategories(const binding::Table& table);
  void setFilterPrefabs(const binding::Table& table);

  // ---- saving (no section of its own: the owner writes records one after another)
  void serialize(WriteStream& out) const;
  // Reads a record into this inventory. A record that does not fit its own counts or the data
  // fails with a log line and leaves the inventory empty and consistent; false then.
  bool deserialize(ReadStream& in);

  bool hasFeatures(InventoryFeatures requested) const {
    return (static_cast<uint16_t>(features) & static_cast<uint16_t>(requested)) == static_cast<uint16_t>(requested);
  }
  // Drops the filter and the Lua listeners that live in the state L.
  void releaseScripts(lua_State* L);

  // The data fields: equal inventories hold the same slots, rules and filters (not listeners).
  bool sameData(const Inventory& other) const;

  std::string name;
  uint8_t size = 0;
  InventoryFeatures features = InventoryFeatures::Default;
  int16_t collectSize = -1;
  uint8_t count = 0;
  uint16_t collectStack = 0;
  uint16_t stackOverride = 0;
  float stackMultiplier = 1.0f;
  std::vector<Item> items;
  std::vector<bool> locks;
  EventInventoryChange onChange;
  EventInventoryLockChange onChangeLock;
  binding::ProtectedFunction filter;
  std::vector<std::string> filterCategories;
  std::vector<uint32_t> filterPrefabs;

private:
  // Scripts may give `items` and `locks` rows of other lengths: slots are those of `items`, and a
  // slot without a lock entry is unlocked.
  bool inRange(uint8_t slot) const { return slot < items.size(); }
  bool lockedAt(size_t slot) const { return slot < locks.size() && locks[slot]; }
  void setLock(size_t slot, bool locked) {
    if (slot >= locks.size()) locks.resize(slot + 1, false);
    locks[slot] = locked;
  }
  void fire(uint8_t slot, const Item& previous) { onChange.invoke(slot, items[slot], lockedAt(slot), previous); }
  // Brings items and locks to `size` entries and recounts.
  void conform();
  uint8_t countFilled() const;
  // Stacks the slot's item into the locked slots of its kind, in order, until it is empty.
  void mergeIntoLocked(uint8_t slot, Item& item);
  // Of the non-empty slots of the kind holding at most `limit`, the lowest with the smallest
  // quantity; -1 when none.
  int smallestStack(uint32_t entityID, uint32_t limit) const;
};

// "Inventory[" every slot's item text and ", " "]", then ", filterPrefabs: [" ids and ", " "]" when
// there are filter prefabs.
std::string toString(const Inventory& inventory);

}  // namespace torvo
