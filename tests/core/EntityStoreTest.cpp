#include "ScriptWorld.h"

#include "base/stream/DataStream.h"
#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"
#include "support/CaptureLog.h"

#include <cstring>
#include <filesystem>

namespace torvo::test {
namespace {

// A native kind that saves one number.
struct Weight : ComponentKind<Weight, Saved::Yes> {
  static constexpr std::string_view TypeName = "testWeight";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Weight::grams}; }
  void serialize(WriteStream& out) override { out.append(grams); }
  void deserialize(ReadStream& in) override { grams = in.read<int32_t>(); }
  int32_t grams = 0;
};

// A native kind whose record fails to write when asked to.
struct Brittle : ComponentKind<Brittle, Saved::Yes> {
  static constexpr std::string_view TypeName = "testBrittle";
  static constexpr uint32_t Cid = hash_str32(TypeName);
  static constexpr auto fields() { return std::tuple{&Brittle::breaks}; }
  void serialize(WriteStream& out) override {
    if (breaks) throw std::runtime_error("brittle record");
    out.append(uint8_t{1});
  }
  bool breaks = false;
};

std::vector<uint8_t> bytes(const WriteStream& out) { return {out.data(), out.data() + out.size()}; }

class EntityStore : public ScriptWorld {
protected:
  void SetUp() override {
    ScriptWorld::SetUp();
    manager().setCloneFunction(Weight::Cid, &Weight::clone);
    // health: two typed slots (hp, a target entity), saved natively; memory: a Lua object.
    component("health.lua", "C.type = 'health' C.cid = hash.hash_str32('health') C.serialization = 2",
              "if data and data.data then self.data:setInt32(0, data.data:getInt32(0)) else "
              "self.data:setInt32(0, 10) end self.data:setEntityID(1, 0)");
    component("memory.lua",
              "C.type = 'memory' C.cid = hash.hash_str32('memory') C.serialization = 254\n"
              "function C.prototype:serialize(stream) stream:string(self.note) end\n"
              "function C.prototype:deserialize(stream) self.note = stream:string() end",
              "self.note = 'none'");
    world({"a", "b", "c"});
  }

  // A new run of the game with these prefab files: the store, the registry and the modules anew.
  void world(const std::vector<std::string>& prefabs, const std::string& components = "p:addHealth() p:addMemory()") {
    manager().reset();
    Prefab::clear();
    forgetModules();
    std::filesystem::remove_all(dir / "data/scripts/prefabs");
    for (const std::string& name : prefabs) {
      script("prefabs/" + name + ".lua", "local p = Prefab.getCurrent() " + components);
    }
    files = std::make_shared<file::VirtualFileSystem>();
    file::virtualFileSystem = files;
    loadPrefabs();
    for (const std::string& name : prefabs) Prefab::get(HashString(name))->set(std::make_unique<Weight>());
  }

  static LuaComponent& health(Entity& entity) { return static_cast<LuaComponent&>(entity.component(hash_str32("health"))); }
  static std::string note(Entity& entity) {
    return static_cast<LuaComponent&>(entity.component(hash_str32("memory"))).instance.get<std::string>("note");
  }

  WriteStream save() {
    WriteStream out;
    out.writeHandles();
    manager().serialize(out);
    return out;
  }
  void load(const WriteStream& saved) {
    ReadStream in(saved.data(), saved.size());
    ASSERT_TRUE(in.readHandles());
    manager().deserialize(in);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.remaining(), 0u);
  }
};

struct Saved {
  std::string prefab;
  int32_t hp;
  uint32_t target;  // the index of the target at save time, 0 for none
  std::string note;
  int32_t grams;
};

