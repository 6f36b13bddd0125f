/*
 * Gives the item tests two registered item kinds and a short text notation that both builds
 * inventories and prints them, so expectations can be compared as strings. SetUp registers the
 * kinds and stores their ids; inventory() turns words into slots using those ids, and slots()
 * turns them back. ChangeLog listens to an inventory and writes its reports down as text in the
 * order they arrive.
 */
#pragma once

#include "../EntityFixture.h"

#include "core/PrefabComponent.h"
#include "core/item/Inventory.h"
#include "core/item/ItemComponents.h"

#include <string>
#include <vector>

namespace torvo::test {

// Item kinds as prototypes: "a" (stack 50) has the lower id, then "b" (stack 10).
class ItemTest : public EntityTest {
protected:
  void SetUp() override {
    EntityTest::SetUp();
    a = kind("a", 50, {"material", "fuel"});
    b = kind("b", 10, {"material"});
  }

  // Registers a prototype under the hash of its name and returns its id, which is the entityID
  // that items of this kind carry.
  uint32_t kind(const char* name, uint32_t stack, std::vector<std::string> categories = {}) {
    Entity& proto = prefab(name);
    proto.set(std::make_unique<PrefabComponent>(HashString(name), proto.id));
    auto item = std::make_unique<ItemComponent>();
    item->stack = stack;
    item->categories = std::move(categories);
    proto.set(std::move(item));
    return proto.id;
  }

  // Slots written as "a45 . b3L a0L": kind and quantity, "." a free slot, "L" locked.
  Inventory inventory(const std::string& slots, InventoryFeatures features = InventoryFeatures::None) {
    Inventory result;
    result.features = features;
    std::vector<std::string> words;
    for (size_t at = 0; at < slots.size();) {
      // find gives npos after the last word, so the end is limited to the text's length. Doubled
      // spaces produce no word.
      const size_t end = std::min(slots.find(' ', at), slots.size());
      if (end > at) words.push_back(slots.substr(at, end - at));
      at = end + 1;
    }
    // The slots must exist before the loop writes to them. The size is one byte, so a text can
    // describe at most 255 slots.
    result.resize(static_cast<uint8_t>(words.size()));
    for (size_t slot = 0; slot < words.size(); ++slot) {
      std::string word = words[slot];
      if (word.back() == 'L') {
        result.locks[slot] = true;
        word.pop_back();
      }
      // Writes past set() on purpose of the notation: it allows a120 above the stack size and a0
      // with a remembered kind. A leading letter other than a means b.
      if (word != ".") result.items[slot] = {word[0] == 'a' ? a : b, static_cast<uint32_t>(std::stoul(word.substr(1)))};
    }
    result.resize(result.size);  // recounts
    return result;
  }

  // The slots in the same notation.
  std::string slots(const Inventory& inventory) const {
    std::string out;
    for (size_t slot = 0; slot < inventory.items.size(); ++slot) {
      const Item& item = inventory.items[slot];
      if (!out.empty()) out += ' ';
      // Both fields must be zero for a free slot, so an emptied slot that kept its kind prints as
      // a0.
      if (item.entityID == 0 && item.quantity == 0) out += '.';
      else out += (item.entityID == a ? "a" : item.entityID == b ? "b" : "?" + std::to_string(item.entityID)) + std::to_string(item.quantity);
      if (inventory.isLocked(static_cast<uint8_t>(slot))) out += 'L';
    }
    return out;
  }

  uint32_t a = 0;
  uint32_t b = 0;
};

// Records the slots an inventory reports, in order.
struct ChangeLog {
  // The listeners hold a pointer to this log, so it must not be moved or destroyed while the
  // inventory can still report.
  explicit ChangeLog(Inventory& inventory) {
    inventory.onChange.listen([this](uint8_t slot, const Item&, bool, const Item&) {
      slots += (slots.empty() ? "" : ",") + std::to_string(slot);
      return true;
    });
    inventory.onChangeLock.listen([this](uint8_t slot, const Item&, bool locked) {
      locks += (locks.empty() ? "" : ",") + std::to_string(slot) + (locked ? "+" : "-");
      return true;
    });
  }
  std::string slots;
  std::string locks;
};

}  // namespace torvo::test
