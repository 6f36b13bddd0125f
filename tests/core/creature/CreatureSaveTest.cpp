/*
 * Saves an entity store and loads it into a freshly set up world, checking that tree state,
 * blackboards and entity ids survive. world() rebuilds the prefabs, save() writes the handle table
 * and then the store, and load() reads them back in that order. The saved bytes do not depend on
 * the world they came from, so one save can be loaded under another tree or another set of
 * prefabs. Entities do not outlive the reset in world(), so tests carry ids and indexes across it,
 * not pointers. The last test feeds in a damaged record and saves that are cut short.
 */
#include "../ScriptWorld.h"

#include "base/stream/DataStream.h"
#include "core/behavior/BlackboardNodes.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "support/CaptureLog.h"

#include <cstring>
#include <filesystem>

namespace torvo::test {
namespace {

// Node 0 is the sequence and node 1 the wait of 1000 ms, the numbering that waitRemaining()
// depends on.
const char* const Waiting = "SequenceNode.new('s'):add(WaitNode.new('w', 1000))";

class CreatureSaves : public ScriptWorld {
protected:
  // A new run of the game: these prefabs, wolves running the given tree.
  void world(const std::vector<std::string>& prefabs, const std::string& wolfTree = Waiting) {
    // Entities go before the prefabs they were made from. The old scripts are deleted before the
    // new ones are written, or a prefab dropped from the list would be loaded again.
    manager().reset();
    Prefab::clear();
    forgetModules();
    std::filesystem::remove_all(dir / "data/scripts/prefabs");
    for (const std::string& name : prefabs) {
      // Every prefab gets enmity and spawner components, so any of them can hold entity ids; only
      // the wolf gets a tree, pasted in as Lua source.
      std::string code = "local p = Prefab.getCurrent() p:addEnmity() p:addSpawner({}) ";
      if (name == "wolf") code += "p:addBehavior({tree = BehaviorTree.new('wolf'):root(" + wolfTree + ")})";
      script("prefabs/" + name + ".lua", code);
    }
    // Replaces the file system after the scripts are on disk and before loadPrefabs() runs, so
    // loading works with an instance that has not seen the previous set.
    files = std::make_shared<file::VirtualFileSystem>();
    file::virtualFileSystem = files;
    loadPrefabs();
  }

  WriteStream save() {
    WriteStream out;
    out.writeHandles();
    manager().serialize(out);
    return out;
  }
  void load(const WriteStream& saved) {
    ReadStream in(saved.data(), saved.size());
    // A failed ASSERT returns from load() only, not from the test that called it, so callers still
    // have to check that the entities they need exist.
    ASSERT_TRUE(in.readHandles());
    manager().deserialize(in);
    EXPECT_FALSE(in.failed());
  }