TEST_F(EntityStore, RoundTripWithAChangedAndShrunkPrefabSet) {
  const char* names[] = {"a", "b", "c"};
  std::vector<uint32_t> ids;
  for (int i = 0; i < 260; ++i) {
    Entity* entity = manager().create(HashString(names[i % 3]));
    health(*entity).data.slots[0] = ScriptData(int32_t{i});
    health(*entity).data.slots[1] = ScriptData(EntityIDContainer{ids.empty() ? 0 : ids.back()});
    static_cast<LuaComponent&>(entity->component(hash_str32("memory"))).instance.set("note", "n" + std::to_string(i));
    entity->get<Weight>().grams = 1000 + i;
    ids.push_back(entity->id);
  }
  for (int i = 0; i < 260; i += 17) manager().destroy(ids[i]);
  manager().cleanup();
  manager().get(ids[5])->isSerializable = false;

  // What each live, saved entity holds, by its index.
  std::map<uint32_t, Saved> expected;
  for (int i = 0; i < 260; ++i) {
    Entity* entity = manager().get(ids[i]);
    if (entity == nullptr || !entity->isSerializable) continue;
    const uint32_t target = std::get<EntityIDContainer>(health(*entity).data.slots[1]).id;
    const bool targetSaved = manager().has(target) && manager().get(target)->isSerializable;
    expected[EntityManager::getIndex(entity->id)] = {names[i % 3], i, targetSaved ? target : 0, note(*entity),
                                                      entity->get<Weight>().grams};
  }

  CaptureLog log;
  const WriteStream saved = save();
  EXPECT_EQ(log.count("Entity thread stream: " + std::to_string(0)), 0u);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const auto& line) { return line.text.rfind("Entity thread stream: ", 0) == 0; }),
            3);
  EXPECT_EQ(bytes(save()), bytes(saved));  // the same store gives the same bytes

  // The next run has two new prefabs and no longer has b; one more prefab shifts every entity by 1.
  world({"x", "y", "a", "c"});
  lua("made = 0 Prefab.get('a').onCreate:listen(function() made = made + 1 EntityManager.create('c') return true end)");
  SystemManager::instance().registerSystem(HashString("Weights"), std::make_unique<EntitySystem>(), 0);
  SystemManager::instance().associate(HashString("Weights"), Weight::Cid);
  CaptureLog loading(log::Warn);
  load(saved);

  size_t loaded = 0;
  for (const auto& [index, want] : expected) {
    Entity* entity = manager().get(index + 1);
    if (want.prefab == "b") {
      EXPECT_EQ(entity, nullptr) << index;
      continue;
    }
    ASSERT_NE(entity, nullptr) << index;
    ++loaded;
    EXPECT_EQ(entity->get<PrefabComponent>().key, HashString(want.prefab));
    EXPECT_EQ(std::get<int32_t>(health(*entity).data.slots[0]), want.hp);
    const uint32_t target = std::get<EntityIDContainer>(health(*entity).data.slots[1]).id;
    EXPECT_EQ(target, want.target == 0 ? 0 : EntityManager::getIndex(want.target) + 1) << index;
    EXPECT_EQ(note(*entity), want.note);
    EXPECT_EQ(entity->get<Weight>().grams, want.grams);
  }
  EXPECT_GT(loaded, 160u);
  EXPECT_EQ(manager().get(EntityManager::getIndex(ids[5]) + 1), nullptr);  // not saved: its index is free
  // Entities made by listeners while loading kept the records from landing elsewhere.
  EXPECT_EQ(lua("return made"), std::to_string(std::count_if(expected.begin(), expected.end(),
                                                              [](const auto& e) { return e.second.prefab == "a"; })));
  auto& weights = static_cast<EntitySystem*>(SystemManager::instance().getSystem(HashString("Weights")))->entities;
  EXPECT_EQ(weights.size(), loaded + std::stoul(lua("return made")));
  EXPECT_EQ(std::count_if(loading.lines.begin(), loading.lines.end(),
                          [](const auto& line) { return line.text.find("its prefab no longer exists") != std::string::npos; }),
            std::count_if(expected.begin(), expected.end(), [](const auto& e) { return e.second.prefab == "b"; }));
  lua("made = nil");
}

// Little-endian values, for save layouts written out by hand.
struct Bytes {
  std::vector<uint8_t> data;
  template <class T>
  Bytes& operator<<(T value) {
    for (size_t i = 0; i < sizeof(T); ++i) data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return *this;
  }
};

