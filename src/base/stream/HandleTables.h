#pragma once

// Handle tables: ids that are only valid in one run of the program (entity slots, prefab
// prototypes, atlas regions, animations, animation associations, resource handles) are saved once
// with the names they stood for, and a load builds saved id -> current id tables from them
// (WriteStream::writeHandles, ReadStream::readHandles and the mapping readers of DataStream.h).
//
// The streams reach the entity store and the registries through the small interfaces below. Each
// owner installs its own at start-up, before any thread streams:
//
//   handles::registries().atlases = &atlasNames;
//
// A registry that is not installed counts as empty: it writes no entries and resolves every name
// to its kind's none value.

#include "base/HashedString.h"

#include <cstdint>
#include <functional>
#include <span>

namespace torvo::handles {

// The values a saved id maps to when its thing is gone.
inline constexpr uint32_t NoEntity = 0;
inline constexpr uint16_t NoAtlas = 0xFFFF;
inline constexpr uint16_t NoAssociation = 0xFFFF;
inline constexpr uint32_t NoAnimation = 0xFFFFFFFF;
inline constexpr uint32_t NoResource = 0;

// Entity ids: slot index in the low 24 bits, the slot's generation in the high 8.
constexpr uint32_t entityIndex(uint32_t id) { return id & 0xFFFFFF; }
constexpr uint8_t entityGeneration(uint32_t id) { return static_cast<uint8_t>(id >> 24); }

// What the tables need of the calling thread's entity store. Slots 0 and 1 are reserved; the
// prototypes of the registered prefabs take slots 2 to prefab count + 1.
class EntitySlots {
public:
  virtual ~EntitySlots() = default;
  // One generation byte per slot, slot 0 first.
  virtual std::span<const uint8_t> generations() const = 0;
  virtual uint32_t slotCount() const = 0;
  // Whether the slot holds an entity whose save flag is set.
  virtual bool isSaved(uint32_t slot) const = 0;
};

// A process-wide map of names to the ids they stand for (ids dense from 0, except prefabs, whose
// ids are their prototypes' entity ids).
template <class Id>
class NameRegistry {
public:
  virtual ~NameRegistry() = default;
  virtual size_t count() const = 0;
  virtual void forEach(const std::function<void(const HashedString& name, Id id)>& visit) const = 0;
  // The id the name stands for now, or the kind's none value. Atlases create an empty region for
  // an unknown key and resources enter it with the invalid handle, as their own lookups do.
  virtual Id resolve(const HashedString& name) = 0;
};

struct Registries {
  EntitySlots* entities = nullptr;
  NameRegistry<uint32_t>* prefabs = nullptr;       // name -> prototype entity id
  NameRegistry<uint16_t>* atlases = nullptr;       // region key -> region id
  NameRegistry<uint32_t>* animations = nullptr;    // name -> animation index
  NameRegistry<uint16_t>* associations = nullptr;  // name -> association id
  NameRegistry<uint32_t>* resources = nullptr;     // key -> ResourceHandle uid
};

Registries& registries();

}  // namespace torvo::handles
