/*
 * Tests the leaf nodes the way scripts use them: each node is built by its Lua constructor,
 * fetched as a C++ pointer, made the root of its own tree and ticked. The tests then look at the
 * returned status and at what the node left in the blackboard, in an entity's components or in a
 * Lua list of calls. Settings are read when the node is constructed, whereas blackboard entries
 * and components are looked up during the tick, so a test can change those between ticks. The game
 * clock and the Lua globals outlast a single tree, and tests that change them put them back.
 */
#include "../EntityFixture.h"
#include "TreeFixture.h"

#include "base/LuaState.h"
#include "core/behavior/BlackboardNodes.h"
#include "core/behavior/ComponentStateNodes.h"
#include "core/behavior/NodeNursery.h"
#include "core/behavior/ScriptTaskNode.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/StatComponent.h"
#include "core/machine/MachineComponents.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

using S = BehaviorStatus;

// Holds one tree instance at a time. run replaces it in place, so a reference from an earlier run
// must not be used for the old tree once run has been called again.
class Leaves : public EntityTest {
protected:
  // The instance goes first, before the Lua globals and the base fixture's own teardown, because
  // its tree may hold script callbacks and its owner may be an entity of this test.
  void TearDown() override {
    instance.reset();
    lua("node = nil calls = nil");
    EntityTest::TearDown();
  }

  // Gives the script's result as text, which is why numbers and booleans are compared with strings
  // such as "21" and "true".
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }

  // Makes a node through its Lua constructor, e.g. "HasEntryNode.new('has', {entry = 'x'})".
  template <class Node>
  Node& make(const std::string& constructor) {
    // The node is stored in a global so that the next access can fetch it as a pointer. The script
    // returns just whether it exists, since a node has no useful text form.
    const std::string made = lua("node = " + constructor + " return node ~= nil");
    EXPECT_EQ(made, "true") << constructor;
    return *luaState().get<Node*>("node");
  }

  // The node as the root of a tree of its own, run by a creature (when given).
  template <class Node>
  TreeInstance& run(Node& node, uint32_t owner = 0) {
    auto tree = BehaviorTree::make(HashString("leaf"));
    // adoptNode passes ownership of the script-made node to the tree, so a node can go through run
    // once.
    tree->root(adoptNode(&node));
    instance.emplace(tree);
    // Set after emplace, which starts with a new blackboard; an owner set earlier would be lost
    // with the old one.
    instance->data.owner = owner;
    return *instance;
  }

  Entity& creature() {
    Entity& entity = plain();
    auto stats = std::make_unique<StatComponent>();
    // HP ranges from 0 to 10 and starts at 3, so a change of -5 has to be clamped.
    stats->stats[HashString("HP")] = Stat(10, 0, 3);
    entity.set(std::move(stats));
    return entity;
  }

  std::optional<TreeInstance> instance;
};