// The bytes of a small store worked out by hand from the format: a change of the store's format
// shows here. Two saved entities of a prefab with only a native component, an unsaved one between.
TEST_F(EntityStore, SavedBytesStayTheSame) {
  world({"w"}, "");
  const uint32_t prefab = static_cast<uint32_t>(Prefab::get(HashString("w"))->id);
  Entity* first = manager().create(HashString("w"));
  Entity* unsaved = manager().create(HashString("w"));
  Entity* last = manager().create(HashString("w"));
  first->get<Weight>().grams = 7;
  unsaved->isSerializable = false;
  last->get<Weight>().grams = -300;
  ASSERT_EQ(EntityManager::getIndex(first->id), manager().offset());

  Bytes want;
  want << uint32_t{0};  // the store's section length, filled in below
  want << manager().count() << uint32_t{3};  // slots; entries from the first ordinary index
  want << uint8_t{1} << prefab << uint8_t{0} << uint8_t{1} << prefab;  // present (with prefab), absent, present
  want << uint64_t{2};  // batches: the script pass, then one native batch of 100 entries
  want << uint32_t{0} << uint32_t{3};  // script pass over the entries:
  want << uint32_t{1} << uint8_t{0} << uint32_t{1} << uint8_t{0};  // each saved one a section of no components
  want << uint32_t{0} << uint32_t{100};  // native batch
  want << uint32_t{9} << uint8_t{1} << Weight::Cid << int32_t{7};  // a section: one component, its record
  want << uint32_t{9} << uint8_t{1} << Weight::Cid << int32_t{-300};
  const uint32_t length = static_cast<uint32_t>(want.data.size() - sizeof(uint32_t));
  std::memcpy(want.data.data(), &length, sizeof(length));

  WriteStream out;
  manager().serialize(out);
  EXPECT_EQ(bytes(out), want.data);
}

// A native record that throws ends the save with its error; the workers are all gone and the store
// saves again once the fault is mended.
TEST_F(EntityStore, AThrowingRecordEndsTheSave) {
  manager().setCloneFunction(Brittle::Cid, &Brittle::clone);
  Prefab::get(HashString("a"))->set(std::make_unique<Brittle>());
  std::vector<Entity*> made;
  for (int i = 0; i < 450; ++i) made.push_back(manager().create(HashString(i % 2 ? "a" : "b")));
  for (uint32_t workers : {1u, 3u, 0u}) {
    manager().saveWorkers = workers;
    made[301]->get<Brittle>().breaks = true;
    WriteStream out;
    EXPECT_THROW(
        try { manager().serialize(out); } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "brittle record");
          throw;
        },
        std::runtime_error);
    made[301]->get<Brittle>().breaks = false;
    const WriteStream saved = save();
    EXPECT_FALSE(saved.failed());
  }
  manager().saveWorkers = 0;
}

// Components that are not saved hear `loaded` after the load, each as the scripts see it at that
// moment: a hook that takes itself away is heard once.
TEST_F(EntityStore, UnsavedComponentsHearLoaded) {
  for (int i = 0; i < 5; ++i) manager().create(HashString(i % 2 ? "a" : "c"));
  const WriteStream saved = save();
  lua("heard = {} function PrefabComponent:loaded() heard[#heard + 1] = self.key:str() end");
  manager().resetWithPrefabs();
  load(saved);
  EXPECT_EQ(lua("return table.concat(heard, ' ')"), "c a c a c");
  lua("heard = {} function PrefabComponent:loaded() heard[#heard + 1] = self.entityID PrefabComponent.loaded = nil end");
  manager().resetWithPrefabs();
  load(saved);
  EXPECT_EQ(lua("return table.concat(heard, ' ')"), std::to_string(Prefab::get(HashString("c"))->id));
  lua("heard = nil PrefabComponent.loaded = nil");
}

TEST_F(EntityStore, EmptyStoreAndUnsavedEntities) {
  WriteStream empty;
  manager().serialize(empty);
  // Section length, 1000 slots, no entries, one batch (the script pass) from 0 to 0.
  ReadStream in(empty.data(), empty.size());
  in.partition();
  EXPECT_EQ(in.read<uint32_t>(), 1000u);
  EXPECT_EQ(in.read<uint32_t>(), 0u);
  EXPECT_EQ(in.read<uint64_t>(), 1u);
  EXPECT_EQ(in.read<uint32_t>(), 0u);
  EXPECT_EQ(in.read<uint32_t>(), 0u);
  EXPECT_TRUE(in.atPartitionEnd());
}

