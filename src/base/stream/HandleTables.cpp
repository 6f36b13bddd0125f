/*
 * Saves run-specific ids together with their names, and translates saved ids into current ones on
 * load. writeHandles takes a snapshot of the installed registries and writes it in a fixed order,
 * which readHandles follows exactly while it fills the tables in remap_. The single-id readers
 * then look up what they read in those tables, so readHandles has to run before them. An id
 * without a counterpart becomes the none value of its kind.
 */
#include "base/stream/HandleTables.h"

#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "profiler/Profiler.h"

#include <limits>
#include <utility>
#include <vector>

namespace torvo {
namespace handles {

// The static is built on the first call, so an owner may install its registry during static
// initialization, whatever the order of the source files. The pointers are read and set without a
// lock.
Registries& registries() {
  static Registries installed;
  return installed;
}

}  // namespace handles

namespace {

// Holds copies, so the number of entries is known before the first one is written.
template <class Id>
using NameEntries = std::vector<std::pair<HashedString, Id>>;

// The entries as the registry yields them; the count written is the number actually visited.
template <class Id>
NameEntries<Id> entriesOf(const handles::NameRegistry<Id>* registry) {
  NameEntries<Id> entries;
  // An empty list is still written as a count of 0, which keeps the layout the same for the
  // reader.
  if (registry == nullptr) return entries;
  entries.reserve(registry->count());
  registry->forEach([&](const HashedString& name, Id id) { entries.emplace_back(name, id); });
  return entries;
}

template <class Count, class Id>
void writeNames(WriteStream& out, NameEntries<Id> entries, const char* kind) {
  // With a uint16_t count, 70000 entries mark the stream failed and are cut to 65535. Count and
  // entries still agree, so the data after them stays aligned.
  if (entries.size() > std::numeric_limits<Count>::max()) {
    LOG_FAIL << "Too many " << kind << " to save: " << entries.size();
    out.setFailed();
    entries.resize(std::numeric_limits<Count>::max());
  }
  out.append(static_cast<Count>(entries.size()));
  for (const auto& [name, id] : entries) {
    out.hashedString(name);
    out.append(id);
  }
}

// Every entry holds at least a length field and its id.
template <class Id>
constexpr uint64_t minimumEntryBytes = sizeof(uint16_t) + sizeof(Id);

}  // namespace

void WriteStream::writeHandles() {
  profiler::Zone zone("Write Handles");
  const handles::Registries& registries = handles::registries();

  // Without an entity store both stay empty, and two zero counts are written.
  std::span<const uint8_t> generations;
  uint32_t slotCount = 0;
  if (registries.entities != nullptr) {
    generations = registries.entities->generations();
    slotCount = registries.entities->slotCount();
  }
  append(static_cast<uint32_t>(generations.size()));
  write(generations.data(), static_cast<uint32_t>(generations.size()));
  append(slotCount);

  NameEntries<uint32_t> prefabs = entriesOf(registries.prefabs);
  // Taken from the visited entries, and before the move empties them, because the reader derives
  // the same slot from the written count. With 3 prefabs, slots 2 to 4 are prototypes and entities
  // start at 5.
  const uint64_t firstEntity = prefabs.size() + 2;
  writeNames<uint32_t>(*this, std::move(prefabs), "prefabs");
  // The number of flags is not written; the reader gets it from the slot and prefab counts. A slot
  // count above firstEntity also implies that the entity store is installed.
  if (slotCount > firstEntity) {
    std::vector<uint8_t> saved(slotCount - firstEntity);
    for (uint64_t slot = firstEntity; slot < slotCount; ++slot) {
      saved[slot - firstEntity] = registries.entities->isSaved(static_cast<uint32_t>(slot)) ? 1 : 0;
    }
    write(saved.data(), static_cast<uint32_t>(saved.size()));
  }

  writeNames<uint16_t>(*this, entriesOf(registries.atlases), "atlas regions");
  writeNames<uint32_t>(*this, entriesOf(registries.animations), "animations");
  writeNames<uint16_t>(*this, entriesOf(registries.associations), "animation associations");
  writeNames<uint32_t>(*this, entriesOf(registries.resources), "resources");
}

// Returns false at the first damaged part and leaves the tables filled up to there.
bool ReadStream::readHandles() {
  handles::Registries& registries = handles::registries();
  remap_.clear();
  // Failures from before this call do not count against it. damaged compares with this value to
  // avoid reporting again what a failed read has already counted.
  const uint32_t failuresBefore = failures_;
  auto damaged = [&](const char* what) {
    if (failures_ == failuresBefore) fail(what);
    return false;
  };
  // A count read from the data is believed only when its entries can still follow.
  auto fits = [&](uint64_t count, uint64_t entryBytes) { return count * entryBytes <= remaining(); };
  auto name = [&] { return hashedString(); };

  const uint32_t generationCount = read<uint32_t>();
  const uint8_t* generations = readBytes(generationCount);
  if (generations == nullptr) return damaged("entity generations");
  remap_.generations.assign(generations, generations + generationCount);

  const uint32_t slotCount = read<uint32_t>();
  const uint32_t savedPrefabs = read<uint32_t>();
  if (failures_ != failuresBefore || !fits(savedPrefabs, minimumEntryBytes<uint32_t>)) {
    return damaged("prefab count");
  }
  // The live flags of slots from savedPrefabs + 2 on follow the prefab entries.
  const uint64_t firstEntity = uint64_t{savedPrefabs} + 2;
  // Checked before the table is sized by slotCount, so a damaged count cannot cause a huge
  // allocation. With 10 slots and 3 prefabs, 5 flag bytes and 3 * 6 entry bytes, 23 in all, must
  // remain.
  if (slotCount > firstEntity && !fits(slotCount - firstEntity + savedPrefabs * minimumEntryBytes<uint32_t>, 1)) {
    return damaged("entity slot count");
  }
  remap_.entityIndices.assign(slotCount, handles::NoEntity);
  const uint32_t currentPrefabs = registries.prefabs != nullptr ? static_cast<uint32_t>(registries.prefabs->count()) : 0;
  for (uint32_t i = 0; i < savedPrefabs; ++i) {
    const HashedString prefab = name();
    const uint32_t savedId = read<uint32_t>();
    if (failures_ != failuresBefore) return damaged("prefab entries");
    // An id outside the table is ignored, but its name and id have been read, so the next entry
    // still lines up.
    if (savedId < slotCount && registries.prefabs != nullptr) {
      remap_.entityIndices[savedId] = registries.prefabs->resolve(prefab);
    }
  }
  if (slotCount > firstEntity) {
    const uint8_t* live = readBytes(static_cast<uint32_t>(slotCount - firstEntity));
    if (live == nullptr) return damaged("entity live flags");
    // The load recreates saved entities after the prototypes of the prefabs registered now.
    for (uint64_t slot = firstEntity; slot < slotCount; ++slot) {
      // Entities shift by the change in prefab count: saved slot 7 becomes 9 when 3 prefabs have
      // grown to 5. The subtraction cannot go below zero, since slot is at least savedPrefabs + 2.
      remap_.entityIndices[slot] = live[slot - firstEntity] != 0 ? static_cast<uint32_t>(slot + currentPrefabs - savedPrefabs) : 0;
    }
  }

  // Count appears in no parameter, hence the explicit operator() calls below. Sizing the table by
  // the count relies on ids dense from 0; an id beyond it is dropped.
  auto readNames = [&]<class Count, class Id>(std::vector<Id>& table, Id none, handles::NameRegistry<Id>* registry,
                                               const char* what) {
    const Count count = read<Count>();
    if (failures_ != failuresBefore || !fits(count, minimumEntryBytes<Id>)) return damaged(what);
    table.assign(count, none);
    for (uint32_t i = 0; i < count; ++i) {
      const HashedString key = name();
      const Id savedId = read<Id>();
      if (failures_ != failuresBefore) return damaged(what);
      const Id current = registry != nullptr ? registry->resolve(key) : none;
      if (savedId < count) table[savedId] = current;
    }
    return true;
  };
  // The || stops at the first failure, and the order must match writeHandles.
  if (!readNames.operator()<uint16_t>(remap_.atlasIds, handles::NoAtlas, registries.atlases, "atlas regions") ||
      !readNames.operator()<uint32_t>(remap_.animationIds, handles::NoAnimation, registries.animations, "animations") ||
      !readNames.operator()<uint16_t>(remap_.associationIds, handles::NoAssociation, registries.associations,
                                      "animation associations")) {
    return false;
  }

  const uint32_t resourceCount = read<uint32_t>();
  if (failures_ != failuresBefore || !fits(resourceCount, minimumEntryBytes<uint32_t>)) return damaged("resources");
  // A map rather than an array, as saved handles need not be below the count. If one occurs twice,
  // the later entry wins.
  remap_.resourceHandles.reserve(resourceCount);
  for (uint32_t i = 0; i < resourceCount; ++i) {
    const HashedString key = name();
    const uint32_t saved = read<uint32_t>();
    if (failures_ != failuresBefore) return damaged("resources");
    remap_.resourceHandles[saved] = registries.resources != nullptr ? registries.resources->resolve(key) : handles::NoResource;
  }
  return true;
}

uint32_t ReadStream::remapEntity(uint32_t id) const {
  const uint32_t index = handles::entityIndex(id);
  if (index >= remap_.generations.size() || index >= remap_.entityIndices.size()) return handles::NoEntity;
  // A stale id must not reach the slot's later occupant. For 0x05000007, slot 7 must have been
  // saved with generation 5.
  if (remap_.generations[index] != handles::entityGeneration(id)) return handles::NoEntity;
  return remap_.entityIndices[index];
}

uint32_t ReadStream::readEntity() { return remapEntity(read<uint32_t>()); }

namespace {

// Ids past the end of the table, or any id while it is empty, give none.
template <class Id>
Id remapIndex(const std::vector<Id>& table, Id saved, Id none) {
  if (saved == none) return none;
  return saved < table.size() ? table[saved] : none;
}

}  // namespace

uint16_t ReadStream::readAtlas() { return remapIndex(remap_.atlasIds, read<uint16_t>(), handles::NoAtlas); }

// Atlas ids have the same type and none value, so the compiler would not notice the wrong table
// here.
uint16_t ReadStream::readAssociation() {
  return remapIndex(remap_.associationIds, read<uint16_t>(), handles::NoAssociation);
}

uint32_t ReadStream::readAnimation() {
  return remapIndex(remap_.animationIds, read<uint32_t>(), handles::NoAnimation);
}

// Every handle but the invalid one is remapped, slot 0 included (slot 0 holds a real resource).
ResourceHandle ReadStream::readResource() {
  const uint32_t saved = read<uint32_t>();
  if (saved == handles::NoResource) return {};
  // A handle absent from the table is entered as NoResource, which is why this reader modifies
  // remap_ while remapEntity can be const.
  const auto [entry, inserted] = remap_.resourceHandles.try_emplace(saved, handles::NoResource);
  return {entry->second};
}

}  // namespace torvo