TEST_F(Leaves, SettingsReaders) {
  // small number or default: a fraction gives 0, a string the default.
  EXPECT_EQ(make<HasExpiredNode>("HasExpiredNode.new('a', {defaultResult = 2.5})").defaultResult, S::Idle);
  // A string is not converted to a number here, so '2' leaves the default, which is Success for
  // this node. The number 2 on the next line is Running.
  EXPECT_EQ(make<HasExpiredNode>("HasExpiredNode.new('a', {defaultResult = '2'})").defaultResult, S::Success);
  EXPECT_EQ(make<HasExpiredNode>("HasExpiredNode.new('a', {defaultResult = 2})").defaultResult, S::Running);
  // whole number: halves away from zero; not a number gives 0.
  EXPECT_EQ(make<StatChangeStateNode>("StatChangeStateNode.new('a', {amount = 2.5})").amount, 3);
  EXPECT_EQ(make<StatChangeStateNode>("StatChangeStateNode.new('a', {amount = -2.5})").amount, -3);
  EXPECT_EQ(make<StatChangeStateNode>("StatChangeStateNode.new('a', {amount = 0/0})").amount, 0);
  // Strings are not parsed for whole numbers either, but the result is 0 and not a default. Keys
  // differ again: they accept the number 12 as "12".
  EXPECT_EQ(make<StatChangeStateNode>("StatChangeStateNode.new('a', {amount = '4'})").amount, 0);
  // key: a missing key is the key of the empty text; a number is taken as its text.
  EXPECT_EQ(make<HasEntryNode>("HasEntryNode.new('a', {})").entry, HashString(""));
  EXPECT_EQ(make<HasEntryNode>("HasEntryNode.new('a', {entry = 12})").entry, HashString("12"));
  // One table serves several nodes; each keeps its own copy.
  lua("shared = {fromEntry = 'x', toEntry = 'y'}");
  CopyEntryNode& first = make<CopyEntryNode>("CopyEntryNode.new('a', shared)");
  // Changing the table after the first node was made must not reach that node, which shows that
  // the constructor copies the settings.
  lua("shared.toEntry = 'z'");
  CopyEntryNode& second = make<CopyEntryNode>("CopyEntryNode.new('b', shared)");
  EXPECT_EQ(first.toEntry, HashString("y"));
  EXPECT_EQ(second.toEntry, HashString("z"));
  lua("shared = nil");
  // A missing enum table or value would raise a Lua error in the sum, so one line covers three
  // enums.
  EXPECT_EQ(lua("return HealthStateType.Dead + MovementType.Fly + CombatTeamTarget.Structure"), "21");
}

TEST_F(Leaves, BlackboardTests) {
  // Copying a missing entry succeeds and makes an empty one. HasEntryNode tests for presence and
  // not for a value, so the sequence succeeds. A typed read of the empty entry then throws,
  // whereas a read of a missing entry would give a default.
  auto& tree = run(make<SequenceNode>("SequenceNode.new('s')"
                                      ":add(CopyEntryNode.new('copy', {fromEntry = 'missing', toEntry = 'copied'}))"
                                      ":add(HasEntryNode.new('has', {entry = 'copied'}))"));
  EXPECT_EQ(tree.tick(), S::Success);
  EXPECT_EQ(tree.data.get(HashString("copied")).index(), 0u);
  EXPECT_THROW(tree.data.getAs<bool>(HashString("copied")), std::bad_cast);

  auto& copy = run(make<CopyEntryNode>("CopyEntryNode.new('copy', {fromEntry = 'a', toEntry = 'b'})"));
  copy.data.setAs(HashString("a"), 2.0f);
  copy.data.setAs(HashString("b"), int32_t{1});
  EXPECT_EQ(copy.tick(), S::Success);
  EXPECT_EQ(copy.data.getAs<float>(HashString("b")), 2.0f);

  // Source and target are the same entry, so the value must survive being written over itself.
  auto& self = run(make<CopyEntryNode>("CopyEntryNode.new('copy', {fromEntry = 'a', toEntry = 'a'})"));
  self.data.setAs(HashString("a"), int32_t{7});
  EXPECT_EQ(self.tick(), S::Success);
  EXPECT_EQ(self.data.getAs<int32_t>(HashString("a")), 7);

  auto& missing = run(make<HasEntryNode>("HasEntryNode.new('has', {entry = 'x'})"));
  EXPECT_EQ(missing.tick(), S::Failure);
}