// Each damaged load reports its failure and leaves a store that works: the entities it made are
// whole, new ones take free slots, and the store saves again and that save loads back whole.
TEST_F(EntityStore, DamagedSavesFailTheLoadAndLeaveAWorkingStore) {
  for (int i = 0; i < 120; ++i) manager().create(HashString(i % 2 ? "a" : "c"));
  const WriteStream saved = save();
  CaptureLog quiet(log::None);
  const auto checkStore = [&](const std::string& damage) {
    size_t live = 0;
    for (uint32_t index = manager().offset(); index < manager().count(); ++index) {
      const Entity* entity = manager().entities[index].get();
      if (entity == nullptr) continue;
      ++live;
      ASSERT_EQ(manager().get(entity->id), entity) << damage;
      EXPECT_NE(entity->find<PrefabComponent>(), nullptr) << damage;
    }
    Entity* made = manager().create(HashString("a"));
    ASSERT_NE(made, nullptr) << damage;
    EXPECT_EQ(manager().get(made->id), made) << damage;
    const WriteStream again = save();
    EXPECT_FALSE(again.failed()) << damage;
    world({"a", "c"});
    ReadStream in(again.data(), again.size());
    ASSERT_TRUE(in.readHandles()) << damage;
    manager().deserialize(in);
    EXPECT_FALSE(in.failed()) << damage;
    size_t reloaded = 0;
    for (uint32_t index = manager().offset(); index < manager().count(); ++index) reloaded += manager().entities[index] != nullptr;
    EXPECT_EQ(reloaded, live + 1) << damage;
  };

  // Cut short anywhere past the handle table.
  ReadStream handles(saved.data(), saved.size());
  ASSERT_TRUE(handles.readHandles());
  const uint64_t storeStart = saved.size() - handles.remaining();
  for (uint64_t cut = storeStart; cut < saved.size(); cut += (saved.size() - storeStart) / 23 + 1) {
    world({"a", "c"});
    ReadStream in(saved.data(), cut);
    ASSERT_TRUE(in.readHandles());
    manager().deserialize(in);
    EXPECT_TRUE(in.failed()) << "cut at " << cut;
    checkStore("cut at " + std::to_string(cut));
  }
  // Lengths and counts that claim more than the save holds.
  const struct {
    const char* name;
    uint64_t offset;  // from the store's start
    uint32_t value;
  } claims[] = {
      {"store section length", 0, 0xFFFFFFF0u},
      {"slot count", 4, 0xFFFFFFF0u},
      {"entry count", 8, 0x00FFFFF0u},
  };
  for (const auto& claim : claims) {
    std::vector<uint8_t> damaged = bytes(saved);
    std::memcpy(damaged.data() + storeStart + claim.offset, &claim.value, sizeof(claim.value));
    world({"a", "c"});
    ReadStream in(damaged.data(), damaged.size());
    ASSERT_TRUE(in.readHandles());
    manager().deserialize(in);
    EXPECT_TRUE(in.failed()) << claim.name;
    checkStore(claim.name);
  }
  // Bytes flipped anywhere: whether the load notices or not, it never crashes and the store works.
  for (uint64_t at = storeStart; at < saved.size(); at += (saved.size() - storeStart) / 31 + 1) {
    std::vector<uint8_t> damaged = bytes(saved);
    damaged[at] ^= 0xA5;
    world({"a", "c"});
    ReadStream in(damaged.data(), damaged.size());
    ASSERT_TRUE(in.readHandles());
    manager().deserialize(in);
    checkStore("flipped at " + std::to_string(at));
  }
}

}  // namespace
}  // namespace torvo::test

