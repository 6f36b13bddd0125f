// Saving and loading the entity store: the slot table with each entity's prefab, then the records
// of its components in two passes. The script pass (script components saved as Lua objects) is
// written on the calling thread; the native pass is written by worker threads, 100 entities per
// batch into private streams whose batches are copied into the save in batch order, so the bytes
// never depend on how the batches were scheduled.

#include "base/stream/DataStream.h"
#include "base/log/Log.h"
#include "base/LuaState.h"
#include "core/Entity.h"
#include "core/EntityManager.h"
#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"
#include "core/SystemManager.h"
#include "core/entity/WorkerPool.h"
#include "profiler/Profiler.h"
#include "scripting/Sol.h"

#include <absl/container/inlined_vector.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <optional>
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

namespace {

// The `loaded` hooks of one load. The hook of a built-in kind is a member of its class table, the
// same for every component of the kind: it is looked up once per kind, until a hook runs (it may
// change class tables). Reading native records runs no Lua. Script components are asked each time.
class LoadedHooks {
public:
  binding::Object find(lua_State* L, Component& component) {
    const std::type_info& kind = typeid(component);
    if (kind == typeid(LuaComponent)) return component.luaField(L, "loaded");
    for (const auto& [known, hook] : kinds_) {
      if (*known == kind) return hook;
    }
    binding::detail::TypeInfo* type = binding::detail::findType(kind);
    if (type == nullptr || !binding::detail::pushSharedMember(L, *type, "loaded")) return component.luaField(L, "loaded");
    binding::Object hook(L, -1);
    lua_pop(L, 1);
    kinds_.emplace_back(&kind, hook);
    return hook;
  }
  void forget() { kinds_.clear(); }
  // The thread's Lua state, looked up once per load rather than once per component.
  lua_State* lua() {
    if (L_ == nullptr) L_ = luaState();
    return L_;
  }

private:
  absl::InlinedVector<std::pair<const std::type_info*, binding::Object>, 8> kinds_;
  lua_State* L_ = nullptr;
};

void deserializeEntity(Entity& entity, ReadStream& in, bool scriptPass, LoadedHooks& hooks) {
  LOG_DEBUG << "Deserializing Entity=" << entity.id << " : " << prefabName(entity);
  const uint8_t count = in.read<uint8_t>();
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const uint32_t cid = in.read<uint32_t>();
    if (in.failed()) break;
    Component* component = entity.findComponent(cid);
    if (component == nullptr || inScriptPass(*component) != scriptPass) {
      // Saved with a component its prefab no longer has: its record cannot be measured, so the
      // rest of this entity's section is passed over and the prefab's values stand.
      LOG_WARN << "Loading " << toString(entity) << ": no component " << cid << " to read; the rest of its record is skipped";
      return;
    }
    if (scriptPass) {
      LOG_DEBUG << "Deserializing script component: " << component->getType();
      lua_State* L = luaState();
      component->toLua(L).push(L);
      in.deserialize(L, -1);
      lua_pop(L, 1);
      hooks.forget();  // the script's own deserialize ran
    } else {
      try {
        component->deserialize(in);
      } catch (const std::exception& error) {
        // A damaged record: the component keeps what it had, the rest of the entity's section is
        // passed over.
        LOG_WARN << "Loading " << toString(entity) << ": damaged " << component->getType() << " record (" << error.what()
                 << "); the rest of its record is skipped";
        return;
      }
      LOG_DEBUG << "Deserialized component: " << component->getType();
    }
  }
  if (scriptPass) return;
  // Components that are not saved rebuild their state in `loaded`.
  for (auto& [cid, component] : entity.components) {
    if (component->isSerializable()) continue;
    lua_State* L = hooks.lua();
    binding::Object loaded = hooks.find(L, *component);
    if (!loaded.valid()) continue;
    callLua("Failed to call loaded", binding::ProtectedFunction(loaded), component->toLua(L));
    hooks.forget();
  }
}

}  // namespace

void Entity::deserialize(ReadStream& in, bool scriptPass) {
  LoadedHooks hooks;
  deserializeEntity(*this, in, scriptPass, hooks);
}

namespace {

// One save of the store, run by the calling thread and a team of worker threads in three stages,
// each a walk over the batches of 100 entries taken off a shared counter:
//   survey  (everyone): each saved entry's prefab id, and whether it has a script pass record;
//   native  (workers):  the native records, into each worker's own stream; meanwhile the calling
//                       thread writes the entry table and the script pass into the save;
//   copy    (everyone): the native batches into their places in the save, in batch order.
// The bytes depend only on the store, never on how the batches were scheduled. The calling thread
// alone runs Lua, and it waits for nothing but the stage before the one it starts.
class StoreSave {
public:
  StoreSave(EntityManager& manager, uint32_t first, uint32_t entryCount)
      : manager_(manager),
        first_(first),
        entryCount_(entryCount),
        slotEnd_(manager.count() - first),
        batches_((entryCount + BatchSize - 1) / BatchSize),
        prefabIds_(entryCount, 0),
        kinds_(batches_ != 0 ? batchEnd(batches_ - 1) : 0, Entry::Absent),
        records_(batches_) {}