  // Reads the remaining milliseconds from the raw state of node 1, so it is valid only while that
  // node is a WaitNode that keeps its float at byte 8. The copy avoids reading a float through a
  // byte pointer that may not be aligned for it.
  static float waitRemaining(const BehaviorComponent& behavior) {
    float remaining;
    std::memcpy(&remaining, behavior.data.nodeStates[1] + 8, sizeof remaining);
    return remaining;
  }
};

TEST_F(CreatureSaves, InstancesComeBackWithTheirTreeState) {
  world({"wolf", "sheep"});
  Entity* wolf = manager().create(HashString("wolf"));
  Entity* sheep = manager().create(HashString("sheep"));
  BehaviorComponent& behavior = wolf->get<BehaviorComponent>();
  // Three ticks of 16000 microseconds take 48 ms off the wait, the first one included: 1000 - 48 =
  // 952.
  for (int i = 0; i < 3; ++i) behavior.tick(FrameTime(16000));
  behavior.data.setAs(HashString("target"), BehaviorEntity{sheep->id});
  behavior.data.setAs(HashString("home"), Vector(4, 5));
  ASSERT_EQ(waitRemaining(behavior), 952.0f);
  const uint32_t wolfId = wolf->id;
  const uint32_t sheepId = sheep->id;
  const WriteStream saved = save();

  // The two flags allow three outcomes: everything returns, only the blackboard returns, or
  // nothing does. The last tree has one node more, so its layout no longer matches and the whole
  // record is passed over.
  struct Case {
    const char* name;
    std::string tree;
    bool state;
    bool blackboard;
  };
  const Case cases[] = {
      {"same tree", Waiting, true, true},
      // The same offsets with another state size: the blackboard comes back, the state does not.
      {"a smaller leaf in the same place", "SequenceNode.new('s'):add(HasEntryNode.new('h', {}))", false, true},
      {"another layout", "SequenceNode.new('s'):add(WaitNode.new('w', 1000)):add(WaitNode.new('v', 5))", false, false},
  };
  for (const Case& test : cases) {
    world({"wolf", "sheep"}, test.tree);
    load(saved);
    Entity* loaded = manager().get(wolfId);
    ASSERT_NE(loaded, nullptr) << test.name;
    const BehaviorComponent& back = loaded->get<BehaviorComponent>();
    // The owner must be right in every case, also when the saved record was not used.
    EXPECT_EQ(back.data.owner, loaded->id) << test.name;
    if (test.state) {
      EXPECT_EQ(waitRemaining(back), 952.0f);
      // The first byte of a node's state is its status, so the wait resumes as running and does
      // not start over.
      EXPECT_EQ(back.data.nodeStates[1][0], static_cast<uint8_t>(BehaviorStatus::Running));
    } else {
      // A state that does not fit must leave no bytes behind: the buffer stays zero and the tree
      // begins afresh.
      for (uint32_t i = 0; i < back.tree->getStateSize(); ++i) EXPECT_EQ(back.stateBuffer[i], 0) << test.name;
    }
    EXPECT_EQ(back.data.blackboard.size(), test.blackboard ? 2u : 0u) << test.name;
    if (test.blackboard) {
      EXPECT_EQ(back.data.getAs<BehaviorEntity>(HashString("target")).id, sheepId);
      EXPECT_EQ(back.data.getAs<Vector>(HashString("home")), Vector(4, 5));
    }
  }
}

// Entity ids in enmity lists, spawned-monster lists and blackboards point at the loaded
// entities, also when the prefab set changed and every index moved.
TEST_F(CreatureSaves, EntityIdsSurviveChangedPrefabCounts) {
  world({"wolf", "sheep"});
  Entity* wolf = manager().create(HashString("wolf"));
  Entity* sheep = manager().create(HashString("sheep"));
  // Exists only to leave dangling ids: it is destroyed before the save, while the enmity list, the
  // spawner and the blackboard still name it.
  Entity* gone = manager().create(HashString("sheep"));
  const uint32_t goneId = gone->id;
  wolf->get<EnmityComponent>().add(sheep->id, 5);
  wolf->get<EnmityComponent>().add(goneId, 2);
  // A grudge against itself checks that an entity's own id is translated like the others.
  wolf->get<EnmityComponent>().add(wolf->id, -1);
  wolf->get<SpawnerComponent>().monsters = {goneId, sheep->id};
  wolf->get<BehaviorComponent>().data.setAs(HashString("target"), BehaviorEntity{goneId});
  manager().destroy(goneId);
  manager().cleanup();
  // An id holds more than the index, so the shift is worked out on indexes and the full ids are
  // then read from the loaded entities.
  const uint32_t sheepIndex = EntityManager::getIndex(sheep->id);
  const uint32_t wolfIndex = EntityManager::getIndex(wolf->id);
  const WriteStream saved = save();

  // Two more prefabs: every entity's index moves by two.
  world({"aardvark", "badger", "wolf", "sheep"});
  load(saved);
  // Prefabs take the indexes ahead of the instances, so two more of them push each instance up by
  // two.
  Entity* wolfBack = manager().get(wolfIndex + 2);
  Entity* sheepBack = manager().get(sheepIndex + 2);
  ASSERT_NE(wolfBack, nullptr);
  ASSERT_NE(sheepBack, nullptr);
  // The destroyed entity's id turns into 0, but its entry is not dropped: the amount 2 and the
  // order stay, and so does the gap in the spawner's list below.
  EXPECT_EQ(wolfBack->get<EnmityComponent>().entries,
            (std::vector<EnmityEntry>{{sheepBack->id, 5}, {0, 2}, {wolfBack->id, -1}}));
  EXPECT_EQ(wolfBack->get<SpawnerComponent>().monsters, (std::vector<uint32_t>{0, sheepBack->id}));
  EXPECT_EQ(wolfBack->get<BehaviorComponent>().data.getAs<BehaviorEntity>(HashString("target")).id, 0u);
}

TEST_F(CreatureSaves, DamagedRecordsAreRefused) {
  world({"wolf"});
  Entity* wolf = manager().create(HashString("wolf"));
  BehaviorComponent& behavior = wolf->get<BehaviorComponent>();
  behavior.tick(FrameTime(16000));
  const float before = waitRemaining(behavior);

  // The right layout with a state larger than the record.
  WriteStream out;
  // A hand-made record in the component's own order: layout hash, state size, then blackboard. The
  // hash is right, so only the size of 2 to the power of 40 gives a reason to refuse it.
  out.partition();
  out.append(behavior.tree->getLayoutHash());
  out.append(uint64_t{1} << 40);
  out.append(uint64_t{0});
  out.merge();
  out.append(uint32_t{0xC0FFEE});
  CaptureLog log;
  ReadStream in(out.data(), out.size());
  behavior.deserialize(in);
  EXPECT_TRUE(in.failed());
  // The refusal has to come before anything is copied, so the running wait keeps its value.
  EXPECT_EQ(waitRemaining(behavior), before);
  EXPECT_TRUE(behavior.data.blackboard.empty());
  EXPECT_TRUE(log.mentions("behavior state larger than its record"));

  // Cut short anywhere past the handle table, a saved store fails its load and leaves a wolf
  // that is whole or none: one that came back runs its tree, and the store saves and loads again.
  behavior.data.setAs(HashString("home"), Vector(1, 1));
  const WriteStream saved = save();
  CaptureLog quiet(log::None);
  // Reading just the handle table shows where the store begins: the total size less what remains.
  // The cuts start there because each shortened save must still get through readHandles().
  ReadStream handles(saved.data(), saved.size());
  ASSERT_TRUE(handles.readHandles());
  const uint64_t storeStart = saved.size() - handles.remaining();
  // The step is a fortieth of the store plus 1, so it is not 0 even for a tiny store. With 400
  // bytes the step is 11 and gives 37 cuts, the last at byte 396; the full length is left out
  // because it would load without failing.
  for (uint64_t cut = storeStart; cut < saved.size(); cut += (saved.size() - storeStart) / 40 + 1) {
    world({"wolf"});
    ReadStream part(saved.data(), cut);
    ASSERT_TRUE(part.readHandles());
    manager().deserialize(part);
    EXPECT_TRUE(part.failed()) << "cut at " << cut;
    size_t wolves = 0;
    // Starts at offset(), past the prefabs, so the wolf prefab itself is not counted. Empty slots
    // are skipped.
    for (uint32_t index = manager().offset(); index < manager().count(); ++index) {
      Entity* back = manager().entities[index].get();
      if (back == nullptr) continue;
      ++wolves;
      BehaviorComponent& state = back->get<BehaviorComponent>();
      ASSERT_NE(state.tree, nullptr) << "cut at " << cut;
      state.tick(FrameTime(16000));
      // A restored wolf had 984 ms left and now shows 968; one starting over shows 1000 - 16 =
      // 984. The range takes both and catches a wait read from half a record.
      const float remaining = waitRemaining(state);
      EXPECT_GE(remaining, 0.0f) << "cut at " << cut;
      EXPECT_LT(remaining, 1000.0f) << "cut at " << cut;
    }
    EXPECT_LE(wolves, 1u) << "cut at " << cut;
    // After a failed load the store must still be good enough to write, and the result must load
    // into a new world without failing.
    const WriteStream again = save();
    EXPECT_FALSE(again.failed()) << "cut at " << cut;
    world({"wolf"});
    load(again);
  }
}

}  // namespace
}  // namespace torvo::test
