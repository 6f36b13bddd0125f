/*
 * Checks how Lua files become entity prototypes and component kinds. Each test writes its files
 * through the script and component helpers, calls loadPrefabs once, and then looks at the result
 * from both C++ and Lua. The files must be written before that call because it runs them, and what
 * they leave in Lua globals is read back afterwards. Entities made with manager().create then show
 * what a clone takes over from its prototype.
 */
#include "ScriptWorld.h"

#include "core/LuaComponent.h"
#include "core/PrefabComponent.h"
#include "support/CaptureLog.h"

namespace torvo::test {
namespace {

TEST_F(ScriptWorld, PrefabNamesComeFromPathsAndForwardReferencesResolve) {
  script("prefabs/trees/oak.lua", R"(
    local p = Prefab.getCurrent()
    oakSeen = tostring(p) .. ' ' .. p:getPrefab():getKey():str()
    oakLogId = Prefab.getID('oak.log')
  )");
  script("prefabs/oak/log.lua", "logSeen = Prefab.getCurrent().id");
  // Asking for the id of a prefab that no file defines still reserves one, so never.defined exists
  // below and counts among the prefabs.
  script("prefabs/chest.lua", "Prefab.getID('never.defined')");
  script("prefabs/notes.txt", "not a prefab");
  CaptureLog log;
  loadPrefabs();

  // Breadth first: chest, then oak/log and trees/oak in their folder order.
  const uint32_t oak = Prefab::getID(HashString("trees.oak"));
  EXPECT_EQ(lua("return oakSeen"), "Entity<" + std::to_string(oak) + ", trees.oak> trees.oak");
  EXPECT_EQ(lua("return oakLogId == logSeen and logSeen == Prefab.getID('oak.log')"), "true");
  EXPECT_EQ(lua("return Prefab.exists('chest') and Prefab.exists('never.defined') and not Prefab.exists('chest2')"),
            "true");
  // chest, never.defined, oak.log and trees.oak make four; notes.txt is not a Lua file and adds
  // none.
  EXPECT_EQ(Prefab::getPrefabs().size(), 4u);
  // Prototypes must stay below the first ordinary index, so with four of them each id has to be
  // less than 6.
  EXPECT_EQ(manager().offset(), 6u);
  for (const auto& [name, id] : Prefab::getPrefabs()) EXPECT_LT(id, 6u) << name.str();
  EXPECT_EQ(Prefab::getCurrent(), manager().get(Prefab::getPrefabs().begin()[3].second));

  const std::string missing = "Missing Prefab: {never.defined:" + std::to_string(HashString("never.defined").hash) +
                              "} => " + std::to_string(Prefab::getID(HashString("never.defined")));
  // The reserved name without a file is reported once, with its hash and the id it was given.
  EXPECT_EQ(log.count(missing), 1u);
  EXPECT_TRUE(log.contains("Loading prefab: scripts/prefabs/chest.lua"));
  // A partial name is enough for findBest: 'log' leads to oak.log.
  EXPECT_EQ(lua("return Prefab.findBest('log') == oakLogId"), "true");
}

// The path a/b.lua and the file name a.b.lua both give the name a.b, so the second file to run
// adds to the prototype that the first one filled.
TEST_F(ScriptWorld, TwoFilesOfOneNameFillOnePrototype) {
  component("health.lua", "C.type = 'health' C.cid = hash.hash_str32('health')", "self.hp = data and data.hp or 10");
  component("armor.lua", "C.type = 'armor' C.cid = 1002");
  script("prefabs/a/b.lua", "Prefab.getCurrent():addHealth({hp = 5}) Prefab.getCurrent():addArmor()");
  script("prefabs/a.b.lua", "Prefab.getCurrent():addHealth({hp = 7})");
  loadPrefabs();
  EXPECT_EQ(Prefab::getPrefabs().size(), 1u);
  Entity& prototype = *Prefab::get(HashString("a.b"));
  // Both files add health, yet it counts once: adding a kind again replaces the earlier component,
  // so hp goes from 7 to 5.
  EXPECT_EQ(prototype.components.size(), 3u);  // prefab, health, armor
  // Files of a folder come before those of its sub-folders: a/b.lua ran last.
  EXPECT_EQ(lua("return Prefab.get('a.b').health.hp"), "5");
}

TEST_F(ScriptWorld, ComponentFilesDefineKinds) {
  component("health.lua", "C.type = 'health' C.cid = hash.hash_str32('health') C.serialization = 3", "self.hp = data and data.hp or 10");
  component("unsaved.lua", "C.type = 'unsaved' C.cid = 1003");
  // Without a cid the kind cannot be registered; this is the one file that the exact log list
  // below expects a warning for.
  component("broken.lua", "C.type = 'broken'");
  script("components/nested/deep.lua", "error('sub-folders are not loaded')");
  script("components/notaclass.lua", "return 5");
  script("prefabs/unit.lua", "Prefab.getCurrent():addHealth({hp = 5}) Prefab.getCurrent():addUnsaved()");
  CaptureLog log(log::Warn);
  loadPrefabs();
  EXPECT_EQ(log.texts(),
            std::vector<std::string>{"Failed to load component components.broken missing basic information (type, cid)"});

  Entity& prototype = *Prefab::get(HashString("unit"));
  auto& health = static_cast<LuaComponent&>(prototype.component(hash_str32("health")));
  // The type 'health' gets a capital first letter, which also gives the method name addHealth.
  EXPECT_EQ(health.getType(), "Health");
  EXPECT_TRUE(health.isSerializable());
  // C.serialization = 3 gives three data slots and makes the kind saved; the unsaved kind sets no
  // such value.
  EXPECT_EQ(health.data.slots.size(), 3u);
  EXPECT_FALSE(prototype.component(1003).isSerializable());
  EXPECT_NE(manager().getCloneFunction(hash_str32("health")), nullptr);

  // A clone's constructor gets the prototype's instance as its data.
  Entity* unit = manager().create(HashString("unit"));
  // The constructor reads data.hp from the prototype, so the clone has 5 and not the default 10.
  EXPECT_EQ(lua("return EntityManager.get(" + std::to_string(unit->id) + ").health.hp"), "5");
  EXPECT_TRUE(unit->component(hash_str32("health")).equals(health));
  // Equal contents must not mean a shared object: the clone has its own data, apart from the
  // prototype's.
  EXPECT_EQ(lua("return EntityManager.get(" + std::to_string(unit->id) + ").health.data ~= Prefab.get('unit').health.data"), "true");

  // Three empty slots: the count and three 8-byte kinds of 0, in a section.
  WriteStream out;
  health.serialize(out);
  // The 4 bytes are the section length; the content is 1 byte for the count plus 3 * 8 for the
  // slots, which is 25.
  EXPECT_EQ(out.size(), 4u + 25u);

  const std::string wrong = lua("Prefab.get('unit'):addHealth(5)");
  EXPECT_NE(wrong.find("sol: no matching function call takes this number of arguments and the specified types"),
            std::string::npos)
      << wrong;
}

TEST_F(ScriptWorld, ScriptComponentHooksAndTheLuaIndex) {
  // The cid is the hash of 'lua' while the type is 'life', so the component is added with addLife
  // but fetched with getLua. The constructor puts the hooks on the instance itself.
  component("life.lua", "C.type = 'life' C.cid = hash.hash_str32('lua')",
            "self.hp = 3 function self:create(e) created = e.id end function self:destroy(e) destroyed = e.id end");
  script("prefabs/unit.lua", "Prefab.getCurrent():addLife()");
  loadPrefabs();
  Entity* unit = manager().create(HashString("unit"));
  const std::string id = std::to_string(unit->id);
  EXPECT_EQ(lua("return created"), id);
  EXPECT_EQ(lua("local c = EntityManager.get(" + id + "):getLua() return c.hp .. ' ' .. tostring(c.nothing) .. ' ' .. c:getType()"),
            "3 nil Life");
  manager().destroy(unit->id);
  // destroy is followed by cleanup before the hook's result is read, so the test does not depend
  // on which of the two calls runs it.
  manager().cleanup();
  EXPECT_EQ(lua("return destroyed"), id);
  lua("created = nil destroyed = nil");
}

}  // namespace
}  // namespace torvo::test