  StoreSave(const StoreSave&) = delete;
  StoreSave& operator=(const StoreSave&) = delete;

  // Stops the workers wherever they are; a save left by an exception leaves nothing running.
  ~StoreSave() {
    advance(Stage::Stopped);
    workers_.reset();
  }

  void run(WriteStream& out, uint32_t workerCount) {
    streams_.resize(workerCount);
    workers_.emplace(WorkerPool::shared().start(workerCount, [this](uint32_t t) { work(streams_[t]); }));

    // An entity without a prefab fails the save before any record is written.
    takeBatches(surveyNext_, surveyDone_, [this](uint32_t b) { survey(b); });
    waitFor(surveyDone_);
    for (const Record& record : records_) {
      if (record.error) std::rethrow_exception(record.error);
    }
    advance(Stage::Native);

    out.partition();
    out.append(manager_.count());
    out.append(entryCount_);
    for (uint32_t k = 0; k < entryCount_; ++k) {
      const bool present = kinds_[k] != Entry::Absent;
      out.append(static_cast<uint8_t>(present));
      if (present) out.writeEntity(prefabIds_[k]);
    }
    out.append(static_cast<uint64_t>(batches_) + 1);
    writeScriptPass(out);

    waitFor(nativeDone_);
    profiler::Zone joining("Serialize Entity Joining");
    // Batches up to the first that threw go into the save, as a batch-by-batch append would have.
    while (copyCount_ < batches_ && !records_[copyCount_].error) ++copyCount_;
    uint64_t total = 0;
    for (uint32_t b = 0; b < copyCount_; ++b) total += records_[b].size;
    if (out.size() + total + 1 > out.capacity()) out.resize(out.size() + total + 1);  // one growth for all
    uint8_t* at = out.extend(total);
    for (uint32_t b = 0; b < copyCount_; ++b) {
      records_[b].target = at;
      at += records_[b].size;
    }
    advance(Stage::Copy);
    takeBatches(copyNext_, copyDone_, [this](uint32_t b) { copy(b); }, copyCount_);
    waitFor(copyDone_, copyCount_);
    for (uint32_t b = 0; b < copyCount_; ++b) {
      if (records_[b].failed) out.setFailed();
      LOG_INFO << "Entity thread stream: " << records_[b].size;
    }
    if (copyCount_ < batches_) std::rethrow_exception(records_[copyCount_].error);
    out.merge();
  }

private:
  enum class Entry : uint8_t { Absent, Native, Scripted };  // Scripted: has script pass records
  enum class Stage : uint8_t { Survey, Native, Copy, Stopped };

  // One batch: the survey's or native pass's exception, and where its native bytes are.
  struct Record {
    std::exception_ptr error;
    const WriteStream* stream = nullptr;
    uint64_t start = 0;
    uint64_t size = 0;
    bool failed = false;
    uint8_t* target = nullptr;
  };

  Entity* entryAt(uint64_t entry) const {
    const uint64_t index = first_ + entry;
    Entity* entity = index < manager_.entities.size() ? manager_.entities[index].get() : nullptr;
    return entity != nullptr && entity->isSerializable ? entity : nullptr;
  }
  // The native batches run to the slot table's end: the last one may take in slots past the
  // entries, whose records the load passes over.
  uint32_t batchEnd(uint32_t b) const { return std::min(b * BatchSize + BatchSize, slotEnd_); }

  void work(std::deque<WriteStream>& streams) {
    takeBatches(surveyNext_, surveyDone_, [this](uint32_t b) { survey(b); });
    if (awaitStage(Stage::Native)) {
      streams.emplace_back(BatchCapacity);
      takeBatches(nativeNext_, nativeDone_, [&](uint32_t b) { writeNative(streams, b); });
      if (awaitStage(Stage::Copy)) takeBatches(copyNext_, copyDone_, [this](uint32_t b) { copy(b); }, copyCount_);
    }
  }

  void survey(uint32_t b) {
    try {
      for (uint32_t k = b * BatchSize; k < batchEnd(b); ++k) {
        const Entity* entity = entryAt(k);
        if (entity == nullptr) continue;
        if (k < entryCount_) prefabIds_[k] = entity->get<PrefabComponent>().entityID;
        bool scripted = false;
        for (const auto& entry : entity->components) scripted = scripted || inPass(*entry.second, true);
        kinds_[k] = scripted ? Entry::Scripted : Entry::Native;
      }
    } catch (...) {
      records_[b].error = std::current_exception();
    }
  }

