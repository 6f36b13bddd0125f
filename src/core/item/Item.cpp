// The operations of Item that reach the entity store: kinds by name, the kind's prototype and its
// components, the save record and the text form.

#include "base/stream/DataStream.h"
#include "base/Item.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/PrefabComponent.h"
#include "core/item/ItemComponents.h"

#include <sstream>

namespace torvo {

Item Item::create(HashedString name, uint32_t quantity) { return {Prefab::getID(name), quantity}; }

Item Item::create(std::string_view name, uint32_t quantity) { return create(HashString(name), quantity); }

Entity* Item::entity() const { return EntityManager::instance().get(entityID); }

// Empty when the kind is not in the store or its key has no text. The null test is needed because
// a std::string must not be built from a null pointer.
std::string Item::prefab() const {
  const Entity* kind = entity();
  if (kind == nullptr) return {};
  const HashedString key = kind->get<PrefabComponent>().key;
  return key.str() != nullptr ? std::string(key.str()) : std::string();
}

uint16_t Item::icon() const {
  if (entityID == 0) return ItemComponent::NoIcon;
  const Entity* kind = entity();
  if (kind == nullptr) return ItemComponent::NoIcon;
  return kind->get<ItemComponent>().icon;
}

void Item::serialize(WriteStream& out) const {
  // deserialize must read the same fields in the same order. InventorySave.cpp reckons with 12
  // bytes per record when it checks a slot count, so a new field here means changing
  // ItemRecordSize too.
  out.partition();
  out.writeEntity(entityID);
  out.append(quantity);
  out.merge();
}

void Item::deserialize(ReadStream& in) {
  in.partition();
  entityID = in.readEntity();
  quantity = in.read<uint32_t>();
  in.merge();
}

std::string toString(const Item& item) {
  // Kind 0 prints as "Item<>" whatever its quantity. A kind absent from the store prints by
  // number: kind 7 with quantity 3 gives "Item< {Entity<7>, 3>".
  if (item.entityID == 0) return "Item<>";
  std::ostringstream out;
  out << "Item< {";
  if (const Entity* kind = item.entity()) out << *kind;
  else out << "Entity<" << item.entityID << ">";
  out << ", " << item.quantity << ">";
  return out.str();
}

}  // namespace torvo
