/*
 * Holds a row of item stacks with one lock flag per slot, decides what may enter it, and moves
 * units in, out and between stacks. `items` and `locks` have the length `size`, which conform
 * restores, and `count` is the number of slots that are not empty. The basic changes write a slot,
 * bring `count` up to date and then report the slot; unlock, sort and transfer are built from
 * them. A locked slot may run out of units yet keep its kind, which reserves it for a later
 * refill.
 */
#include "core/item/Inventory.h"

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/item/ItemComponents.h"
#include "scripting/Sol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace torvo {

namespace {

// Quantities moved by one call are u16 counts: a larger stack is taken by its low 16 bits.
uint16_t units(const Item& item) { return static_cast<uint16_t>(item.quantity); }

// lua_tonumber gives 0 for what is not a number or numeric text. Callers that must tell a missing
// field from 0 test the type first.
uint32_t rounded(lua_State* L, int index) {
  return static_cast<uint32_t>(binding::detail::toInteger(lua_tonumber(L, index)));
}

// Calls `each` with the stack index of every entry of the array at `index`: entry 0 when present,
// then 1 upwards until the first nil.
template <class F>
void forEachEntry(lua_State* L, int index, F&& each) {
  // `each` must leave the Lua stack at the height it found, because the pop after it removes the
  // top value, whatever that is.
  lua_rawgeti(L, index, 0);
  if (!lua_isnil(L, -1)) each(lua_gettop(L));
  lua_pop(L, 1);
  for (int i = 1;; ++i) {
    lua_rawgeti(L, index, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    // A nil in the middle ends the walk, so a list with a hole is read only up to the hole.
    each(lua_gettop(L));
    lua_pop(L, 1);
  }
}

// Calls `each` with the stack index of every value of the table, in traversal order.
template <class F>
void forEachValue(const binding::Table& table, F&& each) {
  if (!table.valid()) return;
  lua_State* L = table.lua();
  table.push(L);
  const int at = lua_gettop(L);
  if (lua_istable(L, at)) {
    // lua_next takes the previous key from the top of the stack: each round pops the value and
    // leaves the key there for the next one.
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
      each(L, lua_gettop(L));
      lua_pop(L, 1);
    }
  }
  // Drops the table and whatever else lies above it, so the stack is as before also when the value
  // was no table.
  lua_settop(L, at - 1);
}

bool isItem(lua_State* L, int index) { return binding::detail::check<Item>(L, index); }
// Call only after isItem has accepted the value. The item is returned as a copy, so it no longer
// depends on the Lua object.
Item itemAt(lua_State* L, int index) { return binding::detail::get<const Item&>(L, index); }

// An item's entityID names the entity that describes its kind. The result is null when there is no
// such entity, and callers must allow for that.
const ItemComponent* kindOf(uint32_t entityID) {
  const Entity* kind = EntityManager::instance().get(entityID);
  return kind != nullptr ? &kind->get<ItemComponent>() : nullptr;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

Inventory::Inventory(const binding::Table& table) {
  lua_State* L = table.lua();
  // A table handle without a state leaves the members at their initial values and skips conform.
  if (L == nullptr) return;
  table.push(L);
  const int at = lua_gettop(L);
  if (lua_istable(L, at)) {
    // Leaves the value on the stack and returns its absolute index, so each use needs one matching
    // pop.
    auto field = [&](const char* key) {
      lua_getfield(L, at, key);
      return lua_gettop(L);
    };
    // Writes only when the field is a real number. A missing field or a text leaves the target at
    // its default.
    auto number = [&](const char* key, auto& target) {
      const int value = field(key);
      if (lua_type(L, value) == LUA_TNUMBER) target = static_cast<std::remove_reference_t<decltype(target)>>(rounded(L, value));
      lua_pop(L, 1);
    };
    int value = field("name");
    if (lua_type(L, value) == LUA_TSTRING) name = lua_tostring(L, value);
    lua_pop(L, 1);
    value = field("size");
    size = static_cast<uint8_t>(rounded(L, value));  // no type test: a numeric text counts, anything else is 0
    lua_pop(L, 1);
    number("collectSize", collectSize);
    value = field("filter");
    if (lua_isfunction(L, value)) filter = binding::ProtectedFunction(L, value);
    lua_pop(L, 1);
    value = field("filterPrefabs");
    if (lua_istable(L, value)) {
      forEachEntry(L, value, [&](int entry) {
        if (lua_type(L, entry) == LUA_TNUMBER) filterPrefabs.push_back(rounded(L, entry));
      });
    }
    lua_pop(L, 1);
    value = field("filterCategories");
    if (lua_istable(L, value)) {
      forEachEntry(L, value, [&](int entry) {
        if (lua_type(L, entry) == LUA_TSTRING) filterCategories.emplace_back(lua_tostring(L, entry));
      });
    }
    lua_pop(L, 1);
    // Starts from the present features, so that a table without the field leaves them unchanged.
    uint16_t featureBits = static_cast<uint16_t>(features);
    number("features", featureBits);
    features = static_cast<InventoryFeatures>(featureBits);
    number("collectStack", collectStack);
    number("stackOverride", stackOverride);
    value = field("items");
    if (lua_istable(L, value)) {
      // Entries are appended in order: without an entry 0, Lua's entry 1 lands in slot 0; with
      // one, it lands in slot 1. A value that is not an item becomes an empty slot, so the items
      // after it keep their places.
      forEachEntry(L, value, [&](int entry) { items.push_back(isItem(L, entry) ? itemAt(L, entry) : Item()); });
      // A row longer than the size widens the inventory, so no listed item is dropped.
      if (items.size() > size) size = static_cast<uint8_t>(std::min<size_t>(items.size(), 255));
    }
    lua_pop(L, 1);
  }
  lua_settop(L, at - 1);
  // Comes last because it needs the final size: a short item list is padded with empty slots and
  // the filled ones are counted.
  conform();
}

// Shrinking cuts slots off the end without an event, and slots gained are empty and unlocked. The
// count is taken after the resize, as it depends on the row.
void Inventory::conform() {
  items.resize(size);
  locks.resize(size, false);
  count = countFilled();
}

uint8_t Inventory::countFilled() const {
  size_t filled = 0;
  for (const Item& item : items) filled += item.isEmpty() ? 0 : 1;
  return static_cast<uint8_t>(filled);
}

// ---- queries -----------------------------------------------------------------------------------

uint16_t Inventory::getStackSize(const Item& item) const {
  // The override comes before the lookup, so it also applies to a kind that has no live entity,
  // and the multiplier does not touch it.
  if (stackOverride != 0) return stackOverride;
  const ItemComponent* kind = kindOf(item.entityID);
  if (kind == nullptr) return 0;  // no live kind: nothing stacks
  // Truncated to 16 bits; a multiplier a script set to a negative, infinite or NaN value stacks nothing.
  const float scaled = std::floor(static_cast<float>(kind->stack) * stackMultiplier);
  if (!std::isfinite(scaled) || scaled < 0) return 0;
  // The remainder is taken before the cast, because converting a float beyond the target's range
  // is undefined. 70,000 becomes 4,464, while a stack of 25 with multiplier 0.5 is floored to 12.
  return static_cast<uint16_t>(std::fmod(scaled, 65536.0f));
}

// The tests are joined: the item must pass the script filter, the categories and the prefab list,
// and one that is not set lets it through.
bool Inventory::check(const Item& item) const {
  if (item.isEmpty()) return false;
  if (filter.valid()) {
    // A failing filter is logged and lets the item through.
    if (std::optional<bool> accepted = callLuaResult<bool>("failure to filter inventory item", filter, Item(item));
        accepted && !*accepted) {
      return false;
    }
  }
  if (!filterCategories.empty()) {
    const ItemComponent* kind = kindOf(item.entityID);
    // The kind must have each listed category, whereas for the prefab list below one match is
    // enough. An item without a live kind fails as soon as a category is listed.
    for (const std::string& category : filterCategories) {
      if (kind == nullptr || !kind->hasCategory(category)) return false;
    }
  }
  if (!filterPrefabs.empty() && std::find(filterPrefabs.begin(), filterPrefabs.end(), item.entityID) == filterPrefabs.end()) {
    return false;
  }
  return true;
}

bool Inventory::canAdd(const Item& item, InventoryFeatures requested) const {
  if (item.isEmpty() || !check(item)) return false;
  if (requested != InventoryFeatures::None && !hasFeatures(requested)) return false;
  const bool collecting = (static_cast<uint16_t>(requested) & static_cast<uint16_t>(InventoryFeatures::Collect)) != 0;
  // With a free slot somewhere the row need not be searched, unless collecting is confined to the
  // first `collectSize` slots, where the free slot may lie outside.
  if (count < size && (!collecting || collectSize == -1 || collectSize == size)) return true;
  // With collectSize 3 and ten slots, collecting looks at slots 0 to 2 only. -1 means no such
  // bound.
  const size_t range = collecting && collectSize != -1 ? std::min<size_t>(static_cast<uint8_t>(collectSize), items.size())
                                                      : items.size();
  // While collecting, a non-zero collectStack replaces the stack size as the most a slot may hold.
  const uint32_t limit = collecting && collectStack != 0 ? collectStack : getStackSize(item);
  for (size_t slot = 0; slot < range; ++slot) {
    const Item& held = items[slot];
    if (held.entityID == 0 || (held.entityID == item.entityID && held.quantity < limit)) return true;
  }
  return false;
}

bool Inventory::canAddAll(const Item& item, InventoryFeatures requested) const {
  if (!check(item)) return false;
  if (requested != InventoryFeatures::None && !hasFeatures(requested)) return false;
  const bool collecting = (static_cast<uint16_t>(requested) & static_cast<uint16_t>(InventoryFeatures::Collect)) != 0;
  if (count < size && collecting) return true;
  return collectSize == -1 || collectSize == size;
}

// Compares with the total over all stacks of the kind, so 12 units are found in stacks of 5 and 7.
// Asking for 0 units is met by any inventory.
bool Inventory::has(const Item& item) const { return quantity(item.entityID) >= item.quantity; }

bool Inventory::hasAll(const binding::Table& table) const {
  bool result = true;
  // The walk cannot be broken off, so after the first failure the remaining values are passed over
  // untested. Values that are not items are ignored, and an empty table gives true.
  forEachValue(table, [&](lua_State* L, int value) {
    if (result && isItem(L, value)) result = has(itemAt(L, value));
  });
  return result;
}

// Only the kind is compared; the quantities on either side play no part.
bool Inventory::hasAny(const Item& item) const {
  return std::any_of(items.begin(), items.end(), [&](const Item& held) { return held.entityID == item.entityID; });
}

uint32_t Inventory::quantity(uint32_t entityID) const {
  uint32_t total = 0;
  for (const Item& held : items) total += held.entityID == entityID ? held.quantity : 0;
  return total;
}

std::tuple<int16_t, Item*> Inventory::first() {
  for (size_t slot = 0; slot < items.size(); ++slot) {
    if (!items[slot].isEmpty()) return {static_cast<int16_t>(slot), &items[slot]};
  }
  // Without a filled slot the index is -1, but the pointer is still slot 0 unless the row has no
  // slots. Callers must test the index, not the pointer.
  return {-1, items.empty() ? nullptr : &items[0]};
}

// ---- changes -----------------------------------------------------------------------------------
// Listeners run inside these calls and may change the inventory: loops re-test the row's length
// after every event.

uint16_t Inventory::add(const Item& item) {
  // The result is the number of units that found no room. Neither filters nor features are looked
  // at here.
  uint16_t left = units(item);
  if (left == 0) return 0;
  const uint16_t stackSize = getStackSize(item);
  // First pass: top up slots that already have the kind, including one that kept it with no units
  // left. With stack size 20, a stack of 15 and 12 to add, 5 go in here and 7 remain for the
  // second pass.
  for (size_t slot = 0; slot < items.size(); ++slot) {
    Item& held = items[slot];
    if (held.entityID != item.entityID || held.quantity >= stackSize) continue;
    const Item previous = held;
    const uint16_t moved = static_cast<uint16_t>(std::min<uint32_t>(stackSize - held.quantity, left));
    // Must come before the quantity grows, as isEmpty would then no longer show that the slot was
    // empty.
    if (held.isEmpty()) ++count;
    held.quantity += moved;
    left -= moved;
    // `held` is not used after this: a listener may have resized the row and left the reference
    // dangling.
    fire(static_cast<uint8_t>(slot), previous);
    if (left == 0) return 0;
  }
  // Without this the second pass would write stacks of 0 units into the free slots.
  if (stackSize == 0) return left;
  // Second pass: open new stacks in slots without a kind, from the lowest up, each at most one
  // stack size. 50 units at stack size 20 become 20, 20 and 10.
  for (size_t slot = 0; slot < items.size(); ++slot) {
    Item& held = items[slot];
    if (held.entityID != 0) continue;
    const Item previous = held;
    const uint16_t moved = std::min(stackSize, left);
    if (held.isEmpty()) ++count;
    held = {item.entityID, moved};
    left -= moved;
    fire(static_cast<uint8_t>(slot), previous);
    if (left == 0) return 0;
  }
  return left;
}

void Inventory::addAll(const binding::Table& table) {
  // lua_next promises no order, so which item gets which slot is not determined by the table.
  forEachValue(table, [&](lua_State* L, int value) {
    if (isItem(L, value)) {
      const Item item = itemAt(L, value);
      if (!item.isEmpty()) add(item);
    }
  });
}

bool Inventory::addOne(uint8_t slot, Item& item) {
  if (item.isEmpty() || !inRange(slot)) return false;
  const Item& held = items[slot];
  set(slot, held.isEmpty() ? Item(item.entityID, 1) : Item(held.entityID, held.quantity + 1));
  --item.quantity;
  return true;
}

void Inventory::appropriate(Inventory& other) {
  // Adding a row to itself would shuffle units between the very stacks being walked.
  if (&other == this) return;
  for (size_t slot = 0; slot < other.items.size(); ++slot) {
    if (other.items[slot].isEmpty()) continue;
    const uint32_t before = other.items[slot].quantity;
    const uint16_t left = add(other.items[slot]);
    if (slot >= other.items.size()) break;
    // What add did not take stays; a stack above 65,535 keeps the units add never saw.
    const uint32_t taken = units(other.items[slot]) - left;
    other.items[slot].quantity = before - taken;
    // Goes through the other inventory's changed, which recounts its row, reports the slot and
    // clears it if it was drained and is not locked.
    if (other.items[slot].quantity != before) other.changed(static_cast<uint8_t>(slot), other.items[slot]);
  }
}

// Gives the slot of the smallest non-empty stack of the kind holding no more than `limit`, the
// lowest slot on a tie, or -1.
int Inventory::smallestStack(uint32_t entityID, uint32_t limit) const {
  int best = -1;
  for (size_t slot = 0; slot < items.size(); ++slot) {
    const Item& held = items[slot];
    if (held.entityID != entityID || held.isEmpty() || held.quantity > limit) continue;
    if (best < 0 || held.quantity < items[best].quantity) best = static_cast<int>(slot);
  }
  return best;
}

uint16_t Inventory::remove(const Item& item) {
  uint16_t need = units(item);
  if (need == 0) return 0;
  const uint16_t stackSize = getStackSize(item);
  // Small stacks go first, which frees slots: removing 10 from stacks of 20, 5 and 8 at stack size
  // 20 takes the whole 5, then 5 of the 8, leaving 3. The search starts afresh each round, because
  // listeners may have changed the row.
  for (;;) {
    const int slot = smallestStack(item.entityID, stackSize);
    // Returns the units still wanted. Stacks above the stack size are not found by the search, and
    // transfer relies on that.
    if (slot < 0) return need;
    Item& held = items[slot];
    if (held.quantity <= need) {
      // Has to be subtracted before erase, which sets the quantity behind `held` to 0. The cast
      // loses nothing, since the quantity is at most `need`.
      need -= static_cast<uint16_t>(held.quantity);
      erase(static_cast<uint8_t>(slot));
      if (need == 0) return 0;
      continue;
    }
    const Item previous = held;
    held.quantity -= need;
    fire(static_cast<uint8_t>(slot), previous);
    return 0;
  }
}

void Inventory::erase(uint8_t slot) {
  if (!inRange(slot)) return;
  const Item previous = items[slot];
  if (!previous.isEmpty()) {
    // Only the units go at first: while listeners run the slot still names its kind, and it is
    // cleared afterwards.
    items[slot].quantity = 0;
    --count;
  }
  setLock(slot, false);
  fire(slot, previous);
  // Tested again, because a listener may have shortened the row.
  if (inRange(slot)) items[slot] = {};
}

void Inventory::clear() {
  for (size_t slot = 0; slot < items.size(); ++slot) {
    const Item previous = items[slot];
    items[slot].quantity = 0;
    setLock(slot, false);
    // Called for each slot, also for those that were empty already.
    fire(static_cast<uint8_t>(slot), previous);
    if (slot < items.size()) items[slot] = {};
  }
  count = 0;
}

// Neither the filter nor the stack size is applied here; that is up to the caller. Setting an
// equal item does nothing and reports nothing.
void Inventory::set(uint8_t slot, const Item& item) {
  if (!inRange(slot) || items[slot] == item) return;
  const Item previous = items[slot];
  // The count moves only when the slot turns from empty to filled or back; replacing 5 units with
  // 9 leaves it alone.
  if (previous.isEmpty() != item.isEmpty()) item.isEmpty() ? --count : ++count;
  items[slot] = item;
  fire(slot, previous);
}

void Inventory::changed(uint8_t slot, const Item& item) {
  if (!inRange(slot)) return;
  // The caller changed the slot in place: whatever it did, the count follows the row.
  count = countFilled();
  // A copy, because callers pass the slot itself and a listener may overwrite it during the event.
  const Item reported = item;
  onChange.invoke(slot, reported, lockedAt(slot), reported);
  // A drained slot gives up its kind only when unlocked. A locked one keeps it, so that add and
  // mergeIntoLocked can still find it for a refill. The lock is read after the event, so a
  // listener's change to it counts.
  if (reported.isEmpty() && inRange(slot) && !lockedAt(slot)) items[slot] = {};
}

// Moves as much of `item` into the slot as fits and leaves the rest in `item`. The kinds are not
// compared here: the caller must pick a slot that is free or of the same kind, as mergeIntoLocked
// does.
void Inventory::stack(uint8_t slot, Item& item) {
  if (!inRange(slot)) return;
  const uint16_t stackSize = getStackSize(item);
  Item& held = items[slot];
  if (held.quantity == stackSize) return;
  const Item previous = held;
  // Added in 64 bits, since two 32-bit quantities could wrap.
  const uint64_t total = uint64_t{held.quantity} + item.quantity;
  if (held.entityID == 0) held.entityID = item.entityID;
  // At stack size 20, 15 held and 12 given become 20 held and 7 left over. A slot above the size
  // is cut down too: 30 held and 5 given become 20 and 15.
  if (total > stackSize) {
    held.quantity = stackSize;
    item.quantity = static_cast<uint32_t>(total - stackSize);
  } else {
    held.quantity = static_cast<uint32_t>(total);
    item = {};
  }
  if (previous.isEmpty() != held.isEmpty()) held.isEmpty() ? --count : ++count;
  fire(slot, previous);
}

void Inventory::swap(uint8_t slot, Item& item) {
  if (!inRange(slot)) return;
  const Item held = items[slot];
  // An empty `item` picks up the whole stack. It must be filled from the copy, and erase also
  // unlocks the slot.
  if (item.isEmpty()) {
    item = held;
    erase(slot);
  } else if (held.isEmpty()) {
    // Into an empty slot goes at most one stack: 50 units at stack size 20 put down 20 and leave
    // 30 in `item`.
    const uint32_t moved = std::min<uint32_t>(getStackSize(item), units(item));
    const Item placed(item.entityID, moved);
    item.quantity -= moved;
    set(slot, placed);
  } else {
    const Item given = item;
    item = held;
    set(slot, given);
  }
}

bool Inventory::grabHalfStack(uint8_t slot, Item& item) {
  if (!inRange(slot) || items[slot].isEmpty() || !item.isEmpty()) return false;
  const Item held = items[slot];
  // The larger half is taken: of 7 units, 4 go to `item` and 3 stay. It works only into an empty
  // `item`, so nothing held there is overwritten.
  item = {held.entityID, held.quantity - held.quantity / 2};
  set(slot, {held.entityID, held.quantity / 2});
  return true;
}

void Inventory::lock(uint8_t slot) {
  // Locking a locked slot is not reported again.
  if (!inRange(slot) || lockedAt(slot)) return;
  setLock(slot, true);
  onChangeLock.invoke(slot, items[slot], true);
}

// Offers `item` to the locked slots of its kind from the lowest up, until it is used up; the
// remainder stays in `item`. `slot` is where the units came from and is passed over.
void Inventory::mergeIntoLocked(uint8_t slot, Item& item) {
  for (size_t target = 0; target < items.size() && !item.isEmpty(); ++target) {
    if (target == slot || !lockedAt(target) || items[target].entityID != item.entityID) continue;
    stack(static_cast<uint8_t>(target), item);
  }
}

void Inventory::unlock(uint8_t slot) {
  if (!inRange(slot) || !lockedAt(slot)) return;
  setLock(slot, false);
  onChangeLock.invoke(slot, items[slot], false);
  if (!inRange(slot)) return;
  // While locked, the slot may have kept its kind without units; unlocked, it becomes an ordinary
  // free slot.
  if (items[slot].isEmpty()) {
    items[slot] = {};
    return;
  }
  // Merged through a copy: the receiving slots' listeners may change the row.
  Item moving = items[slot];
  mergeIntoLocked(slot, moving);
  if (!inRange(slot)) return;
  // The slot held units and so was counted; once the locked slots have taken them all, it no
  // longer is.
  if (moving.isEmpty()) --count;
  items[slot] = moving;
}

void Inventory::sort() {
  if (hasFeatures(InventoryFeatures::Unsortable)) return;
  // Kept to find out at the end which slots differ, so that unchanged ones are not reported.
  const std::vector<Item> before = items;

  // Consolidate what the unlocked slots hold into full stacks, kind by kind, as an add into an
  // empty inventory with this one's stack rule would.
  std::vector<Item> stacks;
  size_t unlocked = 0;
  const bool anyLocked = std::find(locks.begin(), locks.end(), true) != locks.end();
  for (size_t slot = 0; slot < items.size(); ++slot) {
    if (lockedAt(slot)) continue;
    ++unlocked;
    if (items[slot].isEmpty()) continue;
    // The slot is emptied before its units are handed on, so they are not in the row twice.
    Item moving = std::exchange(items[slot], Item());
    if (anyLocked) mergeIntoLocked(static_cast<uint8_t>(slot), moving);
    if (slot >= items.size()) return;
    const uint32_t stackSize = getStackSize(moving);
    // At stack size 20, slots of 15, 12 and 8 give 15, then 20 and 7, then 20 and 15.
    for (Item& held : stacks) {
      if (moving.isEmpty()) break;
      if (held.entityID != moving.entityID || held.quantity >= stackSize) continue;
      const uint32_t moved = std::min(stackSize - held.quantity, moving.quantity);
      held.quantity += moved;
      moving.quantity -= moved;
    }
    while (!moving.isEmpty()) {
      // A kind without a stack size keeps its units together rather than losing them.
      const uint32_t moved = stackSize == 0 ? moving.quantity : std::min(stackSize, moving.quantity);
      stacks.emplace_back(moving.entityID, moved);
      moving.quantity -= moved;
    }
  }
  // Stable: full stacks of a kind stay before its partial one.
  std::stable_sort(stacks.begin(), stacks.end(), [](const Item& a, const Item& b) { return a.entityID < b.entityID; });
  if (stacks.size() > unlocked) {
    // Stacks above the stack size consolidate into more stacks than there are unlocked slots:
    // one stack per kind then, above the stack size, so nothing is lost. There are never more
    // kinds than the unlocked slots that held them.
    std::vector<Item> merged;
    // Comparing with the last merged stack is enough, because the sort has put equal kinds side by
    // side. At stack size 20, two slots of 50 and 5 would need 20, 20 and 15; they become one
    // stack of 55 instead.
    for (const Item& held : stacks) {
      if (!merged.empty() && merged.back().entityID == held.entityID) merged.back().quantity += held.quantity;
      else merged.push_back(held);
    }
    stacks = std::move(merged);
  }

  // Walks the row beside the stacks, stepping over locked slots, so those keep their place and
  // content.
  size_t next = 0;
  for (const Item& held : stacks) {
    while (next < items.size() && lockedAt(next)) ++next;
    if (next >= items.size()) break;
    items[next++] = held;
  }
  // The slots were written directly, so the count is taken anew before any listener runs.
  count = countFilled();
  // Reporting waits until the whole row is in place. Both lengths bound the loop, because a
  // listener may resize the row.
  for (size_t slot = 0; slot < items.size() && slot < before.size(); ++slot) {
    // Locked slots reported what they received while it was stacked into them.
    if (!lockedAt(slot) && items[slot] != before[slot]) fire(static_cast<uint8_t>(slot), before[slot]);
  }
}

void Inventory::transfer(uint8_t slot, InventoryComponent& target, InventoryTransferScope scope,
                         InventoryTransferAmount amount) {
  if (!inRange(slot) || items[slot].isEmpty()) return;
  // Copied now, because the target's listeners may change this slot before the units are taken
  // out.
  const uint32_t kind = items[slot].entityID;
  const uint32_t available = scope == InventoryTransferScope::Stack ? items[slot].quantity : quantity(kind);
  // Half is rounded up: of 7 units 4 are offered.
  uint32_t offer = amount == InventoryTransferAmount::Full ? available : available - available / 2;
  // The target takes u16 counts: offering more would count units it never saw as moved.
  offer = std::min<uint32_t>(offer, 0xFFFF);
  const uint16_t left = target.add(Item(kind, offer), InventoryFeatures::Deposit, true);
  const uint32_t moved = offer - left;

  if (scope == InventoryTransferScope::Inventory) {
    // Take exactly what was offered and moved: remove never touches stacks above the stack size,
    // so what it cannot find comes from those, lowest slot first.
    uint32_t missing = moved == 0 ? 0 : remove(Item(kind, moved));
    for (size_t at = 0; at < items.size() && missing > 0; ++at) {
      Item& held = items[at];
      if (held.entityID != kind || held.isEmpty()) continue;
      const uint32_t taken = std::min(held.quantity, missing);
      missing -= taken;
      if (taken == held.quantity) {
        // A stack used up goes through erase, which also lowers the count and lifts the lock.
        erase(static_cast<uint8_t>(at));
      } else {
        const Item previous = held;
        held.quantity -= taken;
        fire(static_cast<uint8_t>(at), previous);
      }
    }
  } else if (inRange(slot)) {
    Item& held = items[slot];
    // When the target is this inventory's own component, its sort may have moved the stack.
    held.quantity -= held.entityID == kind ? std::min(held.quantity, moved) : 0;
    // Recounts the row, reports the slot and clears it if it was drained and is not locked.
    changed(slot, held);
  }
  // Runs even when the target took nothing, and returns at once for an unsortable inventory.
  sort();
}

void Inventory::resize(uint8_t n) {
  size = n;
  conform();
}

void Inventory::setFilterCategories(const binding::Table& table) {
  // The old list goes first, so an invalid or empty table removes the restriction. Unlike the
  // constructor, this takes texts under any key, not only the array part.
  filterCategories.clear();
  forEachValue(table, [&](lua_State* L, int value) {
    if (lua_type(L, value) == LUA_TSTRING) filterCategories.emplace_back(lua_tostring(L, value));
  });
}

void Inventory::setFilterPrefabs(const binding::Table& table) {
  // As with the categories, an empty result means that any prefab passes.
  filterPrefabs.clear();
  forEachValue(table, [&](lua_State* L, int value) {
    if (lua_type(L, value) == LUA_TNUMBER) filterPrefabs.push_back(rounded(L, value));
  });
}

void Inventory::releaseScripts(lua_State* L) {
  // The function may be held through a coroutine's state, so its main state is compared; L must
  // therefore be a main state. A filter from another state is kept.
  if (filter.lua() != nullptr && binding::detail::mainState(filter.lua()) == L) filter = {};
  onChange.releaseLua(L);
  onChangeLock.releaseLua(L);
}

// The script filter and the listeners are left out of the comparison.
bool Inventory::sameData(const Inventory& other) const {
  return name == other.name && size == other.size && features == other.features && collectSize == other.collectSize &&
         count == other.count && collectStack == other.collectStack && stackOverride == other.stackOverride &&
         std::memcmp(&stackMultiplier, &other.stackMultiplier, sizeof(float)) == 0 && items == other.items &&
         locks == other.locks && filterCategories == other.filterCategories && filterPrefabs == other.filterPrefabs;
}

}  // namespace torvo