  void writeNative(std::deque<WriteStream>& streams, uint32_t b) {
    Record& record = records_[b];
    WriteStream& stream = streams.back();
    record.stream = &stream;
    record.start = stream.size();
    try {
      profiler::Zone batchZone("Serialize Entity Batch");
      writeBatchHead(stream, b * BatchSize, batchEnd(b));
      for (uint32_t k = b * BatchSize; k < batchEnd(b); ++k) {
        if (kinds_[k] == Entry::Absent) continue;
        stream.partition();
        entryAt(k)->serialize(stream, false);
        stream.merge();
      }
      record.size = stream.size() - record.start;
      record.failed = stream.failed();
    } catch (...) {
      record.error = std::current_exception();
      streams.emplace_back(BatchCapacity);
    }
  }

  void writeScriptPass(WriteStream& out) {
    profiler::Zone batchZone("Serialize Script Entity Batch");
    writeBatchHead(out, 0, entryCount_);
    for (uint32_t k = 0; k < entryCount_; ++k) {
      if (kinds_[k] == Entry::Scripted) {
        out.partition();
        entryAt(k)->serialize(out, true);
        out.merge();
      } else if (kinds_[k] == Entry::Native) {
        // The record of an entity with nothing in the script pass: a section holding a count of 0.
        LOG_DEBUG << "Serializing Entity=" << entryAt(k)->id;
        out.append(uint32_t{1});
        out.append(uint8_t{0});
      }
    }
  }

  static void writeBatchHead(WriteStream& stream, uint32_t start, uint32_t end) {
    stream.append(start);
    stream.append(end);
    LOG_DEBUG << "Writing entity batch with range " << start << " - " << end;
  }

  void copy(uint32_t b) {
    const Record& record = records_[b];
    if (record.size != 0) std::memcpy(record.target, record.stream->data() + record.start, record.size);
  }

  // Runs `task` on batches off `next` until none are left, counting each in `done`.
  template <class Task>
  void takeBatches(std::atomic<uint32_t>& next, std::atomic<uint32_t>& done, Task&& task) {
    takeBatches(next, done, std::forward<Task>(task), batches_);
  }
  template <class Task>
  void takeBatches(std::atomic<uint32_t>& next, std::atomic<uint32_t>& done, Task&& task, uint32_t count) {
    for (uint32_t b = next++; b < count; b = next++) {
      task(b);
      if (++done == count) done.notify_all();
    }
  }
  void waitFor(std::atomic<uint32_t>& done) { waitFor(done, batches_); }
  void waitFor(std::atomic<uint32_t>& done, uint32_t count) {
    for (uint32_t seen = done.load(); seen != count; seen = done.load()) done.wait(seen);
  }

  void advance(Stage stage) {
    stage_.store(stage);
    stage_.notify_all();
  }
  // Waits until the save has reached the stage (or gone past it); false when it stopped instead.
  bool awaitStage(Stage wanted) {
    Stage seen = stage_.load();
    for (; seen < wanted; seen = stage_.load()) stage_.wait(seen);
    return seen != Stage::Stopped;
  }

  EntityManager& manager_;
  const uint32_t first_;
  const uint32_t entryCount_;
  const uint32_t slotEnd_;
  const uint32_t batches_;
  std::vector<uint32_t> prefabIds_;
  std::vector<Entry> kinds_;
  std::vector<Record> records_;
  // Each worker's native bytes, read by every thread in the copy stage. A worker starts a new
  // stream after a batch threw, so that the batches before it stay intact.
  std::vector<std::deque<WriteStream>> streams_;
  std::optional<WorkerPool::Run> workers_;  // waited for before the streams go
  std::atomic<Stage> stage_{Stage::Survey};
  std::atomic<uint32_t> surveyNext_{0}, surveyDone_{0};
  std::atomic<uint32_t> nativeNext_{0}, nativeDone_{0};
  std::atomic<uint32_t> copyNext_{0}, copyDone_{0};
  uint32_t copyCount_ = 0;  // set before the copy stage starts
};

}  // namespace

void EntityManager::serialize(WriteStream& out) {
  profiler::Zone zone("EntityManager::serialize");
  const uint32_t first = offset();
  const uint32_t entryCount = nextIndex > first ? nextIndex - first : 0;
  const uint32_t batches = (entryCount + BatchSize - 1) / BatchSize;
  const uint32_t wanted = saveWorkers != 0 ? saveWorkers : std::max(1u, std::thread::hardware_concurrency());
  StoreSave(*this, first, entryCount).run(out, std::min(batches, wanted));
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
  LoadedHooks hooks;
  for (uint64_t g = 0; g < batches && !in.failed() && !in.atPartitionEnd(); ++g) {
    const uint64_t start = in.read<uint32_t>() + first;
    const uint64_t end = in.read<uint32_t>() + first;
    LOG_DEBUG << "Reading entity batch #" << g << " with range " << start << " - " << end;
    for (uint64_t index = std::max(start, first); index < std::min(end, first + entryCount) && !in.failed(); ++index) {
      const uint64_t k = index - first;
      if (fate[k] == Entry::Absent) continue;
      in.partition();
      if (fate[k] == Entry::Present) {
        if (Entity* entity = get(loaded[k])) deserializeEntity(*entity, in, g == 0, hooks);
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
