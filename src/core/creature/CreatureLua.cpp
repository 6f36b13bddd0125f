/*
 * Gives Lua scripts the creature components: their enums, their usertypes, and the getters and
 * adders on Entity. An adder reads a settings table into a new component, hands its ownership to
 * the entity and returns a reference to the component now held there. Scripts then work on that
 * component through the usertypes, whose fields write straight to the members, except where a
 * property calls a method to keep the component consistent.
 */
#include "core/creature/CreatureLua.h"

#include "base/stream/DataStream.h"
#include "core/ComponentLua.h"
#include "core/Entity.h"
#include "core/behavior/LeafSettings.h"
#include "core/creature/BehaviorComponent.h"
#include "core/creature/CombatComponent.h"
#include "core/creature/EnmityComponent.h"
#include "core/creature/SpawnerComponent.h"
#include "core/creature/StatComponent.h"
#include "scripting/Sol.h"

#include <stdexcept>

namespace torvo {

namespace {

BehaviorComponent& addBehavior(Entity& entity, binding::Table table) {
  binding::Object tree = table.get<binding::Object>("tree");
  // The three tests run in this order because the value must exist and be a tree pointer before it
  // can be read as one; the last refuses a null pointer. Throwing here leaves the entity
  // unchanged.
  if (!tree.valid() || !tree.is<BehaviorTreePtr>() || !tree.as<BehaviorTreePtr>()) throw std::runtime_error("addBehavior needs a BehaviorTree under \"tree\"");
  // The component made here has a tree but no state buffer, since the constructor prepares the
  // tree without laying out an instance; clone does that.
  return entity.set(std::make_unique<BehaviorComponent>(tree.as<BehaviorTreePtr>()));
}

CombatComponent& addCombat(Entity& entity, binding::Table table) {
  const LeafSettings read(table);
  auto combat = std::make_unique<CombatComponent>();
  combat->team = static_cast<CombatTeam>(read.small("team"));
  // The new component's own value is passed as the fallback, so the defaults stay in
  // CombatComponent alone: with no "priority" in the table it remains Medium (3). The flags below
  // work the same way.
  combat->priority = static_cast<CombatPriority>(read.smallOr("priority", static_cast<uint8_t>(combat->priority)));
  combat->isAttacking = read.flagOr("isAttacking", combat->isAttacking);
  combat->isInvincible = read.flagOr("isInvincible", combat->isInvincible);
  combat->isTargetable = read.flagOr("isTargetable", combat->isTargetable);
  combat->destroyOnDeath = read.flagOr("destroyOnDeath", combat->destroyOnDeath);
  combat->loot = read.text("loot");
  combat->takeHitSfx = read.text("takeHitSfx");
  combat->deathSfx = read.text("deathSfx");
  // An offset of (0, 0) is replaced in CombatComponent::create by one derived from the sprite.
  combat->healthbarOffset = read.vectorOr("healthbarOffset");
  if (binding::Object list = table.get<binding::Object>("fx"); list.type() == LUA_TTABLE) {
    const auto fx = list.as<binding::Table>();
    // The loop has no upper bound and ends at the first missing index from 1 on, so effects after
    // a gap are not read. For a list {a, b} starting at 1, index 0 is nil and skipped, 1 and 2 are
    // stored, and 3 ends the loop.
    for (int i = 0;; ++i) {
      binding::Object effect = fx.get<binding::Object>(i);
      if (effect.type() == LUA_TNIL || effect.empty()) {
        if (i == 0) continue;  // the list may start at 0 or at 1
        break;
      }
      combat->fx.push_back(HashString(luaToString(effect)));
    }
  }
  combat->initialize = read.function("initialize");
  combat->onAttack = read.function("onAttack");
  combat->onDefend = read.function("onDefend");
  combat->onUpdate = read.function("onUpdate");
  combat->onDeath = read.function("onDeath");
  return entity.set(std::move(combat));
}

SpawnerComponent& addSpawner(Entity& entity, binding::Table table) {
  const LeafSettings read(table);
  auto spawner = std::make_unique<SpawnerComponent>();
  // The count is kept in eight bits, so the mask takes the low byte: 300 becomes 44.
  spawner->total = static_cast<uint8_t>(read.whole("total") & 0xFF);
  spawner->frequency = static_cast<uint32_t>(read.whole("frequency"));
  spawner->monster = read.text("monster");
  spawner->sfx = read.text("sfx");
  // The timer takes its period from `frequency`, so this must come after that field is read.
  spawner->timer.reset(static_cast<float>(spawner->frequency));
  return entity.set(std::move(spawner));
}

StatComponent& addStats(Entity& entity, binding::Table table) {
  auto stats = std::make_unique<StatComponent>();
  binding::Object list = table.get<binding::Object>("stats");
  if (list.type() == LUA_TTABLE) {
    // The stats may lie directly in the table or one level down under "items"; a nested table,
    // when present, replaces the outer one for the walk below. With no "stats" table the component
    // is added empty.
    if (binding::Object items = list.as<binding::Table>().get<binding::Object>("items"); items.type() == LUA_TTABLE) {
      list = items;
    }
    lua_State* L = list.lua();
    list.push(L);
    // A nil key starts the walk. lua_next replaces the key on top with the next key and its value,
    // so inside the loop the value is at -1, the key at -2 and the table at -3; at the end it pops
    // the key and pushes nothing.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // A pair whose key is no name or whose value is no Stat is passed over.
      const bool named = lua_type(L, -2) == LUA_TSTRING || binding::detail::check<HashedString>(L, -2);
      if (named && lua_type(L, -1) == LUA_TUSERDATA && binding::detail::check<Stat&>(L, -1)) {
        // The key is read from a copy: converting a string key in place would confuse lua_next.
        lua_pushvalue(L, -2);
        const HashedString name = binding::detail::get<HashedString>(L, -1);
        // Removes the copied key, which brings the Stat back to -1 for the next line.
        lua_pop(L, 1);
        stats->stats[name] = binding::detail::get<Stat&>(L, -1);
      }
      // Pops the value but leaves the key, which lua_next needs to find the following pair.
      lua_pop(L, 1);
    }
    // The table pushed before the walk is still on the stack and has to go, so that the stack is
    // left as it was found.
    lua_pop(L, 1);
  }
  return entity.set(std::move(stats));
}

// The events are read-only members: a script can reach them to listen but cannot replace them. A
// Stat built from two numbers has a current of -1, which getCurrent reports as 0.
void exposeStats(binding::StateView state) {
  state.usertype<Stat>("Stat")
      .constructors<Stat(float, float), Stat(float, float, float)>()
      .readonly("onChange", &Stat::onChange)
      .readonly("onChangeCurrent", &Stat::onChangeCurrent)
      .fn("get", &Stat::get)
      .fn("getBase", &Stat::getBase)
      .fn("getCurrent", &Stat::getCurrent)
      .fn("percentage", &Stat::percentage)
      .fn("isFull", &Stat::isFull)
      .fn("set", &Stat::set)
      .fn("adjust", &Stat::adjust)
      .fn("setCurrent", &Stat::setCurrent)
      .fn("adjustCurrent", &Stat::adjustCurrent)
      .fn("mod", &Stat::mod)
      .fn("modPercent", &Stat::modPercent)
      .fn("unmod", &Stat::unmod)
      .fn("unmodPercent", &Stat::unmodPercent)
      .fn("serialize", &Stat::serialize)
      .fn("deserialize", &Stat::deserialize);
  componentType<StatComponent>(state, "StatComponent")
      .fn("get", [](StatComponent& stats, HashedString name) { return stats.get(name); })
      .fn("has", &StatComponent::has);
}

}  // namespace