namespace torvo::test {
namespace {

// A scene builds its world from prefabs and saves the store through file.save; after a switch to
// another scene the file is loaded back and the entities are what they were.
TEST_F(EntityStore, ASceneSavesItsWorldAndItComesBack) {
  script("scenes/world.lua", R"(
    local S = {}
    function S.create() return {} end
    return { scene = { create = function()
      local scene = {}
      function scene:activate()
        built = {}
        for i = 1, 5 do
          local e = EntityManager.create(i % 2 == 0 and 'a' or 'c')
          e.health.data:setInt32(0, i * 11)
          e.memory.note = 'note' .. i
          built[#built + 1] = e.id
        end
        local stream = WriteStream.new()
        stream:writeHandles()
        EntityManager.serialize(stream)
        savedResult = file.save('saves/world.sav', stream)
      end
      return scene
    end } }
  )");
  script("scenes/menu.lua", "return { scene = { create = function() return {} end } }");
  scenes->load("scenes.world");
  const char* listBuilt = R"(
    local out = {}
    for _, id in ipairs(built) do
      local e = EntityManager.get(id)
      out[#out + 1] = id .. ':' .. e.prefab.key:str() .. ':' .. e.health.data:getInt32(0) .. ':' .. e.memory.note
    end
    return table.concat(out, ' ')
  )";
  const std::string before = lua(listBuilt);
  EXPECT_EQ(before, "5:c:11:note1 6:a:22:note2 7:c:33:note3 8:a:44:note4 9:c:55:note5");

  std::vector<std::unique_ptr<Component>> originals;
  for (uint32_t id = 5; id <= 9; ++id) {
    for (uint32_t cid : {hash_str32("health"), hash_str32("memory"), Weight::Cid}) {
      const Component& component = manager().get(id)->component(cid);
      originals.push_back(manager().getCloneFunction(cid)(component));
      if (cid == hash_str32("memory")) {
        static_cast<LuaComponent&>(*originals.back()).instance.set("note", static_cast<const LuaComponent&>(component).instance.get<std::string>("note"));
      }
    }
  }

  EXPECT_EQ(lua("return savedResult"), "0");
  scenes->load("scenes.menu");
  EXPECT_FALSE(manager().has(5));
  EXPECT_EQ(lua("local s = file.load('saves/world.sav') s:readHandles() EntityManager.deserialize(s) return s:size() > 0"),
            "true");

  EXPECT_EQ(lua(listBuilt), before);
  size_t i = 0;
  for (uint32_t id = 5; id <= 9; ++id) {
    for (uint32_t cid : {hash_str32("health"), hash_str32("memory"), Weight::Cid}) {
      EXPECT_TRUE(manager().get(id)->component(cid).equals(*originals[i++])) << id << " " << cid;
    }
  }
  originals.clear();
  lua("built = nil savedResult = nil");
}

}  // namespace
}  // namespace torvo::test

namespace torvo::test {
namespace {

// A misspelt prefab name must not move the line between prototypes and ordinary entities: the
// save after it and the scene switch after that keep every entity where it belongs.
TEST_F(EntityStore, MisspeltCreateThenSaveAndSceneSwitch) {
  script("scenes/menu.lua", "return { scene = { create = function() return {} end } }");
  const uint32_t offset = manager().offset();
  lua("first = EntityManager.create('a').id");
  CaptureLog log(log::Warn);
  EXPECT_EQ(lua("local e = EntityManager.create('aa') return tostring(e ~= nil) .. ' ' .. Prefab.getID('aa')"), "true 0");
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Unknown prefab: aa"});
  lua("last = EntityManager.create('c').id");
  EXPECT_EQ(manager().offset(), offset);

  const WriteStream saved = save();
  scenes->load("scenes.menu");
  EXPECT_EQ(manager().offset(), offset);
  EXPECT_NE(lua("return EntityManager.create('aa')"), "nil");
  manager().resetWithPrefabs();
  load(saved);
  EXPECT_EQ(lua("return EntityManager.get(first).prefab.key:str() .. ' ' .. EntityManager.get(last).prefab.key:str()"),
            "a c");
  EXPECT_EQ(lua("return tostring(EntityManager.get(first + 1))"), "nil");  // the misspelt one was not saved
  lua("first = nil last = nil");
}

}  // namespace
}  // namespace torvo::test
