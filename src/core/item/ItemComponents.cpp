/*
 * Implements the item, dropped-item and inventory components, the last of which makes several
 * inventories act as one. An add or remove walks them in order and hands each the quantity the one
 * before left over, while queries combine their answers. Once connected by create() or a load, the
 * component listens to each inventory and repeats its changes on its own events with the
 * inventory's name in front. These relays capture the component's address, so copying, patching,
 * loading and destruction all have to drop them.
 */
#include "core/item/ItemComponents.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"

#include <algorithm>
#include <sstream>

namespace torvo {

// ---- ItemComponent -----------------------------------------------------------------------------

bool ItemComponent::hasCategory(std::string_view name) const {
  return std::find(categories.begin(), categories.end(), name) != categories.end();
}

void ItemComponent::releaseScripts(lua_State* L) {
  for (binding::Object* reference : {&canUse, &onUse}) {
    // A reference may have been made on a coroutine, whose lua_State pointer differs from L, so
    // the main states are compared. The null test comes first because an empty reference has no
    // state.
    if (reference->lua() != nullptr && binding::detail::mainState(reference->lua()) == L) reference->reset();
  }
}

// ---- DroppedComponent --------------------------------------------------------------------------

void DroppedComponent::create(Entity&) { timer.restart(); }

// Only the item is saved; `ignored`, `gatherer`, `destination` and `timer` are not part of the
// record.
void DroppedComponent::serialize(WriteStream& out) { item.serialize(out); }

void DroppedComponent::deserialize(ReadStream& in) { item.deserialize(in); }

std::string toString(const DroppedComponent& component) {
  return "Dropped<\n    item= " + toString(component.item) + "\n \n>";
}

// ---- InventoryComponent ------------------------------------------------------------------------

InventoryComponent::InventoryComponent(const InventoryComponent& other)
    : ComponentKind(other), inventories(other.inventories) {
  // The copied events carry the source's relays, which would report to the source.
  for (size_t i = 0; i < other.relays_.size() && i < inventories.size(); ++i) {
    // The source's handles also name the copied listeners, so they serve to remove them here.
    // `relays_` itself is not copied: the new component gets its own relays from create().
    inventories[i].onChange.remove(other.relays_[i].change);
    inventories[i].onChangeLock.remove(other.relays_[i].lock);
  }
}

InventoryComponent::~InventoryComponent() { disconnect(); }

bool InventoryComponent::equals(const Component& other) const {
  const auto* that = dynamic_cast<const InventoryComponent*>(&other);
  if (that == nullptr || that->inventories.size() != inventories.size()) return false;
  for (size_t i = 0; i < inventories.size(); ++i) {
    if (!inventories[i].sameData(that->inventories[i])) return false;
  }
  return true;
}

// Carries a changed prototype over to an entity that still equals the old one. If the prototype's
// chest grows from 8 to 12 slots, an untouched chest gets the 12, while one whose data has changed
// in any way keeps what it has.
void InventoryComponent::patch(const Component& oldPrototype, const Component& newPrototype) {
  const auto* before = dynamic_cast<const InventoryComponent*>(&oldPrototype);
  const auto* after = dynamic_cast<const InventoryComponent*>(&newPrototype);
  if (before == nullptr || after == nullptr || before->equals(*after) || !equals(*before)) return;
  const bool wasConnected = connected_;
  disconnect();
  // Goes through the copy constructor to shed the new prototype's relays; copying its list
  // directly would bring them along. disconnect() has to come first, while the handles still match
  // the old list.
  inventories = InventoryComponent(*after).inventories;
  if (wasConnected) {
    connected_ = true;
    for (size_t i = 0; i < inventories.size(); ++i) connect(i);
  }
}

void InventoryComponent::connect(size_t index) {
  Inventory& inventory = inventories[index];
  // Keeps relays_[i] paired with inventories[i], which disconnect relies on.
  relays_.resize(std::max(relays_.size(), index + 1));
  // The name is the one the inventory had when it was connected.
  relays_[index].change =
      inventory.onChange.listen([this, name = inventory.name](uint8_t slot, const Item& item, bool locked, const Item& previous) {
        onChange.invoke(name, slot, item, locked, previous);
        return true;
      });
  relays_[index].lock = inventory.onChangeLock.listen([this, name = inventory.name](uint8_t slot, const Item& item, bool locked) {
    onChangeLock.invoke(name, slot, item, locked);
    return true;
  });
}

// Must run before the list is replaced or cleared, because handles are matched to inventories by
// index. A second call finds no relays and does nothing.
void InventoryComponent::disconnect() {
  for (size_t i = 0; i < relays_.size() && i < inventories.size(); ++i) {
    inventories[i].onChange.remove(relays_[i].change);
    inventories[i].onChangeLock.remove(relays_[i].lock);
  }
  relays_.clear();
  connected_ = false;
}

void InventoryComponent::create(Entity&) {
  // A loaded component is already connected; without this, each change would be reported twice.
  disconnect();
  connected_ = true;
  for (size_t i = 0; i < inventories.size(); ++i) connect(i);
}

void InventoryComponent::destroy(Entity&) { disconnect(); }

Inventory& InventoryComponent::append(Inventory inventory) {
  inventories.push_back(std::move(inventory));
  // Connected after the push, so that the relay listens to the stored inventory and not to the
  // parameter.
  if (connected_) connect(inventories.size() - 1);
  return inventories.back();
}

void InventoryComponent::serialize(WriteStream& out) {
  // The count is written as one byte, so 256 would be saved as 0. The first 255 are still written,
  // and the stream is marked as failed.
  if (inventories.size() > 255) {
    LOG_FAIL << "Cannot save " << inventories.size() << " inventories of one component: 255 at most";
    out.setFailed();
  }
  const size_t saved = std::min<size_t>(inventories.size(), 255);
  out.append(static_cast<uint8_t>(saved));
  for (size_t i = 0; i < saved; ++i) inventories[i].serialize(out);
}

void InventoryComponent::deserialize(ReadStream& in) {
  disconnect();
  inventories.clear();
  // Set before the loop so that append connects each inventory as it is loaded.
  connected_ = true;
  const uint8_t saved = in.read<uint8_t>();
  for (uint32_t i = 0; i < saved && !in.failed(); ++i) {
    Inventory inventory;
    const bool whole = inventory.deserialize(in);
    // Connected once its name is known.
    append(std::move(inventory));
    // A damaged record leaves its inventory empty; the records after it cannot be found.
    if (!whole) break;
  }
}

void InventoryComponent::releaseScripts(lua_State* L) {
  for (Inventory& inventory : inventories) inventory.releaseScripts(L);
  onChange.releaseLua(L);
  onChangeLock.releaseLua(L);
}

// Returns what found no room. With 100 pieces and room for 60 and 30, the first inventory leaves
// 40, the second 10, and 10 is returned.
uint16_t InventoryComponent::add(const Item& item, InventoryFeatures features, bool sort) {
  Item remaining(item.entityID, static_cast<uint16_t>(item.quantity));
  for (size_t i = 0; i < inventories.size() && !remaining.isEmpty(); ++i) {
    Inventory& inventory = inventories[i];
    if (!inventory.canAdd(remaining, features)) continue;
    remaining.quantity = inventory.add(remaining);
    // Adding fires events whose listeners may change the list, so the index is checked again and
    // the earlier reference is not reused.
    if (sort && i < inventories.size()) inventories[i].sort();
  }
  return static_cast<uint16_t>(remaining.quantity);
}

uint16_t InventoryComponent::remove(const Item& item, bool sort) {
  Item remaining(item.entityID, static_cast<uint16_t>(item.quantity));
  for (size_t i = 0; i < inventories.size() && !remaining.isEmpty(); ++i) {
    remaining.quantity = inventories[i].remove(remaining);
    if (sort && i < inventories.size()) inventories[i].sort();
  }
  return static_cast<uint16_t>(remaining.quantity);
}

bool InventoryComponent::canAdd(const Item& item, InventoryFeatures features) const {
  if (item.isEmpty()) return false;
  return std::any_of(inventories.begin(), inventories.end(),
                     [&](const Inventory& inventory) { return inventory.canAdd(item, features); });
}

// One inventory has to satisfy the request alone; amounts in several are not summed as quantity()
// does.
bool InventoryComponent::has(const Item& item) const {
  return std::any_of(inventories.begin(), inventories.end(), [&](const Inventory& inventory) { return inventory.has(item); });
}

// Each entry is tested by itself, and different entries may be met by different inventories. An
// empty list gives true.
bool InventoryComponent::hasAll(const std::vector<Item>& items) const {
  return std::all_of(items.begin(), items.end(), [&](const Item& item) { return has(item); });
}

bool InventoryComponent::hasAny(const Item& item) const {
  return std::any_of(inventories.begin(), inventories.end(),
                     [&](const Inventory& inventory) { return inventory.hasAny(item); });
}

uint16_t InventoryComponent::quantity(uint32_t entityID) const {
  uint32_t total = 0;
  for (const Inventory& inventory : inventories) total += inventory.quantity(entityID);
  return static_cast<uint16_t>(total);
}

// The prefix picks a group: "in" covers both "input" and "inbox". True if no name matches.
bool InventoryComponent::isEmpty(std::string_view prefix) const {
  return std::none_of(inventories.begin(), inventories.end(), [&](const Inventory& inventory) {
    return inventory.name.starts_with(prefix) && !inventory.isEmpty();
  });
}

// Without inventories this is true, and so is isEmpty.
bool InventoryComponent::isFull() const {
  return std::all_of(inventories.begin(), inventories.end(), [](const Inventory& inventory) { return inventory.isFull(); });
}

void InventoryComponent::clear() {
  // Goes by index and reads the size each round, because listeners told of a clear may change the
  // list.
  for (size_t i = 0; i < inventories.size(); ++i) inventories[i].clear();
}

Inventory* InventoryComponent::get() { return get(""); }

// The whole name must match. Of several inventories with the same name the first is returned, and
// null if there is none.
Inventory* InventoryComponent::get(std::string_view name) {
  for (Inventory& inventory : inventories) {
    if (inventory.name == name) return &inventory;
  }
  return nullptr;
}

bool InventoryComponent::hasInventory(std::string_view name) const {
  return std::any_of(inventories.begin(), inventories.end(), [&](const Inventory& inventory) { return inventory.name == name; });
}

bool InventoryComponent::canCollect(uint32_t entityID) const {
  return entityID != 0 && canAdd(Item(entityID, 1), InventoryFeatures::Collect);
}

// Returns 0 if the piece was taken and 1 if no inventory accepted it.
uint16_t InventoryComponent::collect(uint32_t entityID) { return add(Item(entityID, 1), InventoryFeatures::Collect, false); }

std::string toString(const InventoryComponent& component) {
  std::string out = "Inventory<\n";
  for (const Inventory& inventory : component.inventories) out += inventory.name + ": " + toString(inventory) + ",\n";
  return out + "\n>";
}

}  // namespace torvo
