#include "ScriptWorld.h"

#include "base/stream/DataStream.h"
#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"
#include "support/CaptureLog.h"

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

// The bytes of a store whose entities save one component per pass, so that no order of components
// within an entity enters the save: a change of the store's format shows here.
TEST_F(EntityStore, SavedBytesStayTheSame) {
  world({"g"});
  Prefab::get(HashString("g"))->components.erase(Weight::Cid);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 250; ++i) {
    Entity* entity = manager().create(HashString("g"));
    health(*entity).data.slots[0] = ScriptData(int32_t{i * 7 - 100});
    health(*entity).data.slots[1] = ScriptData(EntityIDContainer{ids.empty() ? 0 : ids.back()});
    if (i % 3 != 0) static_cast<LuaComponent&>(entity->component(hash_str32("memory"))).instance.set("note", "n" + std::to_string(i));
    ids.push_back(entity->id);
  }
  for (int i = 0; i < 250; i += 7) manager().destroy(ids[i]);
  manager().cleanup();
  manager().get(ids[8])->isSerializable = false;

  WriteStream out;
  manager().serialize(out);
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (uint8_t byte : bytes(out)) hash = (hash ^ byte) * 1099511628211ull;
  EXPECT_EQ(out.size(), 13236u);
  EXPECT_EQ(hash, 14356947701341606214ull);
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

TEST_F(EntityStore, DamagedSavesNeverCrashTheLoad) {
  for (int i = 0; i < 120; ++i) manager().create(HashString(i % 2 ? "a" : "c"));
  const WriteStream saved = save();
  CaptureLog quiet(log::None);
  for (uint64_t cut = 0; cut < saved.size(); cut += saved.size() / 23 + 1) {
    world({"a", "c"});
    ReadStream in(saved.data(), cut);
    in.readHandles();
    manager().deserialize(in);
  }
  for (uint64_t at = 7; at < saved.size(); at += saved.size() / 31 + 1) {
    std::vector<uint8_t> damaged = bytes(saved);
    damaged[at] ^= 0xA5;
    damaged[(at * 7) % damaged.size()] = 0xFF;
    world({"a", "c"});
    ReadStream in(damaged.data(), damaged.size());
    in.readHandles();
    manager().deserialize(in);
  }
  SUCCEED();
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