TEST_F(Leaves, TimersOnTheGameClock) {
  // Set before the cases are built, because a timer takes its start from the clock: GameTimer(0)
  // ends at 1000 and has expired, GameTimer(1) ends at 1001 and has not.
  SetGameTicks(1000);
  struct Case {
    const char* constructor;
    std::optional<BehaviorValue> value;
    S result;
  };
  // A missing entry and one that is not a timer both give defaultResult, or Success when that is
  // not set. For a timer that still runs the two nodes differ: HasExpiredNode fails, so a tree can
  // move on, while WaitUntilNode stays Running.
  const Case cases[] = {
      {"HasExpiredNode.new('e', {entry = 't'})", std::nullopt, S::Success},
      {"HasExpiredNode.new('e', {entry = 't'})", BehaviorValue(int32_t{1}), S::Success},
      {"HasExpiredNode.new('e', {entry = 't', defaultResult = 2})", std::nullopt, S::Running},
      {"HasExpiredNode.new('e', {entry = 't'})", BehaviorValue(GameTimer(0)), S::Success},  // ends now
      {"HasExpiredNode.new('e', {entry = 't'})", BehaviorValue(GameTimer(1)), S::Failure},
      {"WaitUntilNode.new('w', {entry = 't'})", BehaviorValue(int32_t{1}), S::Success},
      {"WaitUntilNode.new('w', {entry = 't', defaultResult = 1})", std::nullopt, S::Failure},
      {"WaitUntilNode.new('w', {entry = 't'})", BehaviorValue(GameTimer(0)), S::Success},
      {"WaitUntilNode.new('w', {entry = 't'})", BehaviorValue(GameTimer(5)), S::Running},
  };
  for (const Case& test : cases) {
    auto& tree = run(make<BehaviorNode>(test.constructor));
    if (test.value) tree.data.set(HashString("t"), *test.value);
    EXPECT_EQ(tree.tick(), test.result) << test.constructor;
  }
  // The clock is shared by all tests in the process.
  SetGameTicks(0);
}

TEST_F(Leaves, WaitCountsFixedSteps) {
  auto& none = run(make<WaitNode>("WaitNode.new('w', 0)"));
  EXPECT_EQ(none.tick(), S::Success);

  auto& wait = run(make<WaitNode>("WaitNode.new('w', 100)"));
  // A tick takes off 16 ms. Six ticks leave 100 - 96 = 4, so the node is still running; the
  // seventh goes below zero and succeeds.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(wait.tick(), S::Running) << i;
  EXPECT_EQ(wait.tick(), S::Success);
  // A new run starts the full wait again.
  EXPECT_EQ(wait.tick(), S::Running);
  // The remaining time is a float at byte 8 of the wait's state, and the wait is the root, so its
  // block starts at the beginning of the buffer. After one tick of the new run it is 100 - 16 =
  // 84.
  float remaining;
  std::memcpy(&remaining, wait.buffer.data() + 8, sizeof remaining);
  EXPECT_EQ(remaining, 84.0f);
}