void exposeCreatureComponents(binding::StateView state) {
  state.enumeration("CombatTeam",
                    {{"Player", CombatTeam::Player}, {"Structure", CombatTeam::Structure}, {"Monster", CombatTeam::Monster}});
  state.enumeration("CombatPriority", {{"None", CombatPriority::None},
                                       {"Minimal", CombatPriority::Minimal},
                                       {"Low", CombatPriority::Low},
                                       {"Medium", CombatPriority::Medium},
                                       {"High", CombatPriority::High},
                                       {"Maximum", CombatPriority::Maximum}});

  // Assigning `tree` goes through setTree, so the new tree is prepared and gets a state buffer of
  // its own size; a plain field write would leave the node states of the old tree in use.
  componentType<BehaviorComponent>(state, "BehaviorComponent")
      .property("tree", [](const BehaviorComponent& behavior) { return behavior.tree; },
                [](BehaviorComponent& behavior, BehaviorTreePtr tree) { behavior.setTree(std::move(tree)); })
      .readonly("data", &BehaviorComponent::data)
      .field("active", &BehaviorComponent::active);

  // `timeSinceCombat` is computed from the game clock at the time it is read, while `acted` moves
  // its starting point.
  componentType<CombatComponent>(state, "CombatComponent")
      .field("owner", &CombatComponent::owner)
      .field("team", &CombatComponent::team)
      .field("loot", &CombatComponent::loot)
      .field("lastAction", &CombatComponent::lastAction)
      .field("isTargetable", &CombatComponent::isTargetable)
      .field("isAttacking", &CombatComponent::isAttacking)
      .field("isInvincible", &CombatComponent::isInvincible)
      .field("destroyOnDeath", &CombatComponent::destroyOnDeath)
      .field("attack", &CombatComponent::attack)
      .field("attackDuration", &CombatComponent::attackDuration)
      .field("priority", &CombatComponent::priority)
      .field("fx", &CombatComponent::fx)
      .field("takeHitSfx", &CombatComponent::takeHitSfx)
      .field("deathSfx", &CombatComponent::deathSfx)
      .field("healthbarOffset", &CombatComponent::healthbarOffset)
      .field("onAttack", &CombatComponent::onAttack)
      .field("onDefend", &CombatComponent::onDefend)
      .field("initialize", &CombatComponent::initialize)
      .field("onUpdate", &CombatComponent::onUpdate)
      .field("onDeath", &CombatComponent::onDeath)
      .readonly("timeSinceCombat", [](const CombatComponent& combat) { return combat.timeSinceCombat(); })
      .fn("acted", &CombatComponent::acted)
      .fn("setOwner", &CombatComponent::setOwner)
      .fn("startAttack", &CombatComponent::startAttack)
      .fn("stopAttack", &CombatComponent::stopAttack);

  componentType<EnmityComponent>(state, "EnmityComponent")
      .fn("add", &EnmityComponent::add)
      .fn("clear", &EnmityComponent::clear);

  // Writing `frequency` does not touch `timer`, which keeps its period until the script resets it
  // as well.
  componentType<SpawnerComponent>(state, "SpawnerComponent")
      .field("total", &SpawnerComponent::total)
      .field("frequency", &SpawnerComponent::frequency)
      .field("timer", &SpawnerComponent::timer)
      .field("monster", &SpawnerComponent::monster)
      .field("sfx", &SpawnerComponent::sfx)
      .field("monsters", &SpawnerComponent::monsters);

  exposeStats(state);

  // The getters spell out a reference as their return type, since a lambda would otherwise deduce
  // a value and try to copy the component.
  state.usertype<Entity>()
      .fn("getBehavior", [](Entity& entity) -> BehaviorComponent& { return entity.get<BehaviorComponent>(); })
      .fn("getEnmity", [](Entity& entity) -> EnmityComponent& { return entity.get<EnmityComponent>(); })
      .fn("getSpawner", [](Entity& entity) -> SpawnerComponent& { return entity.get<SpawnerComponent>(); })
      .fn("getStat", [](Entity& entity) -> StatComponent& { return entity.get<StatComponent>(); })
      .fn("getCombat", [](Entity& entity) -> CombatComponent& { return entity.get<CombatComponent>(); })
      .fn("addBehavior", &addBehavior)
      .fn("addCombat", &addCombat)
      .fn("addEnmity", [](Entity& entity) -> EnmityComponent& { return entity.set(std::make_unique<EnmityComponent>()); })
      .fn("addSpawner", &addSpawner)
      .fn("addStats", &addStats);
}

}  // namespace torvo
