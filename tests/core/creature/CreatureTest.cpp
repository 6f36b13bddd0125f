/*
 * Checks the creature components for stats, combat, enmity, spawning and behaviour, largely
 * through the Lua calls that prefab scripts use. prototype() puts a prefab entity into the Lua
 * global `e`; scripts add components to it, and the C++ side reads them back or lets the manager
 * create an instance from it. Many cases pair a Lua snippet with the text it should return, so
 * numbers and booleans are compared as strings. Globals, entities and components last from one
 * snippet to the next within a test, and some steps build on that.
 */
#include "core/image/Atlases.h"
#include "core/render/RenderComponent.h"
#include "../EntityFixture.h"

#include "base/stream/DataStream.h"
#include "base/LuaState.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/creature/StatComponent.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

#include <cmath>

namespace torvo::test {
namespace {

class Creatures : public EntityTest {
protected:
  // These globals can refer to entities and their components, so they are cleared before the base
  // takes its part down.
  void TearDown() override {
    lua("e = nil s = nil c = nil changes = nil");
    EntityTest::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }

  // A prototype in Lua as `e`.
  Entity& prototype() {
    // Asking for the same name again gives the same entity, so a test can reach the components
    // added through `e` with prefab("creature").
    Entity& entity = prefab("creature");
    luaState().set("e", &entity);
    return entity;
  }
};

// A Stat is made from a base, a limit and a current value, which is 0 when left out. The limit
// caps the total, 100 plus 50 percent giving 120, while a limit of 0 sets no cap. adjustCurrent
// returns the change really made: -50 from 40 stops at 0 and returns -40.
TEST_F(Creatures, StatArithmetic) {
  struct Case {
    const char* script;
    const char* result;
  };
  // The rows also fix when a modifier takes effect. modPercent changes the total at once, but
  // after unmodPercent it stays at 120 until set(100) works it out anew, and the listener then
  // sees 120>100. A flat mod likewise shows only after the next change, for which adjust(0) is
  // enough.
  const Case cases[] = {
      {"local s = Stat.new(100, 200) return s:get(), s.getCurrent(s), s:isFull()", "100 0 false"},
      {"local s = Stat.new(100, 200) return s:setCurrent(150), s:getCurrent()", "101 100"},
      {"local s = Stat.new(100, 200, 40) return s:adjustCurrent(-50), s:getCurrent(), s:adjustCurrent(0)", "-40 0 0"},
      {"local s = Stat.new(100, 120, 100) s:modPercent('buff', 50) return s:get()", "120"},
      {"local s = Stat.new(100, 120, 100) s:modPercent('buff', 50) return s:unmodPercent('buff'), s:get(), "
       "s:unmodPercent('buff')",
       "true 120 false"},
      {"local s = Stat.new(100, 120, 100) s:modPercent('buff', 50) s:unmodPercent('buff') local seen "
       "s.onChange:listen(function(stat, old, new) seen = old .. '>' .. new return true end) "
       "return s:set(100), s:get(), seen, s:getCurrent()",
       "-20 100 120>100 100"},
      {"local s = Stat.new(50, 0, 50) s:mod('ring', 10) local before = s:get() s:adjust(0) return before, s:get()",
       "50 60"},
      {"local s = Stat.new(10, 5, 10) s:modPercent('curse', -100) return s:get()", "1"},  // at least 1
      {"local s = Stat.new(0, 0, 0) return s:percentage() ~= s:percentage()", "true"},      // 0/0
  };
  for (const Case& test : cases) {
    // Runs the snippet as a function and joins its results with spaces after tostring. The length
    // of r is unreliable around nil, so a snippet must not return a bare nil.
    EXPECT_EQ(lua("local r = {(function() " + std::string(test.script) +
                  " end)()} for i = 1, #r do r[i] = tostring(r[i]) end return table.concat(r, ' ')"),
              test.result)
        << test.script;
  }
  Stat positive(0, 0, 0);
  // The field is written directly because setCurrent() would hold the value to the total of 0. 2 /
  // 0 is then infinite, while 0 / 0 in the last row is NaN, recognised by being unequal to itself.
  positive.current = 2;
  EXPECT_TRUE(std::isinf(positive.percentage()));
}

TEST_F(Creatures, StatsReadFromPrefabsAndSaves) {
  prototype();
  // HP carries its own current value of 7, and MP has only its base of 3. An unknown name such as
  // XP gives nil and raises no error.
  EXPECT_EQ(lua("local c = e:addStats({stats = {items = {HP = Stat.new(10, 0, 7), MP = Stat.new(3, 0)}}})"
                " return table.concat({tostring(c:has('HP')), c:get('HP'):getCurrent(), c:get('MP'):get(), tostring(c:get('XP')), c:getType()}, ' ')"),
            "true 7 3 nil stats");
  EXPECT_EQ(lua("return e:getStat():get('HP'):getCurrent() + e:getStat():get('MP'):get()"), "10");
  EXPECT_EQ(lua("return e:addStats({stats = {HP = 5}}):has('HP')"), "false");  // not a Stat

  StatComponent saved;
  saved.stats[HashString("HP")] = Stat(10, 20, 4);
  saved.stats[HashString("XP")] = Stat(1, 2, 3);
  WriteStream out;
  saved.serialize(out);
  StatComponent loaded;
  // The target already has an HP stat with a modifier and a listener. Loading must write the saved
  // values into that stat and not replace it, or both would be lost; XP does not exist yet and has
  // to be added.
  Stat& hp = loaded.stats[HashString("HP")];
  hp.mod(HashString("ring"), 2);
  hp.onChange.listen([](Stat&, float, float) { return true; });
  ReadStream in(out.data(), out.size());
  loaded.deserialize(in);
  // Nothing may be left over, so a field written but not read back would show up here.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(loaded.get(HashString("HP"))->getCurrent(), 4.0f);
  EXPECT_EQ(loaded.get(HashString("HP"))->modifiers.size(), 1u);  // kept
  EXPECT_FALSE(loaded.get(HashString("HP"))->onChange.empty());
  ASSERT_NE(loaded.get(HashString("XP")), nullptr);  // added
  EXPECT_EQ(loaded.get(HashString("XP"))->limit, 2.0f);
  EXPECT_TRUE(loaded.get(HashString("XP"))->modifiers.empty());
}

TEST_F(Creatures, CombatReaderCoercions) {
  prototype();
  struct Case {
    const char* table;
    const char* read;
    const char* result;
  };
  // Values of the wrong kind raise no error: the fractions 4.5 and 1.5 are not valid enum values
  // and give 0, and the number 1 is not taken as true. The fx list starts at index 0 if there is
  // an entry there, and ends at the first nil, so 'ash' is lost in the second list. attackDuration
  // and owner are not taken from the table.
  const Case cases[] = {
      {"{priority = 4.5}", "c.priority", "0"},
      {"{priority = 'High'}", "c.priority", "3"},
      {"{priority = 4}", "c.priority", "4"},
      {"{}", "c.team", "0"},
      {"{team = 2}", "c.team", "2"},
      {"{team = 1.5}", "c.team", "0"},
      {"{isAttacking = 1, isTargetable = false}", "tostring(c.isAttacking) .. tostring(c.isTargetable)", "falsefalse"},
      {"{destroyOnDeath = 'no'}", "c.destroyOnDeath", "true"},
      {"{loot = 'wolf', deathSfx = 'howl'}", "c.loot .. c.deathSfx .. c.takeHitSfx", "wolfhowl"},
      {"{fx = {[0] = 'spark', 'smoke', 'ash'}}", "#c.fx .. tostring(c.fx[1]):sub(3, 7)", "3spark"},
      {"{fx = {'smoke', nil, 'ash'}}", "#c.fx", "1"},
      {"{healthbarOffset = Vector.new(3, -4)}", "c.healthbarOffset.x .. c.healthbarOffset.y", "3-4"},
      {"{attackDuration = 9, owner = 4}", "c.attackDuration .. c.owner", "5000"},
  };
  for (const Case& test : cases) {
    // addCombat is called on the same prefab for each row and starts from defaults: team is 0
    // again for 1.5 although the row before had set 2.
    EXPECT_EQ(lua(std::string("local c = e:addCombat(") + test.table + ") return " + test.read), test.result) << test.table;
  }
  // Each startAttack counts, so two calls give 2, and stopAttack does not take the count back.
  // Only the first returned value reaches the comparison, which is why isAttacking is read
  // separately below.
  EXPECT_EQ(lua("local c = e:getCombat() c:startAttack() c:startAttack() c:stopAttack() return c.attack, c.isAttacking"),
            "2");
  EXPECT_EQ(lua("return tostring(e:getCombat().isAttacking)"), "false");
}

TEST_F(Creatures, CombatInitHook) {
  Entity& proto = prototype();
  // The hook is given the created instance and not the prefab, which the recorded id proves. An
  // offset set in the table is kept as it is.
  lua("seen = nil e:addCombat({healthbarOffset = Vector.new(0, 5), initialize = function(entity) seen = entity.id end})");
  Entity* made = manager().create(proto, 0, {}, true);
  EXPECT_EQ(lua("return seen"), std::to_string(made->id));
  EXPECT_EQ(made->get<CombatComponent>().healthbarOffset, Vector(0, 5));

  CaptureLog log;
  // An error in the hook is logged and goes no further: the entity is still created.
  lua("e:addCombat({healthbarOffset = Vector.new(1, 1), initialize = function() error('no luck') end})");
  EXPECT_NE(manager().create(proto, 0, {}, true), nullptr);
  EXPECT_TRUE(log.mentions("Failed to initialize combatant: "));

  // Without an offset the bar is placed from the sprite, which needs the render component: half
  // the region's width across, its height up.
  lua("e:addCombat({})");
  EXPECT_THROW(proto.get<CombatComponent>().create(proto), std::out_of_range);
  // The region is 15 wide and 22 high. Half of 15 is cut to the whole number 7, so the expected
  // offset is (7, 22).
  const uint16_t region = atlases::registerRegion(HashString("test.combat.body"), "t.png", {}, PixelRect(0, 0, 15, 22));
  proto.set(std::make_unique<RenderComponent>()).atlas = region;
  proto.get<CombatComponent>().create(proto);
  EXPECT_EQ(proto.get<CombatComponent>().healthbarOffset, Vector(7, 22));
  // Cleared by hand because `seen` is not among the globals that TearDown drops.
  lua("seen = nil");
}

TEST_F(Creatures, EnmityAndSpawner) {
  prototype();
  // Adding the same id again sums into its existing entry, 5 + 3 = 8, and keeps its place in the
  // list. Clearing an id that is not listed, as with 4 below, does nothing.
  lua("local m = e:addEnmity() m:add(7, 5) m:add(9, 1) m:add(7, 3)");
  EnmityComponent& enmity = prefab("creature").get<EnmityComponent>();
  EXPECT_EQ(enmity.entries, (std::vector<EnmityEntry>{{7, 8}, {9, 1}}));
  lua("e:getEnmity():clear(7) e:getEnmity():clear(4)");
  EXPECT_EQ(enmity.entries, (std::vector<EnmityEntry>{{9, 1}}));

  // total is kept in 8 bits, so 300 wraps to 300 - 256 = 44. The frequency loses its fraction and
  // also sets the timer, which starts with all of its 1500 remaining. A table given for sfx reads
  // as an empty string.
  EXPECT_EQ(lua("local s = e:addSpawner({total = 300, frequency = 1500.4, monster = 12, sfx = {}}) "
                "return s.total .. ' ' .. s.frequency .. ' ' .. s.timer:remaining() .. ' ' .. s.timer:total() .. ' ' .. "
                "s.monster .. '|' .. s.sfx"),
            "44 1500 1500 1500 12|");
}

TEST_F(Creatures, BehaviorComponentNeedsATree) {
  prototype();
  // A behaviour without a tree is an error, while a tree without nodes is accepted. The extra
  // parentheses keep only pcall's success flag and drop the error text.
  EXPECT_EQ(lua("return (pcall(function() e:addBehavior({}) end))"), "false");
  EXPECT_EQ(lua("local b = e:addBehavior({tree = BehaviorTree.new('empty')}) return b.active, b:getType()"), "true");

  // A tree without state: the clone has no buffer, its record is hash, size 0, blackboard.
  Entity* made = manager().create(prefab("creature"), 0, {}, true);
  BehaviorComponent& behavior = made->get<BehaviorComponent>();
  EXPECT_EQ(behavior.stateBuffer, nullptr);
  EXPECT_TRUE(behavior.data.nodeStates.empty());
  EXPECT_EQ(behavior.data.owner, made->id);
  WriteStream out;
  behavior.serialize(out);
  // Even with no state and no entries the record takes 28 bytes, so a field added to it shows up
  // here.
  EXPECT_EQ(out.size(), 4u + 8u + 8u + 8u);
}

TEST_F(Creatures, BehaviorFromLua) {
  prototype();
  lua("e:addBehavior({tree = BehaviorTree.new('t'):root(SequenceNode.new('s'):add(WaitNode.new('w', 50)))})");
  // Makes an instance with its own tree state and blackboard; the rows below work on this one, not
  // on the prefab.
  Entity* made = manager().create(prefab("creature"), 0, {}, true);
  luaState().set("c", made);
  struct Case {
    const char* script;
    const char* result;
  };
  // The rows share one blackboard and must run in this order: 'f' is written in one and erased in
  // the next, and the 23 bytes hold for 'n' alone because clear() ran just before. The entity id
  // is above the largest signed 32-bit number, so it must pass through Lua as unsigned. Reading a
  // float as an int is an error, not a conversion.
  const Case cases[] = {
      {"return c.behavior == nil", "false"},
      {"return c:getBehavior().active", "true"},
      {"local d = c:getBehavior().data d:setEntity('prey', 4278190081) return d:getEntityEntry('prey')", "4278190081"},
      {"local d = c:getBehavior().data d:setTimer('t', GameTimer.new(7)) return d:getTimer('t'):total()", "7"},
      {"local d = c:getBehavior().data d:setFloat('f', 1) local ok, err = pcall(d.getInt, d, 'f') return err", "bad cast"},
      {"local d = c:getBehavior().data d:dump() d:erase('f') d:clear() return d:contains('prey')", "false"},
      {"local d = c:getBehavior().data d:setInt('n', 3) local out = WriteStream.new() d:serialize(out) return out:size()",
       "23"},
      // A new tree gives the creature a fresh instance of it.
      {"local b = c:getBehavior() b.tree = BehaviorTree.new('u'):root(InvertNode.new('i'):set(WaitNode.new('w', 1))) "
       "return b.tree ~= nil",
       "true"},
  };
  for (const Case& test : cases) EXPECT_EQ(lua(test.script), test.result) << test.script;
  // Taken from the same instance after the last row replaced its tree: the state size and the two
  // node states now belong to the invert and wait nodes.
  const BehaviorComponent& behavior = made->get<BehaviorComponent>();
  EXPECT_EQ(behavior.tree->getStateSize(), 13u);
  EXPECT_EQ(behavior.data.nodeStates.size(), 2u);
  lua("c = nil");
}

}  // namespace
}  // namespace torvo::test
