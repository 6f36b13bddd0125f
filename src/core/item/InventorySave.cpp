// The inventory's save record and its text form.
//
// Record, little-endian, no section of its own: name (u16 length + bytes), u8 n and n item
// sections, u8 m and m lock bytes, u8 size, i16 collectSize, u8 count, u16 features,
// u16 collectStack, u16 stackOverride, u8 k and k u32 filter prefabs, u8 c and c strings.
// stackMultiplier, the filter function and the listeners are run-time state and not saved.

#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "core/item/Inventory.h"

#include <algorithm>
#include <sstream>

namespace torvo {

namespace {

constexpr uint64_t ItemRecordSize = 12;
constexpr uint64_t FixedFieldsSize = 1 + 2 + 1 + 2 + 2 + 2;  // size .. stackOverride

}  // namespace

void Inventory::serialize(WriteStream& out) const {
  out.string(name);
  out.append(static_cast<uint8_t>(items.size()));
  for (size_t i = 0; i < std::min<size_t>(items.size(), 255); ++i) items[i].serialize(out);
  out.append(static_cast<uint8_t>(locks.size()));
  for (size_t i = 0; i < std::min<size_t>(locks.size(), 255); ++i) out.append(static_cast<uint8_t>(locks[i] ? 1 : 0));
  out.append(size);
  out.append(collectSize);
  out.append(count);
  out.append(static_cast<uint16_t>(features));
  out.append(collectStack);
  out.append(stackOverride);
  out.append(static_cast<uint8_t>(filterPrefabs.size()));
  for (size_t i = 0; i < std::min<size_t>(filterPrefabs.size(), 255); ++i) out.append(filterPrefabs[i]);
  out.append(static_cast<uint8_t>(filterCategories.size()));
  for (size_t i = 0; i < std::min<size_t>(filterCategories.size(), 255); ++i) out.string(filterCategories[i]);
}

bool Inventory::deserialize(ReadStream& in) {
  // Saves are outside input: everything is read aside and checked (every count against the size
  // and the bytes left) before the inventory takes it.
  const uint32_t failures = in.failureCount();
  auto damaged = [&](std::string_view why) {
    LOG_WARN << "Inventory record damaged (" << why << "): the inventory is loaded empty";
    items.clear();
    locks.clear();
    size = 0;
    count = 0;
    return false;
  };

  std::string savedName = name;
  in.readString(savedName);
  const uint8_t itemCount = in.read<uint8_t>();
  if (itemCount * ItemRecordSize > in.remaining()) return damaged("slots past the end");
  std::vector<Item> savedItems(itemCount);
  for (Item& item : savedItems) item.deserialize(in);
  const uint8_t lockCount = in.read<uint8_t>();
  if (lockCount > in.remaining()) return damaged("locks past the end");
  std::vector<bool> savedLocks(lockCount);
  for (uint8_t i = 0; i < lockCount; ++i) savedLocks[i] = in.read<uint8_t>() != 0;
  if (in.remaining() < FixedFieldsSize) return damaged("fields past the end");
  const uint8_t savedSize = in.read<uint8_t>();
  const int16_t savedCollectSize = in.read<int16_t>();
  const uint8_t savedCount = in.read<uint8_t>();
  const uint16_t savedFeatures = in.read<uint16_t>();
  const uint16_t savedCollectStack = in.read<uint16_t>();
  const uint16_t savedStackOverride = in.read<uint16_t>();
  if (itemCount != savedSize || lockCount != savedSize) return damaged("slot and lock counts differ from the size");
  const uint8_t prefabCount = in.read<uint8_t>();
  if (prefabCount * uint64_t{4} > in.remaining()) return damaged("filter prefabs past the end");
  std::vector<uint32_t> savedPrefabs(prefabCount);
  for (uint32_t& id : savedPrefabs) id = in.remapEntity(in.read<uint32_t>());
  const uint8_t categoryCount = in.read<uint8_t>();
  std::vector<std::string> savedCategories(categoryCount);
  for (std::string& category : savedCategories) in.readString(category);
  if (in.failureCount() != failures) return damaged("the data ends inside it");

  name = std::move(savedName);
  items = std::move(savedItems);
  locks = std::move(savedLocks);
  size = savedSize;
  collectSize = savedCollectSize;
  features = static_cast<InventoryFeatures>(savedFeatures);
  collectStack = savedCollectStack;
  stackOverride = savedStackOverride;
  filterPrefabs = std::move(savedPrefabs);
  filterCategories.insert(filterCategories.end(), savedCategories.begin(), savedCategories.end());
  count = countFilled();
  if (count != savedCount) {
    LOG_WARN << "Inventory count size mismatch count=" << static_cast<uint32_t>(savedCount)
             << " actual=" << static_cast<uint32_t>(count);
  }
  return true;
}

std::string toString(const Inventory& inventory) {
  std::string out = "Inventory[";
  for (const Item& item : inventory.items) out += toString(item) + ", ";
  out += "]";
  if (!inventory.filterPrefabs.empty()) {
    out += ", filterPrefabs: [";
    for (uint32_t id : inventory.filterPrefabs) out += std::to_string(id) + ", ";
    out += "]";
  }
  return out;
}

}  // namespace torvo
