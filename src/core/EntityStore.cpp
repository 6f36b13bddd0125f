// Saving and loading the entity store: the slot table with each entity's prefab, then the records
// of its components in two passes. The script pass (script components saved as Lua objects) is
// written on the calling thread; the native pass is written by worker threads, 100 entities per
// batch into private streams that are appended in batch order, so the bytes never depend on how
// the batches were scheduled.

#include "base/DataStream.h"
#include "base/Log.h"
#include "base/LuaState.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"
#include "core/SystemManager.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"

#include <absl/container/inlined_vector.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <typeinfo>
#include <vector>

namespace torvo {

namespace {

constexpr uint32_t BatchSize = 100;
constexpr uint64_t BatchCapacity = 24000;
constexpr uint64_t MaxSlots = uint64_t{1} << 24;

bool inScriptPass(const Component& component) {
  // The kind has no subclasses: a type compare is all it takes, and the walk is hot.
  return typeid(component) == typeid(LuaComponent) &&
         static_cast<const LuaComponent&>(component).serialization == LuaComponent::SavedAsObject;
}

bool inPass(const Component& component, bool scriptPass) {
  return component.isSerializable() && inScriptPass(component) == scriptPass;
}

std::string_view prefabName(const Entity& entity) {
  const PrefabComponent* prefab = entity.find<PrefabComponent>();
  return prefab != nullptr && prefab->key.str() != nullptr ? std::string_view(prefab->key.str()) : std::string_view();
}

}  // namespace

void Entity::serialize(WriteStream& out, bool scriptPass) {
  LOG_DEBUG << "Serializing Entity=" << id;
  // In component id order: the hash map's order depends on where its table lies in memory, and
  // the same entity must save the same bytes every time.
  absl::InlinedVector<std::pair<uint32_t, Component*>, 16> saved;
  for (const auto& [cid, component] : components) {
    if (inPass(*component, scriptPass)) saved.emplace_back(cid, component.get());
  }
  std::sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (saved.size() > 255) {
    LOG_FAIL << "Cannot save " << toString(*this) << ": " << saved.size() << " components in one pass";
    out.setFailed();
    saved.resize(255);
  }
  out.append(static_cast<uint8_t>(saved.size()));
  for (const auto& [cid, component] : saved) {
    out.append(cid);
    if (scriptPass) {
      LOG_DEBUG << "Serializing script component: " << component->getType();
      lua_State* L = luaState();
      component->toLua(L).push(L);
      out.serialize(L, -1);
      lua_pop(L, 1);
    } else {
      LOG_DEBUG << "Serializing component: " << component->getType();
      component->serialize(out);
    }
  }
}

void Entity::deserialize(ReadStream& in, bool scriptPass) {
  LOG_DEBUG << "Deserializing Entity=" << id << " : " << prefabName(*this);
  const uint8_t count = in.read<uint8_t>();
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const uint32_t cid = in.read<uint32_t>();
    if (in.failed()) break;
    Component* component = findComponent(cid);
    if (component == nullptr || inScriptPass(*component) != scriptPass) {
      // Saved with a component its prefab no longer has: its record cannot be measured, so the
      // rest of this entity's section is passed over and the prefab's values stand.
      LOG_WARN << "Loading " << toString(*this) << ": no component " << cid << " to read; the rest of its record is skipped";
      return;
    }
    if (scriptPass) {
      LOG_DEBUG << "Deserializing script component: " << component->getType();
      lua_State* L = luaState();
      component->toLua(L).push(L);
      in.deserialize(L, -1);
      lua_pop(L, 1);
    } else {
      try {
        component->deserialize(in);
      } catch (const std::exception& error) {
        // A damaged record: the component keeps what it had, the rest of the entity's section is
        // passed over.
        LOG_WARN << "Loading " << toString(*this) << ": damaged " << component->getType() << " record (" << error.what()
                 << "); the rest of its record is skipped";
        return;
      }
      LOG_DEBUG << "Deserialized component: " << component->getType();
    }
  }
  if (scriptPass) return;
  // Components that are not saved rebuild their state in `loaded`.
  for (auto& [cid, component] : components) {
    if (component->isSerializable()) continue;
    lua_State* L = luaState();
    binding::Object object = component->toLua(L);
    binding::Object loaded = detail::fieldOf(object, "loaded");
    if (loaded.valid()) callLua("Failed to call loaded", binding::ProtectedFunction(loaded), object);
  }
}