TEST_F(Leaves, SetAndRemoveEntries) {
  // With two values given the bool wins, and false counts as given: a test for truth instead of
  // presence would store 3.
  auto& both = run(make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k', boolValue = false, intValue = 3})"));
  EXPECT_EQ(both.tick(), S::Success);
  EXPECT_EQ(both.data.get(HashString("k")), BehaviorValue(false));

  auto& whole = run(make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k', intValue = 2.5})"));
  whole.tick();
  EXPECT_EQ(whole.data.get(HashString("k")), BehaviorValue(int32_t{3}));

  auto& text = run(make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k', stringValue = 'home'})"));
  text.tick();
  EXPECT_EQ(text.data.get(HashString("k")), BehaviorValue(HashString("home")));

  auto& tile = run(make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k', tileVectorValue = TileVector.new(2, 3)})"));
  tile.tick();
  EXPECT_EQ(tile.data.get(HashString("k")), BehaviorValue(TileVector(2, 3)));

  // 4278190081 is 0xFF000001, above the largest signed 32-bit number, so the id has to be read as
  // unsigned.
  auto& entity = run(make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k', entityValue = 4278190081})"));
  entity.tick();
  EXPECT_EQ(entity.data.get(HashString("k")), BehaviorValue(BehaviorEntity{0xFF000001u}));

  SetEntryNode& blank = make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k'})");
  EXPECT_TRUE(blank.name.isEmpty());
  auto& empty = run(blank);
  empty.tick();
  EXPECT_EQ(empty.data.blackboard.size(), 1u);
  EXPECT_EQ(empty.data.get(HashedString()).index(), 0u);

  SetGameTicks(2000);
  auto& timer = run(make<SetEntryNode>("SetEntryNode.new('s', {entry = 'k', timerValue = GameTimer.new(5000)})"));
  timer.tick();
  EXPECT_EQ(timer.data.getAs<GameTimer>(HashString("k")).remaining(), 5000u);
  // The stored timer is started again by each tick. If the second tick kept the first start, 4000
  // would remain at this time instead of 5000.
  SetGameTicks(3000);
  timer.tick();
  EXPECT_EQ(timer.data.getAs<GameTimer>(HashString("k")).remaining(), 5000u);
  SetGameTicks(0);

  auto& remove = run(make<RemoveEntryNode>("RemoveEntryNode.new('r', {entry = 'k'})"));
  // Removing reports whether there was something to remove, so a missing entry is a Failure and
  // not an error.
  EXPECT_EQ(remove.tick(), S::Failure);
  remove.data.setAs(HashString("k"), true);
  EXPECT_EQ(remove.tick(), S::Success);
  EXPECT_FALSE(remove.data.contains(HashString("k")));
}

TEST_F(Leaves, ValidateTarget) {
  Entity& self = creature();
  Entity& target = creature();
  auto& tree = run(make<ValidateTargetNode>("ValidateTargetNode.new('v', {entry = 'enemy'})"), self.id);
  EXPECT_EQ(tree.tick(), S::Failure);  // no entry
  tree.data.setAs(HashString("enemy"), Vector(1, 2));
  EXPECT_EQ(tree.tick(), S::Failure);  // not an entity, and no bad cast
  tree.data.setAs(HashString("enemy"), BehaviorEntity{target.id});
  EXPECT_EQ(tree.tick(), S::Success);

  // Half a point of HP is not enough to count as alive, though it is above zero. This failure also
  // erases the entry, so the tree forgets the dead target.
  target.get<StatComponent>().get(HashString("HP"))->setCurrent(0.5f);
  EXPECT_EQ(tree.tick(), S::Failure);
  EXPECT_FALSE(tree.data.contains(HashString("enemy")));

  // No stats means Failure as well, but the entry is kept. The check after the entity is destroyed
  // proves both, since the entry is not set again in between.
  Entity& statless = plain();
  tree.data.setAs(HashString("enemy"), BehaviorEntity{statless.id});
  EXPECT_EQ(tree.tick(), S::Failure);
  manager().destroy(statless.id);
  manager().cleanup();
  EXPECT_EQ(tree.tick(), S::Failure);
  EXPECT_TRUE(tree.data.contains(HashString("enemy")));  // a vanished target stays

  // Without an entry setting the key is "target". The range is read as a whole number although its
  // field is a float, so 99.5 becomes 100.
  ValidateTargetNode& fallback = make<ValidateTargetNode>("ValidateTargetNode.new('v', {maxRange = 99.5})");
  EXPECT_EQ(fallback.entry, HashString("target"));
  EXPECT_EQ(fallback.maxRange, 100.0f);
}

TEST_F(Leaves, ComponentState) {
  Entity& self = creature();
  auto& change = run(make<StatChangeStateNode>("StatChangeStateNode.new('c', {name = 'HP', amount = -5})"), self.id);
  Stat& hp = *self.get<StatComponent>().get(HashString("HP"));
  lua("calls = 0");
  luaState().set("hp", &hp);
  // The listener counts the change events. The global hp is cleared right away so that Lua keeps
  // no pointer to a stat that belongs to the entity.
  lua("hp.onChangeCurrent:listen(function() calls = calls + 1 return true end) hp = nil");
  // 3 - 5 is clamped to 0, which is a change and gives Success. The next tick stays at 0 and
  // fails, yet the event fires again, hence two calls.
  EXPECT_EQ(change.tick(), S::Success);
  EXPECT_EQ(hp.getCurrent(), 0.0f);
  EXPECT_EQ(change.tick(), S::Failure);
  EXPECT_EQ(lua("return calls"), "2");  // fired even when nothing changed

  auto& up = run(make<StatChangeStateNode>("StatChangeStateNode.new('c', {name = 'HP', amount = 3})"), self.id);
  hp.setCurrent(3);
  EXPECT_EQ(up.tick(), S::Success);
  EXPECT_EQ(hp.getCurrent(), 6.0f);
  // At the maximum, 10 + 3 is clamped back to 10; nothing changes, so the node fails.
  hp.setCurrent(10);
  EXPECT_EQ(up.tick(), S::Failure);

  auto& unknown = run(make<StatChangeStateNode>("StatChangeStateNode.new('c', {name = 'MP', amount = 3})"), self.id);
  EXPECT_EQ(unknown.tick(), S::Failure);

  // An unknown stat is a Failure, but an entity without a StatComponent makes the tick throw.
  // SetAttackingNode below instead fails when its component is missing.
  auto& statless = run(make<StatChangeStateNode>("StatChangeStateNode.new('c', {name = 'HP', amount = 3})"), plain().id);
  EXPECT_THROW(statless.tick(), std::out_of_range);

  auto& attack = run(make<SetAttackingNode>("SetAttackingNode.new('a', {})"), self.id);
  EXPECT_EQ(attack.tick(), S::Failure);
  self.set(std::make_unique<CombatComponent>()).isAttacking = true;
  EXPECT_EQ(attack.tick(), S::Success);
  EXPECT_FALSE(self.get<CombatComponent>().isAttacking);
  // In Lua 0 is true, so this starts the attack; a missing value, as in the node above, reads as
  // false and stops it.
  auto& start = run(make<SetAttackingNode>("SetAttackingNode.new('a', {value = 0})"), self.id);
  EXPECT_EQ(start.tick(), S::Success);
  EXPECT_TRUE(self.get<CombatComponent>().isAttacking);
}

TEST_F(Leaves, IsPoweredFollowsTheConsumer) {
  Entity& machine = plain();
  auto& powered = run(make<IsPoweredNode>("IsPoweredNode.new('p')"), machine.id);
  EXPECT_THROW(powered.tick(), std::out_of_range);  // no consumer component
  auto& consumer = machine.set(std::make_unique<ConsumerComponent>());
  // The state is read anew in each tick. Failing instead of running while unpowered lets a
  // selector try its next child at once.
  for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(powered.tick(), S::Failure);  // never Running
  consumer.addState(ConsumerState::Powered);
  EXPECT_EQ(powered.tick(), S::Success);
  consumer.removeState(ConsumerState::Powered);
  EXPECT_EQ(powered.tick(), S::Failure);
}

TEST_F(Leaves, ScriptTaskLifeCycle) {
  // record builds a callback that logs its name and returns a fixed result. task counts its
  // updates in a local, so each task starts from 1, writes the count to the blackboard and returns
  // the matching list item, with the last one repeating. An empty list makes it return nil.
  lua(R"(
    calls = {}
    function record(name, result) return function(data) calls[#calls + 1] = name return result end end
    function task(updates)
      local i = 0
      return ScriptTaskNode.new('task', {
        onInitialize = record('init'),
        onTerminate = record('end'),
        onAbort = record('abort'),
        onUpdate = function(data)
          i = i + 1
          calls[#calls + 1] = 'update'
          data:setInt('ticks', i)
          return updates[math.min(i, #updates)]
        end})
    end)");
  auto journal = [] { return lua("return table.concat(calls, ' ')"); };

  auto& running = run(make<ScriptTaskNode>("task({BehaviorStatus.Running, BehaviorStatus.Running, BehaviorStatus.Success})"));
  EXPECT_EQ(running.tick(), S::Running);
  EXPECT_EQ(running.tick(), S::Running);
  EXPECT_EQ(running.tick(), S::Success);
  EXPECT_EQ(journal(), "init update update update end");
  EXPECT_EQ(running.data.getAs<int32_t>(HashString("ticks")), 3);  // the script wrote the blackboard

  struct Case {
    const char* result;
    S status;
  };
  // The result is reduced to one byte: 257 - 256 = 1 is Failure and -253 + 256 = 3 is Success. A
  // numeric string counts as its number, and what has no whole value becomes 0, Idle. None of
  // these is Running, so every run ends with onTerminate.
  const Case cases[] = {{"nil", S::Idle}, {"'3'", S::Success}, {"2.5", S::Idle}, {"'x'", S::Idle},
                        {"{}", S::Idle},  {"257", S::Failure}, {"-253", S::Success}};
  for (const Case& test : cases) {
    lua("calls = {}");
    auto& tree = run(make<ScriptTaskNode>(std::string("task({") + test.result + "})"));
    EXPECT_EQ(tree.tick(), test.status) << test.result;
    EXPECT_EQ(journal(), "init update end") << test.result;
  }

  // Nothing returned: Idle, so the next tick starts a new run.
  lua("calls = {}");
  auto& idle = run(make<ScriptTaskNode>("ScriptTaskNode.new('t', {onInitialize = record('init'), onTerminate = record('end'), "
                                        "onUpdate = record('update')})"));
  idle.tick();
  idle.tick();
  EXPECT_EQ(journal(), "init update end init update end");

  // An error in onUpdate fails the tick and is logged.
  CaptureLog log;
  auto& failing = run(make<ScriptTaskNode>("ScriptTaskNode.new('t', {onUpdate = function() error('boom') end})"));
  EXPECT_EQ(failing.tick(), S::Failure);
  EXPECT_TRUE(log.mentions("boom"));

  lua("calls = {}");
  // Callbacks may be left out, but a task without onUpdate has no result to give and fails in
  // every tick.
  auto& bare = run(make<ScriptTaskNode>("ScriptTaskNode.new('t', {})"));
  EXPECT_EQ(bare.tick(), S::Failure);
  EXPECT_EQ(bare.tick(), S::Failure);

  // A parallel that ends aborts the task that is still running.
  lua("calls = {}");
  // The first task is Running when the second returns 3, Success, which meets RequireOne. The
  // first then gets onAbort and not onTerminate, so the journal ends with "abort" and has no
  // "end".
  auto& parallel = run(make<ParallelNode>(
      "ParallelNode.new('p', ParallelPolicy.RequireOne, ParallelPolicy.RequireOne)"
      ":add(task({BehaviorStatus.Running})):add(ScriptTaskNode.new('win', {onUpdate = record('win', 3)}))"));
  EXPECT_EQ(parallel.tick(), S::Success);
  EXPECT_EQ(journal(), "init update win abort");
  // TearDown clears just node and calls, so the helpers of this test are removed here.
  lua("record = nil task = nil");
}

TEST_F(Leaves, NodesHaveOneParent) {
  // A parent owns its children through unique pointers, so a second add has to be refused. pcall
  // turns the error into a value, and the test compares its whole text.
  EXPECT_EQ(lua("local leaf = HasEntryNode.new('a', {}) local s = SequenceNode.new('s'):add(leaf) "
                "local ok, err = pcall(function() SelectorNode.new('t'):add(leaf) end) return err"),
            "the behavior node is attached already");
  // add returns the composite and root returns the tree, which lets a script build a whole tree in
  // one expression.
  EXPECT_EQ(lua("return BehaviorTree.new('t'):root(SequenceNode.new('s'):add(WaitNode.new('w', 5)))"
                " ~= nil"),
            "true");
}

}  // namespace
}  // namespace torvo::test