void EntityManager::serialize(WriteStream& out) {
  profiler::Zone zone("EntityManager::serialize");
  const uint32_t first = offset();
  const uint32_t slotCount = count();
  const uint32_t entryCount = nextIndex > first ? nextIndex - first : 0;

  // The entry table first: an entity without a prefab fails the save before any work starts.
  std::vector<uint32_t> prefabIds(entryCount, 0);
  std::vector<uint8_t> present(entryCount, 0);
  for (uint32_t k = 0; k < entryCount; ++k) {
    const Entity* entity = first + k < entities.size() ? entities[first + k].get() : nullptr;
    if (entity == nullptr || !entity->isSerializable) continue;
    present[k] = 1;
    prefabIds[k] = entity->get<PrefabComponent>().entityID;
  }

  auto writeBatch = [this, first](WriteStream& stream, uint32_t start, uint32_t end, bool scriptPass) {
    profiler::Zone batchZone(scriptPass ? "Serialize Script Entity Batch" : "Serialize Entity Batch");
    stream.append(start);
    stream.append(end);
    LOG_DEBUG << "Writing entity batch with range " << start << " - " << end;
    for (uint64_t entry = start; entry < end; ++entry) {
      const uint64_t index = first + entry;
      Entity* entity = index < entities.size() ? entities[index].get() : nullptr;
      if (entity == nullptr || !entity->isSerializable) continue;
      stream.partition();
      entity->serialize(stream, scriptPass);
      stream.merge();
    }
  };

  // Native batches on worker threads; each reads only its own range and writes its own stream.
  const uint32_t batches = (entryCount + BatchSize - 1) / BatchSize;
  std::vector<WriteStream> batchStreams(batches);  // each allocated by the worker that fills it
  std::vector<std::exception_ptr> failures(batches);
  std::atomic<uint32_t> nextBatch{0};
  auto worker = [&] {
    for (uint32_t b = nextBatch++; b < batches; b = nextBatch++) {
      const uint32_t start = b * BatchSize;
      const uint32_t end = std::min(start + BatchSize, slotCount - first);
      try {
        batchStreams[b] = WriteStream(BatchCapacity);
        writeBatch(batchStreams[b], start, end, false);
      } catch (...) {
        failures[b] = std::current_exception();
      }
    }
    log::releaseThreadBuffer();  // the thread ends here
  };
  const uint32_t wanted = saveWorkers != 0 ? saveWorkers : std::max(1u, std::thread::hardware_concurrency());
  const uint32_t threads = std::min<uint32_t>(batches, wanted);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (uint32_t t = 0; t < threads; ++t) workers.emplace_back(worker);
  struct Join {
    std::vector<std::thread>& workers;
    ~Join() {
      for (std::thread& thread : workers) {
        if (thread.joinable()) thread.join();
      }
    }
  } join{workers};

  out.partition();
  out.append(slotCount);
  out.append(entryCount);
  for (uint32_t k = 0; k < entryCount; ++k) {
    out.append(present[k]);
    if (present[k] != 0) out.writeEntity(prefabIds[k]);
  }
  out.append(static_cast<uint64_t>(batches) + 1);
  writeBatch(out, 0, entryCount, true);

  {
    profiler::Zone joining("Serialize Entity Joining");
    for (std::thread& thread : workers) thread.join();
    uint64_t total = 0;
    for (const WriteStream& stream : batchStreams) total += stream.size();
    if (out.size() + total + 1 > out.capacity()) out.resize(out.size() + total + 1);  // one growth for all
    for (uint32_t b = 0; b < batches; ++b) {
      if (failures[b]) std::rethrow_exception(failures[b]);
      if (batchStreams[b].failed()) out.setFailed();
      LOG_INFO << "Entity thread stream: " << batchStreams[b].size();
      out.write(batchStreams[b].data(), static_cast<uint32_t>(batchStreams[b].size()));
      batchStreams[b] = WriteStream();
    }
  }
  out.merge();
}

void EntityManager::deserialize(ReadStream& in) {
  profiler::Zone zone("EntityManager::deserialize");
  in.partition();
  struct Close {
    ReadStream& in;
    ~Close() { in.merge(); }
  } close{in};

  const uint32_t slotCount = in.read<uint32_t>();
  const uint32_t entryCount = in.read<uint32_t>();
  const uint64_t first = offset();
  if (in.failed() || slotCount > MaxSlots || first + entryCount > MaxSlots || entryCount > in.remaining()) {
    LOG_FAIL << "Damaged entity store: " << slotCount << " slots, " << entryCount << " entries";
    in.fail("entity store");
    return;
  }
  // Room for every loaded index, also when the game has more prefabs than the save had.
  resizeSlots(std::max<uint64_t>({slotCount, first + entryCount + 1, first + 1}));
  nextIndex = static_cast<uint32_t>(first + entryCount);

  // Each entry's fate, by the saved flags: hooks and listeners run while entities are made may
  // make entities of their own, so which slots are occupied says nothing about the save.
  enum class Entry : uint8_t { Absent, Present, Missing };
  std::vector<Entry> fate(entryCount, Entry::Absent);
  std::vector<uint32_t> loaded(entryCount, 0);
  for (uint32_t k = 0; k < entryCount && !in.failed(); ++k) {
    const uint32_t index = static_cast<uint32_t>(first + k);
    if (in.read<uint8_t>() == 0) {
      freeIndices.push_back(index);
      continue;
    }
    const uint32_t prefabId = in.readEntity();
    Entity* prototype = prefabId != 0 ? get(prefabId) : nullptr;
    if (prototype == nullptr) {
      LOG_WARN << "Loading entity " << index << ": its prefab no longer exists";
      fate[k] = Entry::Missing;
      freeIndices.push_back(index);
      continue;
    }
    generations[index] = 0;
    try {
      loaded[k] = create(*prototype, index, {}, false)->id;
      fate[k] = Entry::Present;
    } catch (const std::exception& error) {
      LOG_WARN << "Loading entity " << index << " failed: " << error.what();
      fate[k] = Entry::Missing;
      freeIndices.push_back(index);
    }
  }

  const uint64_t batches = in.read<uint64_t>();
  for (uint64_t g = 0; g < batches && !in.failed() && !in.atPartitionEnd(); ++g) {
    const uint64_t start = in.read<uint32_t>() + first;
    const uint64_t end = in.read<uint32_t>() + first;
    LOG_DEBUG << "Reading entity batch #" << g << " with range " << start << " - " << end;
    for (uint64_t index = std::max(start, first); index < std::min(end, first + entryCount) && !in.failed(); ++index) {
      const uint64_t k = index - first;
      if (fate[k] == Entry::Absent) continue;
      in.partition();
      if (fate[k] == Entry::Present) {
        if (Entity* entity = get(loaded[k])) entity->deserialize(in, g == 0);
      }
      in.merge();
    }
  }

  for (uint32_t k = 0; k < entryCount; ++k) {
    if (fate[k] != Entry::Present) continue;
    if (Entity* entity = get(loaded[k])) SystemManager::instance().add(*entity);
  }
}

}  // namespace torvo
